#include "Restore.h"

#include "Backup.h"
#include "db/DbFile.h"
#include "db/PgTools.h"
#include "db/Schema.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>
#include <QUuid>

#include <future>

namespace Restore {

QString failurePrefix() { return QStringLiteral("恢复数据库失败："); }
QString notOursText() { return QStringLiteral("所选文件不是本系统的数据备份文件。"); }
QString damagedText() { return QStringLiteral("备份文件已损坏。"); }
QString newerText() { return QStringLiteral("备份文件的数据版本高于本程序。"); }
QString doneText() { return QStringLiteral("恢复完成，请重新启动软件，以免造成数据丢失！"); }

namespace {

QString refusalFor(const QString& file, const DbFileFacts& f)
{
    if (file.isEmpty()) return QStringLiteral("请选择恢复的文件。");
    if (!f.exists) return QStringLiteral("文件不存在：") + file;
    if (!f.isSqlite) return notOursText();
    if (!f.intact) return damagedText();
    if (!f.hasTable(QStringLiteral("Data_ver")) || !f.hasTable(QStringLiteral("Sys_Setup")) ||
        !f.hasTable(QStringLiteral("StockChange")))
        return notOursText();
    if (f.dataVersion > Schema::kDataVersion) return newerText();
    return {};
}

}  // namespace

QString checkCandidate(const QString& file) { return refusalFor(file, file.isEmpty() ? DbFileFacts() : DbFile::inspect(file)); }

namespace {

[[noreturn]] void refuse(const QString& why) { throw DbError(failurePrefix() + why); }

QString busyText() { return QStringLiteral("账套正被其他程序写入，请稍后再试"); }

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Sessions on that database of the server other than `own` (a backend pid).
int64_t otherSessions(DbConnection& admin, const QString& database, int64_t own = 0)
{
    return admin.scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = :v0 and pid <> :v1"),
                        {database, own})
        .toInt();
}

QString columnsDifferText(const QString& table) { return QStringLiteral("备份文件中的表 %1 与本程序的表结构不一致。").arg(table); }

// What this version of the program makes in a set: its tables with their
// columns, and its indexes, triggers and views (or on the server its
// functions and rules) with their definitions, all keyed in lower case.
struct OwnSchema {
    QHash<QString, QStringList> columns;  // table -> "column type", sorted (an upgrade adds columns at the end)
    QHash<QString, QString> objects;      // "kind:name" -> definition
};

QStringList texts(const ResultSet& rs, int col = 0)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, col).toString();
    return out;
}

// SQLite: a new set made in the restore's folder, read once per run.
const OwnSchema& ownSchemaOnFile(const QString& work)
{
    static QMutex lock;
    static std::unique_ptr<OwnSchema> own;
    const QMutexLocker hold(&lock);
    if (own) return *own;
    auto made = std::make_unique<OwnSchema>();
    const QString path = work + QStringLiteral("/own.db");
    {
        DbConnection ref(path);
        Schema::createAccountSet(ref);
        const ResultSet rs = ref.select(QStringLiteral("select type, name, sql from sqlite_master where sql is not null"));
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString kind = rs.at(r, 0).toString(), name = rs.at(r, 1).toString().toLower();
            if (kind == QLatin1String("table")) {
                const ResultSet cols =
                    ref.select(QStringLiteral("select lower(name) || ' ' || upper(type) from pragma_table_info(:v0) order by 1"), {name});
                made->columns.insert(name, texts(cols));
            } else {
                made->objects.insert(kind + QLatin1Char(':') + name, rs.at(r, 2).toString());
            }
        }
    }
    for (const char* side : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(side));
    own = std::move(made);
    return *own;
}

// Brings the schema objects of the copy to this version's. Before the
// upgrade (`upgraded` false) every trigger and view that this version does
// not make goes, so that none of them runs in the upgrade's statements.
// After it, any trigger, view or index of a table of ours that this version
// does not make (or makes otherwise) goes and ours are made anew, and a
// table of ours whose columns differ is refused. Tables of the shop's own
// are kept.
void keepOwnSchemaOnFile(DbConnection& t, const OwnSchema& own, bool upgraded)
{
    asUnit(t, [&] {
        for (auto it = own.columns.cbegin(); upgraded && it != own.columns.cend(); ++it) {
            const QStringList cols = texts(t.select(
                QStringLiteral("select lower(name) || ' ' || upper(type) from pragma_table_info(:v0) order by 1"), {it.key()}));
            if (cols != it.value()) refuse(columnsDifferText(it.key()));
        }
        const ResultSet rs = t.select(QStringLiteral("select type, name, lower(tbl_name), sql from sqlite_master where sql is not null"
                                                     " and type in ('trigger', 'view', 'index')"));
        bool remake = false;
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString kind = rs.at(r, 0).toString(), name = rs.at(r, 1).toString();
            const QString key = kind + QLatin1Char(':') + name.toLower();
            const auto mine = own.objects.constFind(key);
            if (mine != own.objects.cend() && (!upgraded || mine.value() == rs.at(r, 3).toString())) continue;
            if (!upgraded && kind == QLatin1String("index")) continue;
            if (kind == QLatin1String("index") && mine == own.objects.cend() && !own.columns.contains(rs.at(r, 2).toString())) continue;
            // The name comes from the copy's own catalog, quoted.
            t.execute(QStringLiteral("drop %1 if exists %2").arg(kind, quotedName(name)));
            remake = remake || mine != own.objects.cend();
        }
        if (remake) Schema::ensureIndexes(t);
    });
}

