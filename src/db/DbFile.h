#pragma once
// Database files looked at from outside the open connection: what a file
// is (for the restore's checks) and a copy of one at another page size.
// Both open the file read-only and leave nothing beside it.

#include <QString>
#include <QStringList>

struct DbFileFacts {
    bool exists = false;
    bool isSqlite = false;   // the SQLite header
    bool intact = false;     // opened and PRAGMA quick_check gave "ok" (without the
                             // check: opened and its tables read)
    QStringList tables;      // names of its tables
    int dataVersion = -1;    // max(D_VER) of Data_ver, -1 without the table
    int pageSize = 0;
    QString error;           // the engine's text when it could not be read
    bool hasTable(const QString& name) const { return tables.contains(name, Qt::CaseInsensitive); }
};

namespace DbFile {

// `quickCheck` false leaves out PRAGMA quick_check (a read of the whole
// file), for a caller that runs quickCheck() beside other work.
DbFileFacts inspect(const QString& path, bool quickCheck = true);
// PRAGMA quick_check of the file (read-only): "ok", or what it found or
// the engine's error.
QString quickCheck(const QString& path);

// Writes a working copy of `source` at `target` (replaced, its owner's
// alone, written without syncing) with the given page size, in
// rollback-journal mode. Throws DbError.
void copyWithPageSize(const QString& source, const QString& target, int pageSize);

// True when a connection of this or another program holds the database
// file open (in WAL mode every open connection keeps a shared lock on it):
// an exclusive lock on it cannot be had at once.
bool heldOpen(const QString& path);

// The "file:" text that opens `path` read-only without locking or side files.
QByteArray readOnlyUri(const QString& path);

}  // namespace DbFile
