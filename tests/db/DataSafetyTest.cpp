// What the clerk reads when the engine fails under the program (a full
// disk, a read-only database, a lost server connection), and a set's file
// deleted or replaced under the open connection.

#include "Engines.h"
#include "TestHome.h"
#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "core/PrivateFiles.h"
#include "db/EngineFaults.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

using EngineFaults::Fault;

// Provokes real engine faults and checks both the text carried by DbError and the line left in the
// debug log. The parameterised test runs once per engine and branches where the ways to cause a
// fault differ. The plain tests after it cover the mapping from engine codes to faults, the
// refusal to work on a set file that is no longer the one opened, and the access modes of sets and
// settings.
class EngineFaultsTest : public ::testing::TestWithParam<Engine> {
protected:
    // The fault's sentence first, the engine's text after it, and both in the debug log.
    static void expectSaid(const std::function<void()>& work, Fault f, const QString& engineText)
    {
        try {
            work();
            // Reached only when the work raised nothing, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no fault";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().startsWith(EngineFaults::sentence(f) + "\n详细信息：")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(engineText)) << e.text().toStdString();
        }
        // Read right after the exception, so the entry must already be in the file by the time the
        // error reaches the caller. The whole log is searched, earlier entries included.
        QFile log(AppPaths::file("DebugLog/db.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(log.readAll());
        // The log puts a bar after the sentence where the message shown has a line break.
        EXPECT_TRUE(lines.contains(EngineFaults::sentence(f) + " | ")) << lines.toStdString();
        EXPECT_TRUE(lines.contains(engineText)) << lines.toStdString();
    }
    // A fixture member, so it outlives the databases and connections that the test body creates in
    // it.
    TestHome home;
};

// Gives the permission bits without the file type, or -1 when the file can't be read by stat,
// which matches no real mode.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, EngineFaultsTest, QUTOVU_ENGINES);

TEST_P(EngineFaultsTest, AReadOnlyDatabaseAndALostConnectionInTheProgramsWords)
{
    TestDatabase base(GetParam(), home);
    DbConnection db(base.path());
    db.execute("create table t(id integer primary key, b text)");
    if (GetParam() == Engine::SQLite) {
        // Makes SQLite refuse writes on this connection without touching the file's permissions.
        // It is switched off again below, or the next insert would report read-only instead of a
        // full disk.
        db.execute("PRAGMA query_only=1");
        expectSaid([&] { db.execute("insert into t(b) values('x')"); }, Fault::ReadOnly, "readonly database");
        db.execute("PRAGMA query_only=0");
        // The disk is full when the file may not grow.
        const int pages = int(db.scalar("PRAGMA page_count").toInt());
        // Leaves room for two more pages. The text of 200000 characters needs more than that even
        // at SQLite's largest page size of 65536 bytes.
        db.execute(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 2));
        expectSaid([&] { db.execute("insert into t(b) values(:v0)", {QString(200000, QLatin1Char('x'))}); }, Fault::DiskFull,
                   "database or disk is full");
        // Neither failed insert may leave a row behind.
        EXPECT_EQ(db.scalar("select count(*) from t").toInt(), 0);
        return;
    }
    // A session default that takes effect with the next transaction, here the one the insert opens
    // for itself.
    db.execute("set default_transaction_read_only = on");
    expectSaid([&] { db.execute("insert into t(b) values('x')"); }, Fault::ReadOnly, "read-only transaction");
    db.execute("set default_transaction_read_only = off");
    // The server ends the connection.
    const int64_t pid = db.scalar("select pg_backend_pid()").toInt();
    {
        // A second session ends the first by the process id read before. The first connection
        // notices only when it sends its next statement, which is the insert below.
        DbConnection admin(QLatin1String(PgDialect::kPrefix) + testServerConninfo() + " dbname=postgres");
        admin.scalar("select pg_terminate_backend(cast(:v0 as integer))", {pid});
    }
    expectSaid([&] { db.execute("insert into t(b) values('x')"); }, Fault::ConnectionLost, "connection");
}

TEST(EngineFaults, TheEnginesCodesMapToTheirFaults)
{
    // A non-zero sqlite code sends the case to ofSqlite, zero to ofServer with the other fields. A
    // state may be missing, as when a connection fails; then the lost flag or the message text has
    // to decide. Extended SQLite codes keep the primary code in the low byte: 8 | (3 << 8) is 776
    // and still means read-only.
    struct Case {
        int sqlite;
        const char* state;
        bool lost;
        const char* text;
        Fault fault;
    } cases[] = {
        {13, nullptr, false, "", Fault::DiskFull},           // SQLITE_FULL
        {8 | (3 << 8), nullptr, false, "", Fault::ReadOnly},  // SQLITE_READONLY_ROLLBACK
        {5, nullptr, false, "", Fault::Locked},              // SQLITE_BUSY
        {26, nullptr, false, "", Fault::NotASet},            // SQLITE_NOTADB
        {19, nullptr, false, "", Fault::None},               // a constraint: the engine's text
        {0, "53100", false, "could not extend file", Fault::DiskFull},
        {0, "25006", false, "", Fault::ReadOnly},
        {0, "57P01", false, "terminating connection", Fault::ConnectionLost},
        {0, nullptr, true, "server closed the connection unexpectedly", Fault::ConnectionLost},
        {0, "28P01", false, "", Fault::AuthRefused},
        {0, nullptr, false, "FATAL:  password authentication failed for user \"x\"", Fault::AuthRefused},
        {0, "55P03", false, "", Fault::Locked},
        {0, "23505", false, "duplicate key", Fault::None},
    };
    for (const Case& c : cases) {
        const Fault got = c.sqlite ? EngineFaults::ofSqlite(c.sqlite) : EngineFaults::ofServer(c.state, c.lost, QString::fromUtf8(c.text));
        EXPECT_EQ(int(got), int(c.fault)) << c.sqlite << " " << (c.state ? c.state : "") << " " << c.text;
    }
    // Without a known fault the engine's text passes through unchanged, with no sentence before
    // it.
    EXPECT_EQ(EngineFaults::describe(Fault::None, "UNIQUE constraint failed"), "UNIQUE constraint failed");
}

TEST(SetFile, ASetFileDeletedOrReplacedUnderTheConnectionTakesNoWork)
{
    TestHome home;
    const QString path = home.file("set.db");
    DbConnection db(path);
    db.execute("create table t(id integer primary key)");
    db.execute("insert into t(id) values(1)");
    const QString refusal = "账套文件已经被删除或替换，请重新登录。";
    // The refusal must come from asUnit before the insert counts; the text is compared whole, so
    // no engine detail may be appended.
    const auto expectRefused = [&] {
        try {
            asUnit(db, [&] { db.execute("insert into t(id) values(2)"); });
            ADD_FAILURE() << "posted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), refusal);
        }
    };
    // Replaced by another file of the same name.
    {
        // The inner scope closes this connection before its file is moved. The replacement has the
        // same table, so the insert would not fail for want of one.
        DbConnection other(home.file("other.db"));
        other.execute("create table t(id integer primary key)");
    }
    // After the rename the open connection still holds the old file, which no longer has a name. A
    // posting there would succeed and then be lost.
    ASSERT_EQ(::rename(QFile::encodeName(home.file("other.db")).constData(), QFile::encodeName(path).constData()), 0);
    expectRefused();
    // Reads outside a unit still work and see the old file, where row 2 must not have arrived.
    EXPECT_EQ(db.scalar("select count(*) from t where id = 2").toInt(), 0);
    // Deleted.
    DbConnection second(home.file("second.db"));
    second.execute("create table t(id integer primary key)");
    ASSERT_TRUE(QFile::remove(home.file("second.db")));
    try {
        // Here begin itself must refuse, before any statement is sent.
        second.begin();
        ADD_FAILURE() << "began";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), refusal);
    }
    // The refused begin must not create an empty file in place of the deleted one.
    EXPECT_FALSE(QFile::exists(home.file("second.db")));
}

