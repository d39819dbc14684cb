// The start road with SysSetup.ini [Server] Engine=postgresql, against the
// private test server of the run.
#include "Engines.h"
#include "StartupFixture.h"

#include "core/IniFile.h"
#include "db/Schema.h"
#include "session/AccountSets.h"
#include "session/Login.h"
#include "db/LoginMarker.h"
#include "session/Rights.h"
#include "session/ServerSettings.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QString testServer() { return testServerConninfo(); }

// Takes the value of one key from a conninfo string: with "host=/tmp port=5433", key "port" gives
// "5433". The key must stand at the start or after a blank, so it can't match the tail of a longer
// key. The value ends at the next blank, and a missing key gives an empty string.
QString part(const QString& conninfo, const char* key)
{
    const QRegularExpression re(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(QLatin1String(key)));
    return re.match(conninfo).captured(1);
}

void dropAll(const ServerSettings& s)
{
    // Connects to the maintenance database because PostgreSQL can't drop the database a session is
    // connected to. A drop also fails while other sessions use that database, so the sets must be
    // closed first.
    DbConnection admin(s.maintenancePath());
    for (const char* db : {"tovu_dbsetstandard", "qutovu", "second_set"})
        admin.execute(QStringLiteral("drop database if exists %1").arg(QLatin1String(db)));
}

}  // namespace

class ServerStartTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        const QString ci = testServer();
        ASSERT_FALSE(ci.isEmpty()) << "no PostgreSQL test server: run the tests through ctest or scripts/test.sh";
        server.server = true;
        server.host = part(ci, "host");
        server.port = part(ci, "port").toInt();
        server.user = part(ci, "user");
        // Written before a test calls start(), which takes the server from the ini file.
        server.write();
        // The names are shared by the whole server, so sets left by a run that broke off would
        // make a first start look like a later one.
        dropAll(server);
    }
    void TearDown() override
    {
        StartupFixture::TearDown();
        // TearDown also runs when SetUp stopped at its assertion; then no server was filled in and
        // there is nothing to drop.
        if (server.server) dropAll(server);
    }
    ServerSettings server;
};

TEST_F(ServerStartTest, FirstStartMakesRegistryAndDemoSetOnTheServerLoginWorksAndSetsAreDatabases)
{
    {
        auto dm = start();
        EXPECT_EQ(chooser.calls, 0);
        EXPECT_TRUE(dm->ADOConnection1().isServer());
        EXPECT_TRUE(dm->ADObasicDB().isServer());
        EXPECT_TRUE(AccountSets::registryExists());
        EXPECT_TRUE(AccountSets::databaseExists("QuTovu"));
        const auto rows = AccountSets::list(dm->ADObasicDB());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].DB_Name, "演示数据库");
        EXPECT_EQ(rows[0].S_Name, "QuTovu");
        EXPECT_EQ(rows[0].DB_ZT, 1);
        EXPECT_EQ(session().DataBaseName, "QuTovu");

        LoginOperator admin;
        // Copies the operator out of the temporary list. If none is called admin, the ASSERT below
        // stops the test before the login.
        for (const auto& o : Login::loadOperators(dm->ADOConnection1()))
            if (o.name == "admin") admin = o;
        ASSERT_EQ(admin.name, "admin");
        ASSERT_TRUE(Login::login(*dm, admin, "", false).ok);
        EXPECT_EQ(session().UseName, "admin");
        LoginMarker::releaseAll(dm->ADOConnection1());
    }
    // The second start opens the same set without making anything again.
    resetSession();
    auto dm = start();
    EXPECT_EQ(AccountSets::list(dm->ADObasicDB()).size(), 1u);
    EXPECT_EQ(session().DataBaseName, "QuTovu");

    // A new set is a database of the server; deleting it drops it after the
    // same refusals. (One test body: the databases' names are the server's.)
    session().Popedom[Rights::Other] = Rights::allRights()[5];  // 账套管理
    // Nobody logs in after the second start, which is why the right was put into the session by
    // hand.
    NewAccountSetParams p;
    p.DB_Name = "第二套";
    p.S_Name = "Second_Set";
    AccountSets::create(dm->ADObasicDB(), p);
    // Created as Second_Set and found as second_set: the lookup does not depend on upper or lower
    // case.
    EXPECT_TRUE(AccountSets::databaseExists("second_set"));
    {
        // The inner block closes this connection before remove(), since an open session would make
        // the server refuse the drop.
        DbConnection set(AccountSets::databaseFile("Second_Set"), DbConnection::Mode::OpenExisting);
        EXPECT_EQ(set.scalar("select count(*) from Sys_Setup").toInt(), 1);
    }
    // The set to remove is also the one in use, named by the last argument, so the call must throw
    // and leave the database in place.
    EXPECT_THROW(AccountSets::remove(dm->ADObasicDB(), "QuTovu", "QuTovu"), DbError);
    EXPECT_TRUE(AccountSets::databaseExists("QuTovu"));
    AccountSets::remove(dm->ADObasicDB(), "Second_Set", "QuTovu");
    EXPECT_FALSE(AccountSets::databaseExists("Second_Set"));
    EXPECT_EQ(AccountSets::list(dm->ADObasicDB()).size(), 1u);
    dm.reset();

    // A server that refuses the connection brings up the password prompt,
    // which writes [Server] anew; the road then goes on with that server.
    resetSession();
    ServerSettings wrong = server;
    wrong.host = "127.0.0.1";
    wrong.port = 1;
    wrong.write();
    int prompted = 0;
    // Counts its calls and puts the working settings back, so the next attempt succeeds. The
    // lambda refers to locals of this test and is therefore cleared right after the start.
    setServerPrompt([&] {
        ++prompted;
        server.write();
    });
    dm = start();
    setServerPrompt({});
    EXPECT_EQ(prompted, 1);
    EXPECT_EQ(session().DataBaseName, "QuTovu");
    EXPECT_TRUE(dm->ADOConnection1().isServer());
}

TEST(ServerSettingsTest, ThePasswordIsTakenOutOfAPathThatIsHandedOn)
{
    ServerSettings s;
    s.server = true;
    s.host = "db host";
    // Blank, quote and backslash are the characters that need quoting or escaping in a conninfo
    // value. Cutting at the first blank or the first quote would leave a piece of the password
    // behind, and the neighbouring host with its own blank must survive whole.
    s.password = "p w'x\\y";
    const QString path = s.path("qutovu");
    EXPECT_TRUE(path.contains("password="));
    const QString out = withoutPassword(path);
    EXPECT_FALSE(out.contains("password")) << out.toStdString();
    EXPECT_FALSE(out.contains("p w")) << out.toStdString();
    EXPECT_TRUE(out.contains("host='db host'"));
    EXPECT_TRUE(out.endsWith("dbname='qutovu'"));
    // A SQLite path has no such part and must come back unchanged.
    EXPECT_EQ(withoutPassword("/x/SQLData/QuTovu.db"), "/x/SQLData/QuTovu.db");
}
