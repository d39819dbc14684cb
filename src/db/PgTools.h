#pragma once
// The server's own tools for a set on the server engine: pg_dump writes a
// backup in its custom format, pg_restore --list tells such a file. Each
// runs as a child process with an argument list; the password goes only
// into the child's environment (PGPASSWORD), never onto its command line.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace PgTools {

struct ToolCall {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

// `connPath` is a server connection's path ("postgresql:" + connection text).
ToolCall dumpCall(const QString& connPath, const QString& file);
ToolCall listCall(const QString& file);
// pg_restore of `file` into the (empty) database of `connPath`, without the
// owners and grants of the server the backup came from; stops at the first
// error.
ToolCall restoreCall(const QString& connPath, const QString& file);

// Runs the call; throws DbError with the tool's own message on failure.
// `output`, when given, receives what the tool wrote to its standard output.
// `tick`, when given, is called about ten times a second while it runs.
void run(const ToolCall& call, int timeoutMs = 3600000, QByteArray* output = nullptr,
         const std::function<void()>& tick = {});

// The database a server path names (its dbname), and the same path naming
// another database of that server.
QString databaseOf(const QString& connPath);
QString withDatabase(const QString& connPath, const QString& database);

// The whole database of the connection into `file` (replaced).
void dump(const QString& connPath, const QString& file, const std::function<void()>& tick = {});
// True when `file` is a backup pg_restore can read.
bool isServerBackup(const QString& file);
// The tables (lower case, without their schema) a backup pg_restore can
// read holds; throws DbError for any other file.
QStringList backupTables(const QString& file);
// Restores `file` into the empty database of `connPath` (restoreCall).
void restore(const QString& connPath, const QString& file);

}  // namespace PgTools