TEST(SetFile, SetsAndSettingsAreTheirOwnersAlone)
{
    TestHome home;
    // A new set, and an old one of everybody's that the start narrows.
    const QString data = AppPaths::sqlDataDir();
    {
        DbConnection fresh(data + "/new.db");
        fresh.execute("create table t(id integer)");
    }
    // Checked before the folder is narrowed below, so the mode comes from creating the set.
    EXPECT_EQ(modeOf(data + "/new.db"), 0600);
    QFile old(data + "/old.db");
    // Opening for writing creates the empty file. Its mode is then set explicitly, because the
    // mode at creation depends on the umask.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ::chmod(QFile::encodeName(old.fileName()).constData(), 0644);
    ::chmod(QFile::encodeName(data).constData(), 0755);
    QFile ini(AppPaths::file("SysSetup.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    ::chmod(QFile::encodeName(ini.fileName()).constData(), 0644);
    // Must follow the chmod calls, since it is what takes the folder from 0755 to 0700 and the
    // older files from 0644 to 0600.
    PrivateFiles::narrowProgramFolder();
    EXPECT_EQ(modeOf(data), 0700);
    // A different file from SysSetup.ini above. It is first written after the narrowing, so its
    // 0600 must come from save itself.
    IniFile settings(AppPaths::file("Sys_Setup.ini"));
    settings.WriteString("F_Bf", "SmtpPass", "secret");
    settings.save();
    EXPECT_EQ(modeOf(AppPaths::file("Sys_Setup.ini")), 0600);
    EXPECT_EQ(modeOf(data + "/old.db"), 0600);
    EXPECT_EQ(modeOf(ini.fileName()), 0600);
}