// The server: the same of a database there, read from a new set made in a
// database of its own once per run.
void readServerSchema(DbConnection& c, OwnSchema& out)
{
    const ResultSet cols = c.select(QStringLiteral(
        "select lower(table_name), lower(column_name) || ' ' || coalesce(domain_name, udt_name) from information_schema.columns"
        " where table_schema = 'public' and table_name in (select table_name from information_schema.tables"
        " where table_schema = 'public' and table_type = 'BASE TABLE') order by 1, 2"));
    for (int r = 0; r < cols.rowCount(); ++r) out.columns[cols.at(r, 0).toString()] << cols.at(r, 1).toString();
    const ResultSet objects = c.select(QStringLiteral(
        "select 'trigger', tgname || ' on ' || tgrelid::regclass::text from pg_trigger where not tgisinternal"
        " union all select 'view', table_name from information_schema.views where table_schema = 'public'"
        " union all select 'matview', matviewname from pg_matviews where schemaname = 'public'"
        " union all select 'rule', rulename || ' on ' || tablename from pg_rules where schemaname = 'public'"
        " union all select case p.prokind when 'a' then 'aggregate' when 'p' then 'procedure' else 'function' end,"
        " p.oid::regprocedure::text from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
        " where n.nspname = 'public' and not exists (select 1 from pg_depend d where d.classid = 'pg_proc'::regclass"
        " and d.objid = p.oid and d.deptype = 'e')"
        " union all select 'event trigger', evtname from pg_event_trigger"));
    for (int r = 0; r < objects.rowCount(); ++r) out.objects.insert(objects.at(r, 0).toString() + QLatin1Char(':') + objects.at(r, 1).toString(), QString());
}

