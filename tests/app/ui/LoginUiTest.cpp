/*
 * Tests how operators log in, what their rights allow, and how they are maintained, from the start
 * of the program to the switch into another account set. Constructing TForm1 runs the login, so
 * the handler for the dialog has to be armed before the window is built. A RealLoginDialog object
 * brings up the dialog itself for its scope. The session is shared state: tests set its rights
 * directly and reset it before a second start. Outcomes are read from the status panes, the
 * recorded messages and the database.
 */
#include "StartupUiSupport.h"

#include "StoredPasswordLogins.h"

#include "core/IniFile.h"
#include "session/Login.h"
#include "devices/SmsGateway.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "kit/ui/DataGrid.h"
#include "app/ui/LoginDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/OftenFrame.h"
#include "app/ui/OperatorScreens.h"
#include "app/ui/PasswordLog.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ScreenRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

class LoginUiTest : public StartupFixture {
protected:
    // Saves a new operator and returns its id. It also leaves the 操作员设置 group fully granted in the
    // session for the rest of the test.
    QString addOperator(TDM& dm, const char* name, const char* pw)
    {
        session().Popedom[Rights::Setup] = Rights::allRights()[0];  // 操作员设置
        Operators::OperatorEdit e;
        e.name = name;
        e.password = e.confirm = pw;
        return Operators::save(dm.ADOConnection1(), *dm.rmoHelper(), e);
    }
};

// Runs the real login dialog for one test.
struct RealLoginDialog {
    // With an empty runner the dialog is shown. The destructor puts the stored password logins
    // back, also when a failed assertion leaves the test early.
    RealLoginDialog() { setLoginRunner({}); }
    ~RealLoginDialog()
    {
        useStoredPasswordLogins();
    }
};

}  // namespace

TEST_F(LoginUiTest, LoginDialogRefusesAWrongPasswordThenLetsAdminIn)
{
    RealLoginDialog real;
    bool sawWrong = false;
    whenModal("F_Login", [&](QWidget* w) {
        auto* dlg = static_cast<TF_Login*>(w);
        EXPECT_EQ(dlg->windowTitle(), "用户登录");
        EXPECT_EQ(dlg->AdvComboBox1->currentText(), "admin");
        typeText(dlg->AdvEdit1, "wrong");
        dlg->Button1Click();
        // Kept in a variable and checked after the window is built, which shows that the handler
        // ran at all.
        sawWrong = msgs.last() == "您输入的用户密码不正确，请重新输入！";
        EXPECT_TRUE(dlg->isVisible());
        // The stored password of admin is empty, so clearing the box makes the entry right.
        dlg->AdvEdit1->clear();
        QTest::keyClick(dlg->AdvEdit1, Qt::Key_Return);  // Enter in the password box logs in
    });
    TForm1 w(&chooser);
    EXPECT_TRUE(sawWrong);
    EXPECT_EQ(w.RzStatusPane1->text(), "当前操作员：admin");
    EXPECT_EQ(w.RzStatusPane2->text(), "当前帐套：演示数据库");
    // Exactly one line: the refused attempt is not logged as a login.
    EXPECT_EQ(w.dm()->ADOConnection1().scalar("select count(*) from UseLog where Content='登录程序'").toInt(), 1);
}

TEST_F(LoginUiTest, CancelAtStartEndsTheProgram)
{
    RealLoginDialog real;
    whenModal("F_Login", [](QWidget* w) { static_cast<TF_Login*>(w)->Button2Click(); });
    // The cancel happens while the window is still being constructed; the program is to end with
    // code 0.
    EXPECT_EQ(endCode([&] { TForm1 w(&chooser); }), 0);
}

TEST_F(LoginUiTest, GateDeniesZeroShortAndNullRightsWithThePrompt)
{
    SessionState& s = session();
    struct Case { QString setup; int pos; bool allowed; };
    // Positions count from 1. In "0111" position 1 is a 0, "1" has no position 2, and a null
    // string has no position at all: each is a denial. In "1011" position 3 is a 1 and passes.
    const Case cases[] = {{"0111", 1, false}, {"1", 2, false}, {QString(), 1, false}, {"1011", 3, true}};
    for (const auto& c : cases) {
        s.Popedom[1] = c.setup;
        bool prompted = false;
        // Armed for denials alone, as an allowed call raises no prompt that would use the handler
        // up.
        if (!c.allowed) {
            whenModal("F_Popedom", [&](QWidget* w) {
                prompted = w->findChild<QLabel*>("Label1")->text() == "您没有权限操作该功能！";
                static_cast<QDialog*>(w)->accept();
            });
        }
        EXPECT_EQ(CheckPopedom(Rights::Setup, c.pos), c.allowed) << c.setup.toStdString() << " " << c.pos;
        EXPECT_EQ(prompted, !c.allowed);
    }
}

