// The program's own server of this machine: when it may be started, the
// command that starts it, and the start road starting it from PGData/.
#include "LocalPgData.h"
#include "StartupFixture.h"

#include "session/AccountSets.h"
#include "session/LocalServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

// Starting needs two things: a host setting that means this machine, and a PGData folder that
// really holds a server's data. The table covers the first by its text, and the steps after it
// build up the second.
TEST(LocalServerTest, OnlyAServerOfThisMachineWithTheProgramsDataFolderIsStarted)
{
    TestHome home;
    const struct {
        const char* host;
        bool local;
    } cases[] = {{"", true},           {"(local)", true},   {"localhost", true}, {"LOCALHOST", true},
                 {"127.0.0.1", true},  {"::1", true},       {"/run/pg", true},   {"192.168.1.20", false},
                 {"shop-server", false}, {"127.0.0.2", false}};
    for (const auto& c : cases) {
        ServerSettings s;
        s.server = true;
        s.host = QString::fromLatin1(c.host);
        EXPECT_EQ(LocalServer::isThisMachine(s), c.local) << c.host;
    }
    ServerSettings here;
    here.server = true;
    EXPECT_FALSE(LocalServer(here).startable());  // no PGData/
    QDir().mkpath(home.file("PGData"));
    EXPECT_FALSE(LocalServer(here).startable());  // not a data folder
    // The PG_VERSION file is what turns the plain folder into a data folder in the eyes of
    // startable().
    QFile version(home.file("PGData/PG_VERSION"));
    ASSERT_TRUE(version.open(QIODevice::WriteOnly));
    version.write("15\n");
    version.close();
    EXPECT_TRUE(LocalServer(here).startable());
    // The copy shares the data folder that was just accepted, so the refusal can only come from
    // the host.
    ServerSettings remote = here;
    remote.host = "192.168.1.20";
    EXPECT_FALSE(LocalServer(remote).startable());
    // A folder that could be started is not yet a server that runs.
    EXPECT_FALSE(LocalServer(here).running());
}

TEST(LocalServerTest, TheStartCommandIsAnArgumentListWithThePortOnly)
{
    TestHome home;
    ServerSettings s;
    s.server = true;
    s.host = "localhost";
    s.port = 5544;
    // The quote and the shell characters make a password that would do damage in a command line.
    // The word "secret" is then searched for in the joined arguments, where it must not appear.
    s.password = "secret'; rm -rf /";
    const LocalServer::Command c = LocalServer(s).startCommand();
    ASSERT_FALSE(LocalServer::pgCtl().isEmpty()) << "pg_ctl not installed";
    const QStringList& a = c.arguments;
    const int d = int(a.indexOf("-D"));
    ASSERT_GE(d, 0);
    EXPECT_EQ(a.at(d + 1), home.file("PGData"));
    const int o = int(a.indexOf("-o"));
    ASSERT_GE(o, 0);
    // The server's own option travels as one argument behind -o, so the port keeps its blank
    // without any quoting.
    EXPECT_EQ(a.at(o + 1), "-p 5544");
    EXPECT_TRUE(a.contains("start"));
    EXPECT_FALSE(a.join(' ').contains("secret"));
    // Either program is accepted because PostgreSQL's pg_ctl refuses to run as root, in which case
    // another user has to be taken on first.
    EXPECT_TRUE(c.program.endsWith("pg_ctl") || c.program.endsWith("runuser")) << c.program.toStdString();
}

class LocalServerStartTest : public StartupFixture {};

TEST_F(LocalServerStartTest, TheRoadStartsTheProgramsServerMakesTheSetsOnItAndNeverStartsItTwice)
{
    LocalPgData pg(home.path());
    ASSERT_TRUE(pg.error().isEmpty()) << pg.error().toStdString();
    // The settings must be written before start(), which takes the server and its port from there.
    pg.settings.write();
    int starts = 0, prompts = 0;
    bool startedHere = false;
    // Takes the place of the engine-start dialog and counts how often the start road asks for it.
    setServerStart([&](LocalServer& local) {
        ++starts;
        EXPECT_FALSE(local.running());
        QElapsedTimer clock;
        clock.start();
        // What the engine-start dialog does on each tick.
        while (!local.answers() && clock.elapsed() < 60000) {
            // A server can be running and still not answer, so start() is called only when nothing
            // runs, and the loop keeps polling for up to 60 seconds.
            if (!local.running()) {
                ASSERT_TRUE(local.start());
            }
            QThread::msleep(100);
        }
        startedHere = local.startedHere();
    });
    setServerPrompt([&] { ++prompts; });
    {
        auto dm = start();
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(prompts, 0);
        EXPECT_TRUE(startedHere);
        EXPECT_TRUE(dm->ADOConnection1().isServer());
        EXPECT_TRUE(AccountSets::databaseExists("QuTovu"));
        EXPECT_EQ(session().DataBaseName, "QuTovu");
    }
    // Running already: nothing is started again, and the road does not ask.
    LocalServer again(pg.settings);
    EXPECT_TRUE(again.running());
    // start() reports success for a server that already runs, while startedHere() stays false
    // because this object did not launch it.
    EXPECT_TRUE(again.start());
    EXPECT_FALSE(again.startedHere());
    resetSession();
    auto dm = start();
    EXPECT_EQ(starts, 1);
    // The data module lets go of its connections before the server is stopped. The two callbacks
    // are cleared as well, since they refer to local variables of this test.
    dm.reset();
    setServerStart({});
    setServerPrompt({});
    pg.stop();
    EXPECT_FALSE(again.running());
}