const OwnSchema& ownSchemaOnServer(DbConnection& admin, const QString& home)
{
    static QMutex lock;
    static std::unique_ptr<OwnSchema> own;
    const QMutexLocker hold(&lock);
    if (own) return *own;
    auto made = std::make_unique<OwnSchema>();
    const QString name = QStringLiteral("qutovu_reference_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    admin.execute(QStringLiteral("create database ") + quotedName(name));
    try {
        {
            DbConnection ref(PgTools::withDatabase(home, name));
            Schema::createAccountSet(ref);
            readServerSchema(ref, *made);
        }
        admin.execute(QStringLiteral("drop database if exists %1 with (force)").arg(quotedName(name)));
    } catch (...) {
        try {
            admin.execute(QStringLiteral("drop database if exists %1 with (force)").arg(quotedName(name)));
        } catch (const std::exception&) {
        }
        throw;
    }
    own = std::move(made);
    return *own;
}

// The same on the server, before the upgrade (objects only) and after it
// (with the columns of our tables).
void keepOwnSchemaOnServer(DbConnection& db, const OwnSchema& own, bool upgraded)
{
    OwnSchema found;
    readServerSchema(db, found);
    for (auto it = own.columns.cbegin(); upgraded && it != own.columns.cend(); ++it)
        if (found.columns.value(it.key()) != it.value()) refuse(columnsDifferText(it.key()));
    asUnit(db, [&] {
        for (auto it = found.objects.cbegin(); it != found.objects.cend(); ++it) {
            if (own.objects.contains(it.key())) continue;
            const QString kind = it.key().section(QLatin1Char(':'), 0, 0);
            const QString what = it.key().section(QLatin1Char(':'), 1);
            QString target;
            if (kind == QLatin1String("trigger") || kind == QLatin1String("rule")) {
                // "name on table": the name quoted, the table as the catalog wrote it.
                const int on = int(what.indexOf(QStringLiteral(" on ")));
                target = quotedName(what.left(on)) + what.mid(on);
            } else if (kind == QLatin1String("view") || kind == QLatin1String("matview") || kind == QLatin1String("event trigger")) {
                target = quotedName(what);
            } else {
                target = what;  // the catalog's regprocedure text, quoted where needed
            }
            const QString sqlKind = kind == QLatin1String("matview") ? QStringLiteral("materialized view") : kind;
            db.execute(QStringLiteral("drop %1 if exists %2 cascade").arg(sqlKind, target));
        }
    });
}

// A set on the server engine: the file is restored into a new database of
// the server, checked, brought to the program's version and given the log
// line there (through the set's own connection, which steps onto it), and
// only then renamed into the set's place; the replaced database is dropped.
// Until the rename commits the set's database is untouched, and a failure
// drops the new one.
void runOnServer(DbConnection& db, const QString& fieldText, const QString& file,
                 const std::function<void(const QString&)>& writeUseLog, const RestoreOptions& options)
{
    constexpr int kSteps = 5;
    const auto step = [&](int done) {
        if (options.progress && !options.progress(done, kSteps)) throw DbError(QStringLiteral("恢复已中止"));
    };
    if (file.isEmpty()) refuse(QStringLiteral("请选择恢复的文件。"));
    if (!QFileInfo(file).isFile()) refuse(QStringLiteral("文件不存在：") + file);
    // A backup of the embedded engine, or anything else pg_restore cannot
    // read, is no backup of a set on the server.
    if (DbFile::inspect(file, false).isSqlite) refuse(notOursText());
    QStringList tables;
    try {
        tables = PgTools::backupTables(file);
    } catch (const DbError&) {
        refuse(notOursText());
    }
    for (const char* t : {"data_ver", "sys_setup", "stockchange"})
        if (!tables.contains(QLatin1String(t))) refuse(notOursText());
    if (db.inTransaction()) refuse(QStringLiteral("事务进行中，不能恢复数据库"));

    const QString home = db.path();
    const QString setName = PgTools::databaseOf(home);
    const QString stamp = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString fresh = QStringLiteral("qutovu_restore_") + stamp;
    const QString replaced = QStringLiteral("qutovu_replaced_") + stamp;
    DbConnection admin(PgTools::withDatabase(home, QStringLiteral("postgres")));
    if (otherSessions(admin, setName, db.scalar(QStringLiteral("select pg_backend_pid()")).toInt()) > 0) refuse(busyText());
    const OwnSchema& own = ownSchemaOnServer(admin, home);
    step(1);

    admin.execute(QStringLiteral("create database ") + quotedName(fresh));
    try {
        PgTools::restore(PgTools::withDatabase(home, fresh), file);
        step(2);
        {
            // The program's own server functions and views are made anew
            // when a connection finds their version missing, whatever the
            // backup brought under their names.
            DbConnection restored(PgTools::withDatabase(home, fresh));
            restored.execute(QStringLiteral("drop function if exists qutovu_objects_version()"));
        }
        db.reopenOn(PgTools::withDatabase(home, fresh));
        if (Schema::dataVersion(db) > Schema::kDataVersion) refuse(newerText());
        keepOwnSchemaOnServer(db, own, false);
        Schema::upgrade(db);
        keepOwnSchemaOnServer(db, own, true);
        if (writeUseLog) writeUseLog(QStringLiteral("恢复数据库。") + fieldText);
        step(3);
        // Nobody may be on either database while they are renamed: this
        // connection steps off to the server's maintenance database.
        db.reopenOn(PgTools::withDatabase(home, QStringLiteral("postgres")));
        step(4);
        try {
            admin.begin();
            admin.execute(QStringLiteral("alter database %1 rename to %2").arg(quotedName(setName), quotedName(replaced)));
            admin.execute(QStringLiteral("alter database %1 rename to %2").arg(quotedName(fresh), quotedName(setName)));
            admin.commit();
        } catch (const DbError&) {
            if (admin.inTransaction()) admin.rollback();
            if (otherSessions(admin, setName) > 0) refuse(busyText());
            throw;
        }
    } catch (...) {
        // The set's database is as it was: back onto it, and the new one goes.
        try {
            if (db.path() != home) db.reopenOn(home);
        } catch (const std::exception&) {
        }
        try {
            admin.execute(QStringLiteral("drop database if exists %1 with (force)").arg(quotedName(fresh)));
        } catch (const std::exception&) {
        }
        throw;
    }
    try {
        admin.execute(QStringLiteral("drop database if exists %1 with (force)").arg(quotedName(replaced)));
    } catch (const std::exception&) {
        // The set is restored; the replaced copy stays until dropped by hand.
    }
    try {
        db.reopenOn(home);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("恢复完成，但无法重新连接数据库，请重新启动软件：") + e.text());
    }
    if (options.progress) options.progress(kSteps, kSteps);
}