TEST_F(LoginUiTest, RightsEditorKeepsEveryPositionAndPadsToTheGroup)
{
    auto dm = start();
    const QString id = addOperator(*dm, "张三", "");
    DbConnection& db = dm->ADOConnection1();
    // Four characters for a group of 21 positions: a short string as the editor may meet it, which
    // it has to fill up on saving.
    db.execute("update Users set U_Qt=1, U_Setup='0101' where id=:v0", {id});
    {
        TF_Set_Use_qx ed(*dm, id);
        EXPECT_EQ(ed.windowTitle(), "[张三]的权限");
        EXPECT_EQ(ed.PageControl1->count(), 2);  // back office and front end; no mobile tab
        QTreeWidgetItem* setup = ed.TreeBack->topLevelItem(0);
        EXPECT_EQ(setup->child(1)->checkState(0), Qt::Checked);
        EXPECT_EQ(setup->checkState(0), Qt::PartiallyChecked);
        setup->child(20)->setCheckState(0, Qt::Checked);  // 付款方式设置
        ed.TreeBack->topLevelItem(2)->setCheckState(0, Qt::Checked);  // all of 商品销售
        ed.save();
    }
    const QString stored = db.scalar("select U_Setup from Users where id=:v0", {id}).toString();
    // The old 0101, sixteen zeros of padding and the newly ticked position 21. Child 20 of the
    // tree is position 21, because children count from 0.
    EXPECT_EQ(stored, "010100000000000000001");
    EXPECT_EQ(db.scalar("select U_Sale from Users where id=:v0", {id}).toString(), QString(35, '1'));
    // A group that was not touched is still written out in full, with zeros.
    EXPECT_EQ(db.scalar("select U_Kc from Users where id=:v0", {id}).toString(), QString(17, '0'));
    EXPECT_EQ(db.scalar("select length(U_POS) from Users where id=:v0", {id}).toInt(), 9);
    {
        TF_Set_Use_qx again(*dm, id);
        // Loading and saving without a change must give back the same string.
        again.save();  // unchanged
    }
    EXPECT_EQ(db.scalar("select U_Setup from Users where id=:v0", {id}).toString(), stored);
    EXPECT_FALSE(OpenRightsEditor(*dm, "01"));
    EXPECT_EQ(msgs.last(), "admin为系统管理员，已有所有权限，不能授权了！");
}

TEST_F(LoginUiTest, OperatorListAddsAndRefusesToDeleteAdmin)
{
    auto dm = start();
    session().Popedom[Rights::Setup] = Rights::allRights()[0];
    TF_Set_Use list(*dm);
    whenModal("F_Set_UseAdd", [&](QWidget* w) {
        auto* d = static_cast<TF_Set_UseAdd*>(w);
        EXPECT_EQ(d->windowTitle(), "添加操作员");
        EXPECT_TRUE(d->CheckBox1->isChecked());
        typeText(d->Edit1, "李四");
        d->save();
    });
    list.addClick();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 2);
    // After adding, the cursor stands on the new operator, whose id 02 follows admin's 01.
    EXPECT_EQ(list.DBGridEh1->currentValue("U_Name").toString(), "李四");
    EXPECT_EQ(list.DBGridEh1->currentValue("id").toString(), "02");
    list.DBGridEh1->setCurrent(0);
    list.deleteClick();
    EXPECT_EQ(msgs.last(), "admin为系统管理员不能删除！");
    EXPECT_EQ(list.DBGridEh1->rowCount(), 2);
}

