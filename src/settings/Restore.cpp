#include "Restore.h"

#include "Backup.h"
#include "db/DbFile.h"
#include "db/PgTools.h"
#include "db/Schema.h"

#include <QFile>
#include <QFileInfo>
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

struct TempFile {
    QString path;
    ~TempFile()
    {
        if (path.isEmpty()) return;
        for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(s));
    }
};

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
    step(1);

    admin.execute(QStringLiteral("create database ") + quotedName(fresh));
    try {
        PgTools::restore(PgTools::withDatabase(home, fresh), file);
        step(2);
        db.reopenOn(PgTools::withDatabase(home, fresh));
        if (Schema::dataVersion(db) > Schema::kDataVersion) refuse(newerText());
        Schema::upgrade(db);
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

}  // namespace

void run(DbConnection& db, const QString& fieldText, const std::function<void(const QString&)>& writeUseLog,
         const RestoreOptions& options)
{
    QString file = fieldText.trimmed();
    if (file.endsWith(QStringLiteral(".zipx"))) {
        try {
            QString unpacked;
            UnpackFileZipx(file, unpacked);
            file = unpacked;
        } catch (const std::exception& e) {
            refuse(QString::fromUtf8(e.what()));
        }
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
        return;
    }
    // The quick look first; the check of the whole file (quick_check) runs
    // on a thread of its own beside the copy, which commits only once the
    // check has passed: the file is read once at the same time by both.
    const DbFileFacts facts = file.isEmpty() ? DbFileFacts() : DbFile::inspect(file, false);
    const QString why = refusalFor(file, facts);
    if (!why.isEmpty()) refuse(why);
    if (QFileInfo(file).canonicalFilePath() == QFileInfo(db.path()).canonicalFilePath())
        refuse(QStringLiteral("不能用正在使用的账套文件恢复。"));

    std::future<QString> check = std::async(std::launch::async, [file] { return DbFile::quickCheck(file); });
    int checked = 0;  // 1 passed, -1 failed
    const auto passed = [&] {
        if (checked == 0) checked = check.get() == QLatin1String("ok") ? 1 : -1;
        return checked > 0;
    };
    try {
        const int pageSize = int(db.scalar(QStringLiteral("PRAGMA page_size")).toInt());
        TempFile temp;
        QString source = file;
        if (facts.pageSize != pageSize) {
            temp.path = QFileInfo(db.path()).absolutePath() + QStringLiteral("/.restore-") +
                        QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
            DbFile::copyWithPageSize(file, temp.path, pageSize);
            source = temp.path;
        }
        db.replaceFrom(source, options.pagesPerStep, options.progress, passed);
    } catch (const std::exception& e) {
        // A damaged file may also break the copy: the check's word first.
        if (!passed()) refuse(damagedText());
        refuse(QString::fromUtf8(e.what()));
    }
    if (!passed()) refuse(damagedText());
    try {
        Schema::upgrade(db);
    } catch (const std::exception& e) {
        refuse(QString::fromUtf8(e.what()));
    }
    if (writeUseLog) writeUseLog(QStringLiteral("恢复数据库。") + fieldText);
}

}  // namespace Restore
