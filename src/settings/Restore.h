#pragma once
// The restore of the open account set from a backup file (a ".Dat" of the
// backup or a ".zipx" of the backup e-mail).

#include "db/DbConnection.h"

#include <QString>
#include <functional>

struct RestoreOptions {
    int pagesPerStep = 1024;
    // Told the pages copied and their total between the steps of the copy
    // (on the server engine the steps done of the restore's five); the
    // screen shows it in the status bar. Returning false stops the restore,
    // which then leaves the set as it was.
    std::function<bool(int, int)> progress;
};

namespace Restore {

// The refusals, each after failurePrefix().
QString failurePrefix();     // "恢复数据库失败："
QString notOursText();       // "所选文件不是本系统的数据备份文件。"
QString damagedText();       // "备份文件已损坏。"
QString newerText();         // "备份文件的数据版本高于本程序。"
QString doneText();          // "恢复完成，请重新启动软件，以免造成数据丢失！"

// The checks made before anything changes: empty when `file` may be
// restored, else the reason (one of the texts above, or a missing file).
QString checkCandidate(const QString& file);

// "开始恢复" with the file field's text. Nothing of the set, and no other
// file, changes before the candidate is checked and brought to the
// program's form; a failure at any step leaves them as they were. A name
// ending in ".zipx" (that case only) is unpacked into the restore's own
// folder (0700, beside the set) under a name of its own; only after the
// restore succeeded the unpacked file is kept beside the packed one, and
// never over an existing file. The candidate is checked, copied into that
// folder at the set's page size, the copy brought to the program's version
// and its schema objects kept to this version's own (other triggers, views
// and indexes of our tables dropped, ours made anew; a table of ours whose
// columns differ refused), and only then it replaces the open set in one
// write transaction; `writeUseLog` then gets "恢复数据库。" + the field's
// text on the restored set.
// On the server engine the candidate must be a backup pg_restore reads
// holding the set's tables; it is restored into a new database of the
// server, checked, upgraded and kept to the program's objects there (other
// triggers, views, rules and functions dropped), the log line written into
// it through `db` (which steps onto that database meanwhile), and only then
// renamed in place of the set's database, which must have no other sessions.
// Throws DbError with failurePrefix() + the reason; then the set is as it was.
void run(DbConnection& db, const QString& fieldText, const std::function<void(const QString&)>& writeUseLog,
         const RestoreOptions& options = {});

}  // namespace Restore
