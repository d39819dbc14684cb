// The engine-start dialog and the reconnect dialog offscreen.
#include "LocalPgData.h"
#include "StartupUiSupport.h"

#include "app/ui/DataServerDialog.h"
#include "app/ui/LinkDataDialog.h"
#include "app/ui/MainWindow.h"
#include "session/AccountSets.h"
#include "session/LocalServer.h"
#include "session/ServerSettings.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>


class ServerDialogsUiTest : public StartupFixture {};

TEST_F(ServerDialogsUiTest, TheEngineStartDialogStartsTheProgramsServerAndClosesOnceItAnswers)
{
    LocalPgData pg(home.path());
    ASSERT_TRUE(pg.error().isEmpty()) << pg.error().toStdString();
    LocalServer server(pg.settings);
    ASSERT_TRUE(server.startable());
    ASSERT_FALSE(server.answers());

    TF_DataServer dlg(server);
    EXPECT_EQ(dlg.windowTitle(), "正在启动数据服务....");
    EXPECT_EQ(dlg.Label1->text(), "正在启动数据服务，请稍等....");
    EXPECT_EQ(dlg.ProgressBar1->value(), 20);
    EXPECT_EQ(dlg.Button1->text(), "退出");
    EXPECT_EQ(dlg.Timer1->interval(), 3500);
    dlg.Timer1->setInterval(100);
    dlg.show();
    EXPECT_TRUE(saveScreenshot(&dlg, "F_DataServer.png"));
    QElapsedTimer clock;
    clock.start();
    while (dlg.result() != QDialog::Accepted && clock.elapsed() < 60000) QTest::qWait(50);
    ASSERT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_GT(dlg.ProgressBar1->value(), 20);
    EXPECT_TRUE(server.startedHere());
    EXPECT_TRUE(server.answers());
    pg.stop();
}

TEST_F(ServerDialogsUiTest, QuittingTheEngineStartDialogEndsTheProgramAndStartsNothing)
{
    // A server of this machine that is not the program's (no PGData/).
    ServerSettings s;
    s.server = true;
    s.host = "127.0.0.1";
    s.port = 1;
    LocalServer server(s);
    for (int way = 0; way < 2; ++way) {
        TF_DataServer dlg(server);
        dlg.show();
        EXPECT_EQ(endCode([&] {
                      if (way == 0) QTest::mouseClick(dlg.Button1, Qt::LeftButton);
                      else QTest::keyClick(&dlg, Qt::Key_Escape);
                  }),
                  0);
    }
    EXPECT_FALSE(server.startedHere());
}

// The whole road on the server engine: the program's own server is down,
// the engine-start dialog starts it, the first start makes the registry and
// the demonstration set on it, the operator logs in and the main window
// works on that set.
TEST_F(ServerDialogsUiTest, TheMainWindowStartsOnTheProgramsServerThroughTheEngineStartDialog)
{
    LocalPgData pg(home.path());
    ASSERT_TRUE(pg.error().isEmpty()) << pg.error().toStdString();
    pg.settings.write();
    bool dialogShown = false;
    whenModal("F_DataServer", [&](QWidget* w) {
        dialogShown = true;
        auto* dlg = qobject_cast<TF_DataServer*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->Timer1->start(100);  // no need to wait 3.5 s for the first tick
    });
    {
        TForm1 w(&chooser);
        EXPECT_TRUE(dialogShown);
        ASSERT_TRUE(w.dm()->connected());
        DbConnection& set = w.dm()->ADOConnection1();
        EXPECT_TRUE(set.isServer());
        EXPECT_TRUE(AccountSets::databaseExists("QuTovu"));
        EXPECT_EQ(chooser.calls, 0);
        EXPECT_EQ(w.RzStatusPane1->text(), "当前操作员：admin");
        EXPECT_EQ(w.RzStatusPane2->text(), "当前帐套：演示数据库");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(saveScreenshot(&w, "F_Main_server.png"));
        msgs.answers = {true};
        w.close();
        EXPECT_EQ(set.scalar("select Content from UseLog order by rowid desc limit 1").toString(), "退出程序");
    }
    pg.stop();
}

class LinkDataUiTest : public StartupFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(LinkDataUiTest, ConnectOpensTheSetAnewAndSaysSoTheDialogStaysOpen)
{
    const bool onServer = GetParam();
    // A server of the test's own: the set's names are the program's, and
    // the test ends the sessions of its set.
    std::unique_ptr<LocalPgData> pg;
    ServerSettings server;
    if (onServer) {
        pg = std::make_unique<LocalPgData>(home.path());
        ASSERT_TRUE(pg->error().isEmpty()) << pg->error().toStdString();
        server = pg->settings;
        server.write();
        ASSERT_TRUE(pg->startAndWait());
    }
    {
        auto dm = start();
        DbConnection& c = dm->ADOConnection1();
        TF_LinkData dlg(*dm);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "连接数据库");
        EXPECT_EQ(dlg.Button1->text(), "连接");
        EXPECT_EQ(dlg.Button2->text(), "退出");
        EXPECT_TRUE(saveScreenshot(&dlg, onServer ? "F_LinkData_server.png" : "F_LinkData.png"));

        if (onServer) {
            // The network failed: the server ended the program's session.
            DbConnection admin(server.maintenancePath());
            admin.execute("select pg_terminate_backend(pid) from pg_stat_activity where datname = 'qutovu'");
            EXPECT_THROW(c.scalar("select count(*) from Sys_Setup"), DbError);
        }
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].text, "连接数据库成功！");
        EXPECT_EQ(msgs.shown[0].caption, "系统信息");
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(&dm->ADOConnection1(), &c);  // screens keep their connection
        EXPECT_EQ(c.scalar("select count(*) from Sys_Setup").toInt(), 1);

        if (!onServer) {
            // The set's file cannot be opened: the failure is said and the
            // connection in use stays.
            const QString file = AccountSets::databaseFile("QuTovu");
            ASSERT_TRUE(QFile::rename(file, file + ".away"));
            QTest::mouseClick(dlg.Button1, Qt::LeftButton);
            ASSERT_EQ(msgs.shown.size(), 2u);
            EXPECT_TRUE(msgs.shown[1].text.startsWith("连接数据库失败：")) << msgs.shown[1].text.toStdString();
            EXPECT_EQ(msgs.shown[1].caption, "系统信息");
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(c.scalar("select count(*) from Sys_Setup").toInt(), 1);
            ASSERT_TRUE(QFile::rename(file + ".away", file));
        }
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(msgs.shown.size(), onServer ? 1u : 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LinkDataUiTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "PostgreSQL" : "SQLite"); });