// A set on the embedded engine: the checked file is copied into the
// restore's folder at the set's page size, that copy is brought to the
// program's version and to its schema objects, and only then it replaces
// the set in one write transaction of the set's connection (which commits
// only once the check of the whole file, run beside the first copy, has
// passed). Until that commit nothing of the set changes.
void runOnFile(DbConnection& db, const QString& fieldText, const QString& file, const QString& work,
               const std::function<void(const QString&)>& writeUseLog, const RestoreOptions& options)
{
    const DbFileFacts facts = file.isEmpty() ? DbFileFacts() : DbFile::inspect(file, false);
    const QString why = refusalFor(file, facts);
    if (!why.isEmpty()) refuse(why);
    if (QFileInfo(file).canonicalFilePath() == QFileInfo(db.path()).canonicalFilePath())
        refuse(QStringLiteral("不能用正在使用的账套文件恢复。"));
    if (db.inTransaction()) refuse(QStringLiteral("事务进行中，不能恢复数据库"));
    const OwnSchema& own = ownSchemaOnFile(work);

    std::future<QString> check = std::async(std::launch::async, [file] { return DbFile::quickCheck(file); });
    int checked = 0;  // 1 passed, -1 failed
    const auto passed = [&] {
        if (checked == 0) checked = check.get() == QLatin1String("ok") ? 1 : -1;
        return checked > 0;
    };
    const QString copy = work + QStringLiteral("/set.db");
    try {
        DbFile::copyWithPageSize(file, copy, int(db.scalar(QStringLiteral("PRAGMA page_size")).toInt()));
        {
            DbConnection t(copy, DbConnection::Mode::OpenExisting);
            // The copy is a working file: a crash leaves the set as it was.
            t.execute(QStringLiteral("PRAGMA synchronous=OFF"));
            if (Schema::dataVersion(t) > Schema::kDataVersion) refuse(newerText());
            keepOwnSchemaOnFile(t, own, false);
            Schema::upgrade(t);
            keepOwnSchemaOnFile(t, own, true);
            // One self-contained file for the copy into the set.
            t.executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;"));
        }
        if (!passed()) refuse(damagedText());
        db.replaceFrom(copy, options.pagesPerStep, options.progress);
    } catch (const DbError& e) {
        // A damaged file may also break the copy or the upgrade: the check's word first.
        if (!passed()) refuse(damagedText());
        if (e.text().startsWith(failurePrefix())) throw;
        refuse(e.text());
    } catch (const std::exception& e) {
        if (!passed()) refuse(damagedText());
        refuse(QString::fromUtf8(e.what()));
    }
    if (writeUseLog) writeUseLog(QStringLiteral("恢复数据库。") + fieldText);
}

// The restore's own folder (0700, a name of its own): beside the set's file
// on the embedded engine, in the system's temporary folder on the server.
std::unique_ptr<QTemporaryDir> workFolder(DbConnection& db)
{
    const QString base = db.isServer() ? QDir::tempPath() : QFileInfo(db.path()).absolutePath();
    auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/.restore-XXXXXX"));
    if (!dir->isValid()) refuse(QStringLiteral("无法创建临时文件夹：") + dir->errorString());
    PrivateFiles::narrow(dir->path());
    return dir;
}

}  // namespace

void run(DbConnection& db, const QString& fieldText, const std::function<void(const QString&)>& writeUseLog,
         const RestoreOptions& options)
{
    QString file = fieldText.trimmed();
    const std::unique_ptr<QTemporaryDir> work = workFolder(db);
    // A ".zipx" is unpacked into the restore's folder under a name of its own.
    const bool packed = file.endsWith(QStringLiteral(".zipx"));
    QString keepAs;
    if (packed) {
        keepAs = file.chopped(5);
        const QString unpacked = work->path() + QStringLiteral("/unpacked.Dat");
        try {
            unpackZipxTo(file, unpacked);
        } catch (const std::exception& e) {
            refuse(QString::fromUtf8(e.what()));
        }
        file = unpacked;
    }
    if (db.isServer()) {
        try {
            runOnServer(db, fieldText, file, writeUseLog, options);
        } catch (const DbError& e) {
            if (e.text().startsWith(failurePrefix()) || e.text().startsWith(QStringLiteral("恢复完成"))) throw;
            refuse(e.text());
        } catch (const std::exception& e) {
            refuse(QString::fromUtf8(e.what()));
        }
    } else {
        runOnFile(db, fieldText, file, work->path(), writeUseLog, options);
    }
    // The unpacked backup stays beside the packed one, only where no file is.
    if (packed && !QFileInfo::exists(keepAs) && QFile::copy(file, keepAs)) PrivateFiles::narrow(keepAs);
}

}  // namespace Restore
