/*
 * A backup is restored over an open set, and the outcome has to be either the backup's content or
 * the old set unchanged. Both fixtures post a purchase, take a backup and then post sale S1, so
 * one sale means the old set still stands and none means the backup is in. Tests of refused,
 * interrupted or failing restores compare a dump, and in places the raw file bytes, from before
 * and after. The first fixture works on a database file; the second works on a PostgreSQL
 * database, which is replaced as a whole, and therefore also looks for helper databases left on
 * the server.
 */
#include "ProcFixture.h"
#include "Engines.h"

#include "db/DbFile.h"
#include "db/PgTools.h"
#include "db/Schema.h"
#include "settings/Backup.h"
#include "settings/Restore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <csignal>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The restore runs through the fixture's own open connection, as it would in a running program,
// and the checks afterwards use that connection or a second one.
class RestoreTest : public ProcFixture {
protected:
    void SetUp() override
    {
        ProcFixture::SetUp();
        purchase("R1", {line("P000001", "10", "5")});
        // Enough pages that the copy runs in many steps and spills to the log.
        db->executeScript("create table Filler(b blob);");
        // Each row holds 2000 random bytes as 4000 hex characters, so 800 rows come to about 3.2
        // million characters. The hex form keeps the bytes plain text.
        QByteArray chunk(2000, '\0');
        for (int i = 0; i < 800; ++i) {
            for (char& c : chunk) c = char(QRandomGenerator::global()->generate());
            db->execute("insert into Filler(b) values(:v0)", {QString::fromLatin1(chunk.toHex())});
        }
        backupFile = home.file("x.Dat");
        // Taken before the sale and the delete below, so the backup has no sale and all 800 Filler
        // rows.
        backupDatabase(*db, backupFile);
        // The change a restore takes back.
        sale("S1", {line("P000001", "3", "9")}, Money::parse("27"));
        // Leaves 400 of the 800 rows, so the restore has to bring back pages as well as the one
        // sale.
        db->execute("delete from Filler where rowid % 2 = 0");
    }
    void log(const QString& text)
    {
        // Goes through the set's connection. Restore::run gets it as a callback, and the tests
        // look for its line in the restored set.
        db->execute("insert into UseLog(Date_Time,U_Name,Content) values('2024-03-05 10:00:00','admin',:v0)", {text});
    }
    void restore(const QString& field, const RestoreOptions& o = {})
    {
        Restore::run(*db, field, [this](const QString& t) { log(t); }, o);
    }
    QString integrity() { return db->scalar("PRAGMA integrity_check").toString(); }
    // PJ_CK is filled by sale(): 1 after SetUp, 0 once the backup is in.
    int sales() { return int(db->scalar("select count(*) from PJ_CK").toInt()); }

    QString backupFile;
};

}  // namespace

TEST_F(RestoreTest, ZipxOverAChangedSet)
{
    QString zipx;
    PackFileZipx(backupFile, zipx);
    ASSERT_EQ(zipx, backupFile + ".zipx");
    // With the plain file gone, the restore can only work from the packed one, and the file found
    // again below must have come out of it.
    QFile::remove(backupFile);
    ASSERT_EQ(sales(), 1);
    restore(zipx);
    EXPECT_EQ(sales(), 0);
    // All rows are back, including the 400 deleted after the backup.
    EXPECT_EQ(db->scalar("select count(*) from Filler").toInt(), 800);
    EXPECT_TRUE(QFile::exists(zipx));
    EXPECT_TRUE(QFile::exists(backupFile));
    // The newest line of the restored set names the file as it was given, the packed one and not
    // the unpacked copy.
    EXPECT_EQ(db->scalar("select Content from UseLog order by rowid desc").toString(), "恢复数据库。" + zipx);
    EXPECT_EQ(integrity(), "ok");
    EXPECT_EQ(Schema::dataVersion(*db), Schema::kDataVersion);
    // The set still posts after it.
    sale("S2", {line("P000001", "1", "9")}, Money::parse("9"));
    // Only S2 is counted; S1 went with the old content.
    EXPECT_EQ(sales(), 1);
}