TEST_F(LoginUiTest, PasswordChangeAndLogViewerWithItsDeleteRight)
{
    auto dm = start();
    SessionState& s = session();
    s.UseName = "admin";
    {
        TF_ChangePassword pw(*dm);
        EXPECT_EQ(pw.Edit1->text(), "admin");
        typeText(pw.Edit2, "x");
        typeText(pw.Edit3, "new");
        typeText(pw.Edit4, "new");
        pw.save();
        EXPECT_EQ(msgs.last(), "旧密码不正确，请重新输入！");
        // The old password of admin is empty. The new one and its repetition are still in their
        // boxes, so the second save goes through.
        pw.Edit2->clear();
        pw.save();
        EXPECT_EQ(msgs.last(), "密码修改完成！");
    }
    EXPECT_EQ(dm->ADOConnection1().scalar("select U_Pass from Users where id='01'").toString(), "new");

    dm->WriteUseLog("登录程序");
    dm->WriteUseLog("退出程序");
    TF_Log log(*dm);
    EXPECT_EQ(log.DBGridEh1->rowCount(), 2);
    EXPECT_EQ(log.DBGridEh1->footerText(0), "记录数：");
    EXPECT_EQ(log.DBGridEh1->footerText(1), "2");
    log.DateTimePicker1->setDate(QDate::currentDate().addDays(1));
    log.query();
    EXPECT_EQ(log.DBGridEh1->rowCount(), 0);  // a period that ends before it starts
    log.DateTimePicker1->setDate(QDate::currentDate());

    // Sixteen ones and a zero deny position 17, the right to delete the log.
    s.Popedom[1] = QString(16, '1') + "0";  // no 删除日志
    whenModal("F_Popedom", [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    log.clearLog();
    EXPECT_EQ(dm->ADOConnection1().scalar("select count(*) from UseLog").toInt(), 2);
    s.Popedom[1] = QString(21, '1');
    msgs.answers = {true};
    log.clearLog();
    // Clearing logs itself after the deletion, so one line remains.
    EXPECT_EQ(log.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(log.DBGridEh1->model()->value(0, QStringLiteral("Content")).toString(), "清除所有日志");
}

TEST_F(LoginUiTest, MainWindowCommandsOpenTheOperatorScreens)
{
    TForm1 w(&chooser);
    for (const char* cmd : {"Setup.AdvShapeButton7", "menu.ChangePassword", "menu.Log"}) {
        QString opened;
        auto* timer = new QTimer(&w);
        // The three commands open dialogs with different names, so the timer polls for whichever
        // modal window is active, notes its name and rejects it to let run() return.
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                opened = m->objectName();
                timer->stop();
                static_cast<QDialog*>(m)->reject();
            }
        });
        timer->start(10);
        screens().run(QString::fromLatin1(cmd));
        // Must be stopped even if no dialog came up: the callback refers to opened, which goes out
        // of scope at the end of this round.
        timer->stop();
        EXPECT_FALSE(opened.isEmpty()) << cmd;
        EXPECT_NE(msgs.last(), "该功能尚未提供") << cmd;
    }
}

TEST_F(LoginUiTest, SmsLoginThreadWritesItsStatusToTheThirdPane)
{
    {
        auto dm = start();
        dm->ADOConnection1().execute("update SMS_SYS set SMS_Name='shop', SMS_Pass='pw', Auto_dl=1");
    }
    resetSession();
    auto gw = std::make_shared<LocalSmsGateway>();
    // The balance is kept in tenths of a message: 870 appears in the pane as 87.
    gw->createAccount("shop", "pw", 870);
    setSmsGateway(gw);
    IniFile::sys_Setup().WriteString("SMS", "Net", "127.0.0.1:9");
    RealLoginDialog real;
    whenModal("F_Login", [](QWidget* w) { static_cast<TF_Login*>(w)->Button1Click(); });
    {
        TForm1 w(&chooser);
        // The status is written by a background thread, so the test waits up to five seconds
        // instead of reading the pane at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.RzStatusPane3->text() == "短信用户登录成功;剩余条数:87条"; }, 5000))
            << w.RzStatusPane3->text().toStdString();
    }

    // A wrong gateway password gives the gateway's own text.
    gw->createAccount("shop", "other", 870);
    resetSession();
    // Armed anew, since the second window asks for a login again.
    whenModal("F_Login", [](QWidget* w) { static_cast<TF_Login*>(w)->Button1Click(); });
    {
        TForm1 again(&chooser);
        EXPECT_TRUE(QTest::qWaitFor([&] { return again.RzStatusPane3->text() == "短信用户登录失败:密码错误！"; }, 5000))
            << again.RzStatusPane3->text().toStdString();
    }
    // The gateway is a global setting and would otherwise stay in place for the tests that follow.
    setSmsGateway(nullptr);
}

