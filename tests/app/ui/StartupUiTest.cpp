/*
 * Drives the start-up window, the account set chooser, the upgrade dialog and a second process
 * against a temporary home directory. Most tests build TForm1, whose constructor does the start-up
 * work, then compare its panes, the shared session and the open database. Answers to message boxes
 * are put in msgs beforehand, and real modal dialogs are answered by whenModal, which has to be
 * armed before the call that opens the dialog because that call blocks. Tests that make a second
 * window call resetSession first, since the session outlives a window.
 */
#include "StartupUiSupport.h"

#include "session/BrandFile.h"
#include "core/Gbk.h"
#include "session/SingleInstance.h"
#include "app/ui/AccountDialogs.h"
#include "app/ui/Entry.h"
#include "app/ui/MainWindow.h"
#include "app/ui/UpdateDbDialog.h"
#include "db/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>


class StartupUiTest : public StartupFixture {};

TEST_F(StartupUiTest, MainWindowStartsOnTheDemoSetAndAsksBeforeClosing)
{
    // Passing a chooser keeps the real account dialog away; its call count, checked below, stays 0
    // because the demo set opens without asking.
    TForm1 w(&chooser);
    EXPECT_EQ(Form1(), &w);
    EXPECT_EQ(w.windowTitle(), "[岚拓]手机进销存管理系统 v6.0");
    EXPECT_FALSE(session().OEMBrand);
    EXPECT_EQ(session().ChartColors, kChartColors);
    EXPECT_EQ(w.RzStatusPane1->text(), "当前操作员：admin");
    EXPECT_EQ(w.RzStatusPane2->text(), "当前帐套：演示数据库");
    EXPECT_EQ(w.Label1->text(), "点击更换账套");
    ASSERT_EQ(w.AdvPageControl1->count(), 1);
    EXPECT_EQ(w.AdvPageControl1->tabText(0), "功能导航窗口");
    EXPECT_EQ(w.AdvPageControl1->widget(0)->objectName(), "AdvTabSheet1");
    EXPECT_EQ(chooser.calls, 0);
    EXPECT_TRUE(w.dm()->connected());

    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The answer is queued before close() because the question is asked inside it. With false the
    // close is refused: the window stays visible and no exit row reaches UseLog.
    msgs.answers = {false};
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(msgs.last(), "是否要退出该系统?");
    EXPECT_EQ(msgs.shown.back().caption, "系统提示");
    EXPECT_EQ(w.dm()->ADOConnection1().scalar("select count(*) from UseLog where Content='退出程序'").toInt(), 0);

    msgs.answers = {true};
    w.close();
    EXPECT_FALSE(w.isVisible());
    // The newest row by rowid is read, so entries logged earlier in the session do not matter.
    EXPECT_EQ(w.dm()->ADOConnection1().scalar("select Content from UseLog order by rowid desc limit 1").toString(), "退出程序");
}

TEST_F(StartupUiTest, BrandFileAndSkinShapeTheWindow)
{
    // Both files must be in place before the window is made, because the constructor reads them.
    writeFile(home.file("API_USB.DLL"), brandFile("X"));
    const QByteArray sheet = "QMainWindow { background: #eef; }";
    writeFile(home.file("Skins.skn"), sheet);
    {
        TForm1 w(&chooser);
        EXPECT_TRUE(w.windowTitle().startsWith("[X]")) << w.windowTitle().toStdString();
        EXPECT_TRUE(session().OEMBrand);
        EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8(sheet));
        // The style sheet belongs to the application and not to the window, so it would outlive
        // this block and spoil the check for an empty sheet at the end.
        qApp->setStyleSheet(QString());
    }
    // A file whose validation text does not match: the default brand.
    QByteArray bad = brandFile("X");
    // XOR with 1 flips one bit, so the byte is sure to differ whatever it held.
    bad[14000] = char(bad[14000] ^ 1);
    writeFile(home.file("API_USB.DLL"), bad);
    QFile::remove(home.file("Skins.skn"));
    // Without this, OEMBrand would still be true from the first window.
    resetSession();
    TForm1 w(&chooser);
    EXPECT_TRUE(w.windowTitle().startsWith("[岚拓]"));
    EXPECT_FALSE(session().OEMBrand);
    EXPECT_EQ(qApp->styleSheet(), QString());
}