TEST_F(RestoreTest, RefusalsChangeNothing)
{
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(home.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return home.file(name);
    };
    QFile in(backupFile);
    in.open(QIODevice::ReadOnly);
    const QByteArray set = in.readAll();
    QString zipx;
    PackFileZipx(backupFile, zipx);
    // Same content as a good packed backup; only the capitals in the extension make it a refusal.
    QFile::copy(zipx, home.file("y.Dat.ZIPX"));
    const QString newer = home.file("newer.Dat");
    QFile::copy(backupFile, newer);
    {
        DbConnection n(newer, DbConnection::Mode::OpenExisting);
        // One version above the program's own. The block closes the connection, so the row is in
        // the file before it is restored.
        n.execute("insert into Data_ver(D_VER) values(:v0)", {Schema::kDataVersion + 1});
    }
    const QString other = home.file("other.Dat");
    {
        DbConnection o(other);
        // A sound database that has none of the set's tables, to tell "not ours" from "damaged".
        o.executeScript("create table Goods(id integer);");
    }
    // An empty message accepts any text after the common prefix. Byte strings with a zero inside
    // carry their length, 8 and 11, as they would otherwise end at the first zero.
    struct Case {
        QString field;
        QString message;
    } cases[] = {
        {home.file("y.Dat.ZIPX"), Restore::notOursText()},  // capitals are not unpacked
        {"  ", "请选择恢复的文件。"},
        {write("notes.txt", "这不是备份\n"), Restore::notOursText()},
        {write("half.Dat", set.left(set.size() / 2)), Restore::damagedText()},
        {newer, Restore::newerText()},
        {other, Restore::notOursText()},
        {write("dump.Dat", QByteArray("PGDMP\x01\x0e\x00", 8) + QByteArray(200, 'x')), Restore::notOursText()},
        {write("bad.Dat.zipx", QByteArray("\x10\x00\x00\x00garbage", 11)), QString()},
    };
    const QString before = dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        try {
            restore(c.field);
            ADD_FAILURE() << "restored";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().startsWith(Restore::failurePrefix())) << e.text().toStdString();
            if (!c.message.isEmpty()) EXPECT_EQ(e.text(), Restore::failurePrefix() + c.message);
        }
        // Compared after every case, so that a change is reported under the file that caused it.
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(RestoreTest, ACopyStoppedMidwayLeavesTheOldSet)
{
    const QString before = dump();
    int steps = 0;
    // Starts at -1, which no count can be, so a callback that never got as far as step 20 does not
    // look like a result.
    int seenByOther = -1;
    RestoreOptions o;
    // Small steps make the copy long enough to stop: 40 steps of 16 pages are 640 pages, and the
    // Filler rows are there to make the set larger than that.
    o.pagesPerStep = 16;
    o.progress = [&](int copied, int total) {
        if (++steps == 20) {
            // Another connection reads the old content while the copy runs.
            DbConnection other(dbPath());
            seenByOther = int(other.scalar("select count(*) from PJ_CK").toInt());
        }
        // False asks the restore to stop, which happens at the 40th call.
        return steps < 40 && copied < total;
    };
    EXPECT_THROW(restore(backupFile, o), DbError);
    // Exactly 40 shows that the copy had not finished earlier and that the callback was not called
    // again after refusing.
    EXPECT_EQ(steps, 40);
    // S1 was still visible from outside at step 20, so the half-copied pages were not.
    EXPECT_EQ(seenByOther, 1);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(integrity(), "ok");
    // A new connection reads what is stored, without anything the first one holds in memory.
    DbConnection other(dbPath());
    EXPECT_EQ(other.scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(other.scalar("select count(*) from PJ_CK").toInt(), 1);
}

TEST_F(RestoreTest, AKilledRestoreLeavesTheOldSet)
{
    const QString before = dump();
    // A real process is needed here: an exception would still let destructors roll back, a killed
    // process does not.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child restores through a connection of its own and dies
        // halfway, without any chance to clean up.
        try {
            // An SQLite connection must not be used across a fork, so the child leaves the
            // inherited one alone.
            DbConnection own(dbPath(), DbConnection::Mode::OpenExisting);
            // A negative size is in KiB. With 64 KiB of cache, changed pages have to be written
            // out during the copy, so the kill leaves unfinished work on disk.
            own.executeScript("PRAGMA cache_size=-64;");
            RestoreOptions o;
            o.pagesPerStep = 32;
            o.progress = [](int copied, int total) {
                // SIGKILL cannot be caught, so the process ends inside the callback with more than
                // half of the pages copied.
                if (copied > total / 2) raise(SIGKILL);
                return true;
            };
            Restore::run(own, backupFile, {}, o);
        } catch (...) {
        }
        // Reached only when the kill did not happen. _exit skips the destructors and exit handlers
        // the child shares with the test program, and the 3 shows up in the message below.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit means that the restore finished or threw before the halfway point, and the
    // rest would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // Opening the set anew makes SQLite deal with the log the dead process left before anything is
    // read.
    DbConnection other(dbPath());
    EXPECT_EQ(other.scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(other.scalar("select count(*) from PJ_CK").toInt(), 1);
    EXPECT_EQ(dump(), before);
    // And a restore afterwards goes through.
    restore(backupFile);
    EXPECT_EQ(sales(), 0);
}

TEST_F(RestoreTest, AnyPageSizeAndJournalMode)
{
    const QString big = home.file("big.Dat");
    DbFile::copyWithPageSize(backupFile, big, 16384);
    // Makes sure that the copy really has the other page size before it is used.
    ASSERT_EQ(DbFile::inspect(big).pageSize, 16384);
    // Read before the restore: the set must keep its own page size and not take over the backup's
    // 16384.
    const int pageSize = int(db->scalar("PRAGMA page_size").toInt());
    restore(big);
    EXPECT_EQ(sales(), 0);
    EXPECT_EQ(db->scalar("PRAGMA page_size").toInt(), pageSize);
    EXPECT_EQ(db->scalar("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(integrity(), "ok");
    // No temporary copy is left behind.
    for (const QString& f : QDir(home.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(f.startsWith(".restore-")) << f.toStdString();
}

TEST_F(RestoreTest, AnOlderSetIsBroughtToTheProgramsVersion)
{
    const QString old = home.file("old.Dat");
    {
        DbConnection o(old);
        // Only the base schema is created, so the file reports data version 0 and the restore has
        // to run the upgrade.
        Schema::createBaseSchema(o);
    }
    ASSERT_EQ(DbFile::inspect(old).dataVersion, 0);
    restore(old);
    EXPECT_EQ(Schema::dataVersion(*db), Schema::kDataVersion);
    EXPECT_EQ(db->scalar("select Content from UseLog order by rowid desc").toString(), "恢复数据库。" + old);
    EXPECT_EQ(integrity(), "ok");
}

namespace {

QByteArray bytesOf(const QString& path)
{
    // A file that cannot be opened reads as empty.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under `dir` but the open set's own, with its bytes.
std::map<QString, QByteArray> filesBesideTheSet(const QString& dir, const QString& set)
{
    // Keyed by path with the content as value, so comparing two maps finds files added, removed or
    // altered.
    std::map<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // The prefix test skips the set with its -wal, and likewise a packed file named after the
        // set.
        if (f.startsWith(set) || f.contains(QLatin1String("/DebugLog/"))) continue;
        out[f] = bytesOf(f);
    }
    return out;
}

int modeOf(const QString& path)
{
    struct stat st {};
    // The mask keeps the permission bits together with the set-id and sticky bits. A missing file
    // gives -1, which matches no expected mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

TEST_F(RestoreTest, AnUpgradeFailingAfterTheCopyLeavesTheSetByteForByte)
{
    // A set of an older version that the upgrade cannot bring forward (a
    // table one of its steps alters is gone).
    const QString broken = home.file("broken.Dat");
    ASSERT_TRUE(QFile::copy(backupFile, broken));
    {
        DbConnection b(broken, DbConnection::Mode::OpenExisting);
        // Removing the versions from 48 up makes the file look older, so the upgrade starts and
        // then meets the missing table.
        b.executeScript("drop table TempSheet; delete from Data_ver where D_VER >= 48;");
    }
    // The folds of the log that the set-up's commits asked for change the
    // file's bytes on a thread of their own: they have run first.
    for (int64_t folds = -1; folds != db->walCheckpoints();) {
        // The loop ends when the count has stayed the same over a wait of 300 ms; starting from -1
        // forces at least one wait.
        folds = db->walCheckpoints();
        QThread::msleep(300);
    }
    const QString before = dump();
    // Bytes are stricter than a dump: a change written and then rolled back would leave the rows
    // equal but could still alter the file or its log.
    const QByteArray file = bytesOf(dbPath()), wal = bytesOf(dbPath() + "-wal");
    try {
        restore(broken);
        ADD_FAILURE() << "restored";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().startsWith(Restore::failurePrefix())) << e.text().toStdString();
    }
    EXPECT_EQ(bytesOf(dbPath()), file);
    EXPECT_EQ(bytesOf(dbPath() + "-wal"), wal);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(Schema::dataVersion(*db), Schema::kDataVersion);
    EXPECT_EQ(sales(), 1);
}

TEST_F(RestoreTest, APackedBackupIsNeverUnpackedOverAFile)
{
    // Packs next to the source and then moves the result to the wanted name. The old file is
    // removed first, as QFile::rename does not replace an existing one.
    const auto packAs = [&](const QString& source, const QString& name) {
        QString zipx;
        PackFileZipx(source, zipx);
        EXPECT_EQ(zipx, source + ".zipx");
        QFile::remove(name);
        EXPECT_TRUE(QFile::rename(zipx, name));
        return name;
    };
    const auto write = [&](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    };
    // The folder has to exist for the path sub/../other.Dat.zipx to resolve.
    QDir().mkpath(home.file("sub"));
    // These two files occupy the names that the packed files below would unpack to.
    write(home.file("other.Dat"), "另一个文件");
    write(home.file("beside.Dat"), "已有的文件");
    const QString newer = home.file("newer.Dat");
    QFile::copy(backupFile, newer);
    {
        DbConnection n(newer, DbConnection::Mode::OpenExisting);
        n.execute("insert into Data_ver(D_VER) values(:v0)", {Schema::kDataVersion + 1});
    }

    // Refused: named after the open set, nothing of the set nor any other file changes.
    const QString setNamed = packAs(newer, dbPath() + ".zipx");
    {
        // Taken after packing, so the packed file itself is part of the comparison or excluded by
        // its name on both sides.
        const auto others = filesBesideTheSet(home.path(), dbPath());
        const QByteArray set = bytesOf(dbPath());
        EXPECT_THROW(restore(setNamed), DbError);
        EXPECT_EQ(bytesOf(dbPath()), set);
        EXPECT_EQ(filesBesideTheSet(home.path(), dbPath()), others);
    }
    // Restored: named after the open set, after a path that climbs out of
    // its folder onto another file, and beside a file of the unpacked name.
    // The set is restored through its connection; no file is written over.
    const QString cases[] = {packAs(backupFile, dbPath() + ".zipx"), packAs(backupFile, home.file("sub/../other.Dat.zipx")),
                             packAs(backupFile, home.file("beside.Dat.zipx"))};
    for (const QString& field : cases) {
        SCOPED_TRACE(field.toStdString());
        // A new sale in every pass: without it the set would already equal the backup after the
        // first restore, and the later ones would prove nothing.
        sale(QStringLiteral("S%1").arg(seconds_), {line("P000001", "1", "9")}, Money::parse("9"));
        ASSERT_GE(sales(), 1);
        const auto others = filesBesideTheSet(home.path(), dbPath());
        restore(field);
        EXPECT_EQ(sales(), 0);
        // Equal maps mean that no file was overwritten and also that no unpacked copy was left
        // anywhere beside the set.
        EXPECT_EQ(filesBesideTheSet(home.path(), dbPath()), others);
        EXPECT_EQ(integrity(), "ok");
        // Another connection confirms that the restored content is in the set's file and not only
        // in the first connection's view.
        DbConnection other(dbPath(), DbConnection::Mode::OpenExisting);
        EXPECT_EQ(other.scalar("select count(*) from PJ_CK").toInt(), 0);
    }
    // Where no file of the name is, the unpacked backup is kept, its owner's alone.
    const QString fresh = packAs(backupFile, home.file("fresh.Dat.zipx"));
    restore(fresh);
    EXPECT_EQ(bytesOf(home.file("fresh.Dat")), bytesOf(backupFile));
    // Read and write for the owner only, whatever the umask of the test would have given.
    EXPECT_EQ(modeOf(home.file("fresh.Dat")), 0600);
    // The restore's folder is gone.
    for (const QString& f : QDir(home.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(f.startsWith(".restore-")) << f.toStdString();
}

TEST_F(RestoreTest, ABackupsForeignTriggersAndViewsAreLeftOut)
{
    const auto schema = [&](DbConnection& c) {
        // Automatic indexes have no SQL text; without coalesce the whole joined string would be
        // null for them.
        return c.select("select type || ':' || name || ':' || coalesce(sql, '') from sqlite_master where type in ('trigger', 'view', 'index')"
                        " order by 1");
    };
    const auto texts = [](const ResultSet& rs) {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, 0).toString();
        return out;
    };
    // The set's own objects before the restore, with their definitions, as the list to be met
    // exactly afterwards.
    const QStringList ours = texts(schema(*db));
    const QString planted = home.file("planted.Dat");
    ASSERT_TRUE(QFile::copy(backupFile, planted));
    {
        DbConnection p(planted, DbConnection::Mode::OpenExisting);
        // Every planted object would leave a trace: the first trigger sets all stock to 999, the
        // last one carries a name of ours, so only its text gives it away.
        p.executeScript(
            "create trigger planted_stock after insert on StockChange begin update Stock set Part_SL = 999; end;"
            "create view planted_view as select U_Name, U_Pass from Users;"
            "create index planted_index on StockChange(Zt);"
            // One of ours rewritten under its own name.
            "drop trigger StockChange_total_insert;"
            "create trigger StockChange_total_insert after insert on StockChange begin update Stock set Part_CB = 0; end;");
    }
    restore(planted);
    EXPECT_EQ(texts(schema(*db)), ours);
    // The next sale changes stock by what it sells, and nothing else.
    sale("S9", {line("P000001", "2", "9")}, Money::parse("18"));
    // The backup has 10 from purchase R1 and the sale takes 2, which leaves 8; a surviving planted
    // trigger would give 999.
    EXPECT_EQ(db->scalar("select Part_SL from Stock where P_ID = 'P000001' and W_Name = '仓库1'").toMoney(), Money(8));

    // A table of ours with other columns is refused, the set left as it was.
    const QString altered = home.file("altered.Dat");
    ASSERT_TRUE(QFile::copy(backupFile, altered));
    {
        DbConnection a(altered, DbConnection::Mode::OpenExisting);
        // One extra column is enough to make the table differ from the program's own.
        a.executeScript("alter table Users add column Planted text;");
    }
    const QString before = dump();
    try {
        restore(altered);
        ADD_FAILURE() << "restored";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), Restore::failurePrefix() + "备份文件中的表 users 与本程序的表结构不一致。");
    }
    EXPECT_EQ(dump(), before);
}

TEST_F(RestoreTest, SetsAndBackupsAreTheirOwnersAlone)
{
    EXPECT_EQ(modeOf(dbPath()), 0600);
    EXPECT_EQ(modeOf(dbPath() + "-wal"), 0600);
    EXPECT_EQ(modeOf(backupFile), 0600);
    QString zipx;
    PackFileZipx(backupFile, zipx);
    EXPECT_EQ(modeOf(zipx), 0600);
    // Replacing the content must not widen the mode of the set's file.
    restore(backupFile);
    EXPECT_EQ(modeOf(dbPath()), 0600);
}

// ---------------------------------------------------------------- the server engine

namespace {

// The same scenario on the server engine. Here the restore builds other databases on its way, so
// the fixture also tracks those.
class ServerRestoreTest : public ProcFixture {
protected:
    QString databasePath() override
    {
        // Kept in a member because the database has to exist for as long as the connection opened
        // on the returned path.
        base_ = std::make_unique<TestDatabase>(Engine::PostgreSQL, home, QStringLiteral("set.db"));
        return base_->path();
    }
    void SetUp() override
    {
        ProcFixture::SetUp();
        purchase("R1", {line("P000001", "10", "5")});
        backupFile = home.file("x.Dat");
        backupDatabase(*db, backupFile);
        // Stops here if the backup is not in the server's format; the tests would otherwise
        // exercise a different path.
        ASSERT_TRUE(PgTools::isServerBackup(backupFile));
        sale("S1", {line("P000001", "3", "9")}, Money::parse("27"));
        // Other restores may be running on the same server, so databases already there are
        // remembered and not counted against this test.
        before_ = restoreDatabases();
    }
    void TearDown() override
    {
        // The connection goes before the database, since PostgreSQL does not drop a database that
        // is in use.
        db.reset();
        base_.reset();
    }
    void log(const QString& text)
    {
        db->execute("insert into UseLog(Date_Time,U_Name,Content) values('2024-03-05 10:00:00','admin',:v0)", {text});
    }
    void restore(const QString& field, const RestoreOptions& o = {})
    {
        Restore::run(*db, field, [this](const QString& t) { log(t); }, o);
    }
    int sales() { return int(db->scalar("select count(*) from PJ_CK").toInt()); }
    // Every row of every table of the set, as sorted text.
    QString serverDump()
    {
        QStringList out;
        // Limited to base tables of the current schema, so views and the server's own tables stay
        // out.
        const ResultSet tables = db->select(
            "select table_name from information_schema.tables where table_schema = current_schema() "
            "and table_type = 'BASE TABLE' order by 1");
        for (int t = 0; t < tables.rowCount(); ++t) {
            const QString name = tables.at(t, 0).toString();
            // Table names come from the server's catalog.
            const ResultSet rows = db->select(QStringLiteral("select * from \"%1\"").arg(name));
            QStringList lines;
            for (int r = 0; r < rows.rowCount(); ++r) {
                // The table name leads each line, so equal rows of two tables cannot be taken for
                // one another.
                QString l = name + QLatin1Char(':');
                for (int c = 0; c < rows.columnCount(); ++c) l += rows.at(r, c).toString() + QLatin1Char('|');
                lines << l;
            }
            // PostgreSQL promises no row order without an order by, and the tables share no key to
            // sort on.
            lines.sort();
            out << lines;
        }
        return out.join(QLatin1Char('\n'));
    }
    // The databases a restore makes on its way.
    QSet<QString> restoreDatabases()
    {
        // Connects to the postgres database: the list of databases is the same from any of them,
        // and the set itself need not be opened.
        DbConnection admin(PgTools::withDatabase(dbPath(), "postgres"));
        const ResultSet rs = admin.select(
            "select datname from pg_database where datname like 'qutovu_restore_%' or datname like 'qutovu_replaced_%'");
        QSet<QString> names;
        for (int r = 0; r < rs.rowCount(); ++r) names << rs.at(r, 0).toString();
        return names;
    }
    // None of them is left behind (one of a restore running beside this
    // test goes within moments; one left behind stays).
    void expectNoneLeft()
    {
        QSet<QString> left;
        // Looks up to 50 times with 200 ms between, about ten seconds, and returns as soon as
        // nothing new is left.
        for (int i = 0; i < 50; ++i) {
            left = restoreDatabases() - before_;
            if (left.isEmpty()) return;
            QThread::msleep(200);
        }
        ADD_FAILURE() << "left behind: " << QStringList(left.values()).join(',').toStdString();
    }
    // A server backup of a database made by `fill`.
    QString serverBackupOf(const QString& name, const std::function<void(DbConnection&)>& fill)
    {
        // Declared before the connection, so that the connection is destroyed first and the
        // database after it.
        TestDatabase other(Engine::PostgreSQL, home);
        DbConnection c(other.path());
        fill(c);
        const QString file = home.file(name);
        backupDatabase(c, file);
        return file;
    }

    QString backupFile;

private:
    std::unique_ptr<TestDatabase> base_;
    QSet<QString> before_;
};

}  // namespace

TEST_F(ServerRestoreTest, ZipxOverAChangedSetReplacesTheDatabaseWhole)
{
    QString zipx;
    PackFileZipx(backupFile, zipx);
    ASSERT_EQ(zipx, backupFile + ".zipx");
    QFile::remove(backupFile);
    // The database is replaced by another one, so the path is kept to check that the set still
    // goes by the same name.
    const QString path = db->path();
    std::vector<int> steps;
    RestoreOptions o;
    o.progress = [&](int done, int total) {
        // The server restore reports whole stages, five of them, where the file restore reports
        // pages.
        EXPECT_EQ(total, 5);
        steps.push_back(done);
        return true;
    };
    ASSERT_EQ(sales(), 1);
    restore(zipx, o);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(db->path(), path);
    EXPECT_EQ(sales(), 0);
    EXPECT_TRUE(QFile::exists(zipx));
    EXPECT_TRUE(QFile::exists(backupFile));
    // Exactly one line: the log entry must be neither lost with the replaced database nor written
    // twice.
    EXPECT_EQ(db->scalar("select count(*) from UseLog where Content = :v0", {"恢复数据库。" + zipx}).toInt(), 1);
    EXPECT_EQ(Schema::dataVersion(*db), Schema::kDataVersion);
    expectNoneLeft();
    // The restored set posts, and another connection sees it under the set's name.
    sale("S2", {line("P000001", "1", "9")}, Money::parse("9"));
    // Opened by the old path, so this reaches whichever database now bears the set's name.
    DbConnection other(path, DbConnection::Mode::OpenExisting);
    EXPECT_EQ(other.scalar("select count(*) from PJ_CK").toInt(), 1);
    EXPECT_EQ(other.scalar("select count(*) from UseLog where Content = :v0", {"恢复数据库。" + zipx}).toInt(), 1);
}

TEST_F(ServerRestoreTest, RefusalsAndFailuresLeaveTheSetWhole)
{
    // A backup of the embedded engine.
    const QString sqliteFile = home.file("local.Dat");
    {
        // A proper set, but on the other engine; its backup must be refused although the tables
        // are ours.
        DbConnection local(home.file("local.db"));
        ProcTables::create(local);
        backupDatabase(local, sqliteFile);
    }
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(home.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return home.file(name);
    };
    QFile in(backupFile);
    in.open(QIODevice::ReadOnly);
    const QByteArray archive = in.readAll();
    // The listing is at the head of the archive; the rows come after it.
    const QString truncated = write("cut.Dat", archive.left(archive.size() - 64));
    // The shortened file is still recognised, so its failure comes from reading the archive and
    // not from the first look at the format.
    ASSERT_TRUE(PgTools::isServerBackup(truncated));
    // A well-formed server archive whose database has none of the set's tables.
    const QString noSet = serverBackupOf("noset.Dat", [](DbConnection& c) { c.executeScript("create table Goods(id integer);"); });
    const QString newer = serverBackupOf("newer.Dat", [](DbConnection& c) {
        ProcTables::create(c);
        c.execute("insert into Data_ver(D_VER) values(:v0)", {Schema::kDataVersion + 1});
    });
    const auto stopAt = [](int step) {
        RestoreOptions o;
        // The step is captured by value, because the callback is used after stopAt has returned.
        // False at that stage ends the restore; the cases stop it after stages 1 to 4, the last of
        // them just before the swap.
        o.progress = [step](int done, int) { return done != step; };
        return o;
    };
    struct Case {
        const char* what;
        QString field;
        RestoreOptions options;
        QString message;  // empty: any failure
    } cases[] = {
        {"sqlite backup", sqliteFile, {}, Restore::notOursText()},
        {"text file", write("notes.txt", "这不是备份\n"), {}, Restore::notOursText()},
        {"empty field", "  ", {}, "请选择恢复的文件。"},
        {"not a set", noSet, {}, Restore::notOursText()},
        {"newer version", newer, {}, Restore::newerText()},
        {"archive cut short", truncated, {}, {}},
        {"stopped after the check", backupFile, stopAt(1), "恢复已中止"},
        {"stopped after the restore", backupFile, stopAt(2), "恢复已中止"},
        {"stopped after the upgrade and the log", backupFile, stopAt(3), "恢复已中止"},
        {"stopped before the swap", backupFile, stopAt(4), "恢复已中止"},
    };
    const QString path = db->path();
    const QString whole = serverDump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            restore(c.field, c.options);
            ADD_FAILURE() << "restored";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().startsWith(Restore::failurePrefix())) << e.text().toStdString();
            if (!c.message.isEmpty()) EXPECT_EQ(e.text(), Restore::failurePrefix() + c.message);
        }
        EXPECT_EQ(db->path(), path);
        // The dump runs through the fixture's connection, so it also shows that the connection
        // still works after the refusal.
        EXPECT_EQ(serverDump(), whole);
    }
    expectNoneLeft();

    // Another program working in the set: refused like a set in use.
    {
        // Stays open until the end of the block, so the set is in use during the restore.
        DbConnection other(path, DbConnection::Mode::OpenExisting);
        other.scalar("select 1");
        EXPECT_THROW(
            {
                try {
                    restore(backupFile);
                } catch (const DbError& e) {
                    EXPECT_EQ(e.text(), Restore::failurePrefix() + "账套正被其他程序写入，请稍后再试");
                    // Rethrown so that EXPECT_THROW still sees the DbError after its text has been
                    // checked.
                    throw;
                }
            },
            DbError);
        EXPECT_EQ(serverDump(), whole);
    }
    // Once it is gone the same file restores.
    restore(backupFile);
    EXPECT_EQ(sales(), 0);
    expectNoneLeft();
}

TEST_F(ServerRestoreTest, AnUpgradeFailingOrForeignObjectsNeverReachTheSet)
{
    // A backup of an older version that the upgrade cannot bring forward.
    const QString broken = serverBackupOf("broken.Dat", [](DbConnection& c) {
        ProcTables::create(c);
        // The same broken upgrade as on the file engine: the version looks older than 48 and a
        // table one of the steps needs is missing.
        c.execute("drop table TempSheet");
        c.execute("delete from Data_ver where D_VER >= 48");
    });
    const QString path = db->path();
    const QString whole = serverDump();
    try {
        restore(broken);
        ADD_FAILURE() << "restored";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().startsWith(Restore::failurePrefix())) << e.text().toStdString();
    }
    EXPECT_EQ(db->path(), path);
    EXPECT_EQ(serverDump(), whole);
    expectNoneLeft();

    // A backup carrying a trigger, a view, a rule and functions of others
    // (one of them in the way of the server's own upper()).
    const QString planted = serverBackupOf("planted.Dat", [](DbConnection& c) {
        ProcTables::create(c);
        // The purchase and sale at the end post into this restored set, which therefore needs
        // goods and warehouses.
        ShopHistory::Size size;
        size.goods = 10;
        size.warehouses = 2;
        ShopHistory::createMasterData(c, size);
        c.execute("create function planted_fn() returns trigger language plpgsql as $$ begin update stock set part_sl = 999;"
                  " return new; end $$");
        c.execute("create trigger planted_stock after insert on stockchange for each row execute function planted_fn()");
        c.execute("create view planted_view as select u_name, u_pass from users");
        // This rule would empty the stock at any insert into the log, and a restore writes a log
        // line itself.
        c.execute("create rule planted_rule as on insert to uselog do also delete from stock");
        // Returns 'x' for any text, so a copy that survived would spoil every statement resolving
        // upper() to it.
        c.execute("create function public.upper(text) returns text language sql as $$ select 'x' $$");
    });
    // The server's backup file is its owner's alone.
    EXPECT_EQ(modeOf(planted), 0600);
    restore(planted);
    EXPECT_EQ(sales(), 0);
    const auto count = [&](const char* sql) { return db->scalar(QString::fromUtf8(sql)).toInt(); };
    EXPECT_EQ(count("select count(*) from pg_trigger where tgname like 'planted%'"), 0);
    EXPECT_EQ(count("select count(*) from information_schema.views where table_name like 'planted%'"), 0);
    EXPECT_EQ(count("select count(*) from pg_rules where rulename like 'planted%'"), 0);
    EXPECT_EQ(count("select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                    " where n.nspname = 'public' and p.proname in ('planted_fn', 'upper')"),
              0);
    // Our own triggers are there, and a sale changes stock by what it sells.
    EXPECT_GT(count("select count(*) from pg_trigger where tgname = 'stockchange_total_insert'"), 0);
    // The planted backup holds no purchase, so R2 brings the 10 from which the sale takes 2,
    // leaving 8.
    purchase("R2", {line("P000001", "10", "5")});
    sale("S9", {line("P000001", "2", "9")}, Money::parse("18"));
    EXPECT_EQ(db->scalar("select Part_SL from Stock where P_ID = 'P000001' and W_Name = '仓库1'").toMoney(), Money(8));
    expectNoneLeft();
}