TEST_F(LoginUiTest, SwitchEntersAnotherSetOnlyThroughALoginInIt)
{
    TForm1 w(&chooser);
    NewAccountSetParams p;
    p.DB_Name = "分店";
    p.S_Name = "Branch";
    AccountSets::create(w.dm()->ADObasicDB(), p);
    {
        // The connection is closed at the end of the block, before the window opens the same file.
        DbConnection b(home.file("SQLData/Branch.db"), DbConnection::Mode::OpenExisting);
        b.execute("update Company set C_Name='分店公司'");
        // An operator known to the new set alone, so the list in the dialog tells which database
        // it was read from.
        b.execute("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt) values('02','王五','b1',1,1)");
    }
    w.dm()->ADOConnection1().execute("update Company set C_Name='总店公司'");
    w.dm()->LoadSettings();
    // Picks the second set if there is one; -1 stands for no choice.
    chooser.pick = [](const std::vector<AccountSetRow>& rows) { return rows.size() > 1 ? 1 : -1; };
    // A QPointer turns null when the frame is destroyed, which is how the end of the test sees
    // that the old frame has gone.
    QPointer<TF_Often> often = w.F_Often1.get();
    RealLoginDialog real;

    // Given up with Esc: the program goes on in the set in use, with its
    // operator and its company.
    QStringList listed;
    whenModal("F_Login", [&](QWidget* d) {
        auto* dlg = static_cast<TF_Login*>(d);
        for (int i = 0; i < dlg->AdvComboBox1->count(); ++i) listed << dlg->AdvComboBox1->itemText(i);
        QTest::keyClick(dlg, Qt::Key_Escape);
        // Giving up here must not ask for the end of the program, as the cancel at the start does.
        EXPECT_FALSE(dlg->endRequested());
    });
    // The click returns when the chooser and the login dialog are done, so the checks can follow
    // directly.
    QTest::mouseClick(w.Label1, Qt::LeftButton);
    EXPECT_EQ(listed, QStringList({"admin", "王五"}));  // the chosen set's operators
    EXPECT_EQ(w.RzStatusPane1->text(), "当前操作员：admin");
    EXPECT_EQ(w.RzStatusPane2->text(), "当前帐套：演示数据库");
    EXPECT_EQ(w.dm()->ADOConnection1().path(), home.file("SQLData/QuTovu.db"));
    EXPECT_EQ(session().CompanyInfo.C_Name, "总店公司");
    // The same frame object: a switch that was given up must not rebuild anything.
    EXPECT_EQ(w.F_Often1, often.data());

    // A wrong password keeps the dialog open; the right one switches.
    bool sawWrong = false;
    whenModal("F_Login", [&](QWidget* d) {
        auto* dlg = static_cast<TF_Login*>(d);
        dlg->AdvComboBox1->setCurrentIndex(dlg->AdvComboBox1->findText("王五"));
        typeText(dlg->AdvEdit1, "bad");
        dlg->Button1Click();
        // Checked before the second try, because a successful login closes the dialog.
        sawWrong = msgs.last() == "您输入的用户密码不正确，请重新输入！" && dlg->isVisible();
        typeText(dlg->AdvEdit1, "b1");
        QTest::keyClick(dlg->AdvEdit1, Qt::Key_Return);
    });
    QTest::mouseClick(w.Label1, Qt::LeftButton);
    EXPECT_TRUE(sawWrong);
    EXPECT_EQ(w.RzStatusPane1->text(), "当前操作员：王五");
    EXPECT_EQ(w.RzStatusPane2->text(), "当前帐套：分店");
    EXPECT_EQ(w.dm()->ADOConnection1().path(), home.file("SQLData/Branch.db"));
    EXPECT_EQ(session().CompanyInfo.C_Name, "分店公司");
    // The shortcut frame now works on the chosen set's connection.
    ASSERT_NE(w.F_Often1, nullptr);
    EXPECT_NE(w.F_Often1, often.data());
    // The old frame is deleted through a deferred event, which has to be delivered by hand before
    // its pointer can be seen to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(often.isNull());
    w.F_Often1->LoadOftenButtons();
    w.AdvOften->click();
    EXPECT_EQ(w.currentHub(), w.F_Often1);
}
