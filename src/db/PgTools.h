#pragma once
// The server's own tools for a set on the server engine: pg_dump writes a
// backup in its custom format, pg_restore --list tells such a file. Each
// runs as a child process with an argument list; the password goes only
// into the child's environment (PGPASSWORD), never onto its command line.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace PgTools {

struct ToolCall {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

// `connPath` is a server connection's path ("postgresql:" + connection text).
ToolCall dumpCall(const QString& connPath, const QString& file);
ToolCall listCall(const QString& file);

// Runs the call; throws DbError with the tool's own message on failure.
void run(const ToolCall& call, int timeoutMs = 3600000);

// The whole database of the connection into `file` (replaced).
void dump(const QString& connPath, const QString& file);
// True when `file` is a backup pg_restore can read.
bool isServerBackup(const QString& file);

}  // namespace PgTools