TEST_F(StartupUiTest, BrokenSysSetupEndsTheProgramWhileTheWindowIsMade)
{
    start()->ADOConnection1().execute("drop table Sys_Setup");
    resetSession();
    // The constructor itself ends the program here, so endCode catches the exit code: 1 for a
    // failure, against 0 when the user cancels the chooser. Form1() must be null afterwards, with
    // no pointer left to the half-made window.
    EXPECT_EQ(endCode([&] { TForm1 w(&chooser); }), 1);
    EXPECT_EQ(msgs.last(), "程序在运行中出现异常，将退出系统！");
    EXPECT_EQ(Form1(), nullptr);
}

TEST_F(StartupUiTest, ChooserAtStartOpensTheChosenSetAndItsCancelEndsTheProgram)
{
    {
        auto dm = start();
        NewAccountSetParams p;
        p.DB_Name = "二号店";
        p.S_Name = "Shop2";
        AccountSets::create(dm->ADObasicDB(), p);
        // No set is marked after this, so the next start has to ask which one to open.
        dm->ADObasicDB().execute("update DBSet set DB_ZT=0");
    }
    resetSession();
    // The dialog runs its own event loop inside the TForm1 constructor. The timer armed here fires
    // in that loop, which is the only chance to press keys in it.
    whenModal("F_Account", [](QWidget* d) {
        auto* dlg = qobject_cast<TF_Account*>(d);
        ASSERT_TRUE(dlg);
        // Tag is 0 when the dialog is opened at start and 1 when it is opened from the status bar
        // of a running window.
        EXPECT_EQ(dlg->Tag, 0);
        EXPECT_EQ(dlg->windowTitle(), "选择账套");
        EXPECT_EQ(dlg->AdvStringGrid1->rowCount(), 2);
        EXPECT_EQ(dlg->AdvStringGrid1->horizontalHeaderItem(1)->text(), "数据库名称");
        EXPECT_EQ(dlg->AdvStringGrid1->currentRow(), 0);
        // Row 0 is preselected, so moving to row 1 proves that the chosen row counts and not the
        // default: the set opened below is Shop2.
        dlg->AdvStringGrid1->setCurrentCell(1, 0);
        QTest::keyClick(dlg->AdvStringGrid1, Qt::Key_Return);
    });
    {
        // Made without a chooser, the window shows the real dialog.
        TForm1 w;
        EXPECT_EQ(w.RzStatusPane2->text(), "当前帐套：二号店");
        EXPECT_EQ(w.dm()->ADOConnection1().path(), home.file("SQLData/Shop2.db"));
    }

    resetSession();
    whenModal("F_Account", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(endCode([&] { TForm1 w; }), 0);
}

TEST_F(StartupUiTest, EmptyRegistryChooserRefusesOk)
{
    start()->ADObasicDB().execute("delete from DBSet");
    resetSession();
    // Both refusals leave the dialog open, so the callback has to close it with Button4 at the
    // end; otherwise the constructor would never return.
    whenModal("F_Account", [this](QWidget* d) {
        auto* dlg = qobject_cast<TF_Account*>(d);
        ASSERT_TRUE(dlg);
        dlg->Button1->click();
        EXPECT_EQ(msgs.last(), "没有可供选择的账套！");
        EXPECT_TRUE(dlg->isVisible());
        dlg->Button3->click();
        EXPECT_EQ(msgs.last(), "没有账套可以删除！");
        dlg->Button4->click();
    });
    // Closing the chooser without a set ends the program with code 0, as Escape does.
    EXPECT_EQ(endCode([&] { TForm1 w; }), 0);
}

TEST_F(StartupUiTest, StatusBarSwitchReconnectsAndNeverDeletesTheSetInUse)
{
    TForm1 w;
    NewAccountSetParams p;
    p.DB_Name = "分店";
    p.S_Name = "Branch";
    AccountSets::create(w.dm()->ADObasicDB(), p);

    // Cancel: the same set again, the pane unchanged.
    whenModal("F_Account", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    // The click returns only after the dialog has closed, so the pane can be checked on the next
    // line.
    QTest::mouseClick(w.Label1, Qt::LeftButton);
    EXPECT_EQ(w.RzStatusPane2->text(), "当前帐套：演示数据库");
    EXPECT_EQ(w.dm()->ADOConnection1().path(), home.file("SQLData/QuTovu.db"));

    whenModal("F_Account", [this](QWidget* d) {
        auto* dlg = qobject_cast<TF_Account*>(d);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->Tag, 1);
        dlg->AdvStringGrid1->setCurrentCell(0, 0);
        // Row 0 is the set the window is connected to. The delete is refused and both rows stay,
        // so row 1 can still be chosen afterwards.
        dlg->Button3->click();  // the set in use
        EXPECT_EQ(msgs.last(), AccountSets::inUseText());
        EXPECT_EQ(dlg->AdvStringGrid1->rowCount(), 2);
        dlg->AdvStringGrid1->setCurrentCell(1, 0);
        // F5 accepts the current row, like Return on the grid.
        QTest::keyClick(dlg, Qt::Key_F5);
    });
    QTest::mouseClick(w.Label1, Qt::LeftButton);
    EXPECT_EQ(w.RzStatusPane2->text(), "当前帐套：分店");
    EXPECT_EQ(session().DataBaseName, "Branch");
    EXPECT_EQ(w.dm()->ADOConnection1().path(), home.file("SQLData/Branch.db"));
    // Switching away must leave the former set's file on disk, as must the refused delete.
    EXPECT_TRUE(QFileInfo::exists(home.file("SQLData/QuTovu.db")));
}

TEST_F(StartupUiTest, UpgradeDialogRunsTheStepsAndSaysSo)
{
    // A set as it stood before the first step.
    DbConnection db(home.file("old.db"));
    Schema::createBaseSchema(db);
    TF_SET_UpdateDB dlg(db);
    EXPECT_EQ(dlg.windowTitle(), "升级数据库");
    EXPECT_TRUE(dlg.Label1->text().startsWith("提示：在程序的使用当中如果遇到缺少某个字段，"));
    dlg.Button1->click();
    EXPECT_EQ(msgs.last(), "升级数据库完成！");
    // The count is 1 only if the upgrade added the column SMS_TX, so this checks the schema itself
    // and not just the closing message.
    EXPECT_EQ(db.scalar("select count(*) from pragma_table_info('Sys_Setup') where name='SMS_TX'").toInt(), 1);
    // A null override cursor means that any wait cursor set during the steps has been taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The child half of the second-instance test: the program's entry in a
// process of its own, with the messages on standard error.
TEST(StartupChild, RunsTheEntry)
{
    // In an ordinary run this test must be skipped, as it ends the whole process and the remaining
    // tests would never run.
    if (qEnvironmentVariableIsEmpty("QUTOVU_CHILD_ENTRY")) GTEST_SKIP() << "only as the child of SecondInstance";
    ConsoleMessageService console;
    setMessageService(&console);
    const int rc = ProgramEntry();
    std::fflush(nullptr);
    // _Exit runs no destructors and flushes no streams, hence the fflush before it. A result of 0
    // becomes 42 because a skipped test or an empty filter also ends with 0; only 42 proves that
    // the entry ran and returned 0.
    std::_Exit(rc == 0 ? 42 : rc);
}

TEST_F(StartupUiTest, SecondInstanceSaysSoAndEndsLeavingTheFirstAlone)
{
    // The lock is taken before the child starts, so the child is certain to be the second
    // instance.
    SingleInstance lock;
    ASSERT_TRUE(lock.tryLock());
    TForm1 w(&chooser);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the same home as this process, so both work on the same data.
    env.insert("QUTOVU_HOME", home.path());
    env.insert("QUTOVU_CHILD_ENTRY", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    // The child is this same test program, narrowed by the filter to the one test that runs the
    // entry.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StartupChild.RunsTheEntry"});
    ASSERT_TRUE(child.waitForStarted(10000));
    if (!child.waitForFinished(30000)) {
        child.kill();
        // Waits for the killed process to be gone before FAIL leaves the test and destroys the
        // QProcess.
        child.waitForFinished();
        FAIL() << "the second instance did not end";
    }
    EXPECT_EQ(child.exitCode(), 42);
    EXPECT_TRUE(QString::fromUtf8(child.readAllStandardError()).contains("[提示信息] 程序已经运行！"));

    // The second instance must not have disturbed the first: the lock is still held, the
    // connection is open, and there is still one account set and one Sys_Setup row.
    EXPECT_TRUE(lock.locked());
    EXPECT_TRUE(w.dm()->connected());
    EXPECT_EQ(AccountSets::list(w.dm()->ADObasicDB()).size(), 1u);
    EXPECT_EQ(w.dm()->ADOConnection1().scalar("select count(*) from Sys_Setup").toInt(), 1);
}
