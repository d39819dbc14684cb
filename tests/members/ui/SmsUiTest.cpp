// The SMS centre, the reminders and the member statistics screens driven
// through their controls against the local gateway, with screenshots.

#include "StartupUiSupport.h"

#include "core/IniFile.h"
#include "core/SecretStore.h"
#include "devices/SmsGateway.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ReportFrame.h"
#include "members/ui/RemindScreens.h"
#include "members/ui/SmsScreens.h"
#include "session/Login.h"
#include "session/Rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

// Amounts are written as text and parsed, so an expected 1899.05 is compared as Money and never
// passes through a floating-point literal.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// A failed save is reported through EXPECT, so the test goes on to its remaining checks.
void shot(QWidget* w, const char* name) { EXPECT_TRUE(saveScreenshot(w, QString::fromLatin1(name))); }

}  // namespace

// Each test starts with the same members, customers, documents and sales, an operator with rights,
// a local gateway and a fixed "today". Row counts and dates in the tests are worked out from these
// rows, so a changed or added row in SetUp shifts expectations in several tests at once.
class SmsUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // The session's right slots are filled from 1: entry 0 of the list goes to Popedom[1] and
        // entry 6 to Popedom[7]. Slot 0 is left as it was.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        // The fixture keeps its own pointer beside the one handed to setSmsGateway, so a test can
        // log in on the gateway directly instead of through the settings page.
        gateway = std::make_shared<LocalSmsGateway>(home.file("gw"));
        // The balance of 1000 appears on the page as 100条 after login, a tenth of the figure given
        // here.
        gateway->createAccount("shop", "s3cret", 1000);
        setSmsGateway(gateway);
        // The hook captures this fixture, so it must be taken out again in TearDown before the
        // object goes away.
        setSmsStatusHook([this](const QString& t) { status = t; });
        // The due dates, birthdays and membership ends below are placed around this day; with the
        // real date the lists would change from one run to the next.
        setRemindToday([] { return QDate(2024, 5, 10); });
        DbConnection& d = db();
        // These tables are emptied first so that the row counts in the tests depend on nothing but
        // the rows inserted here.
        for (const char* t : {"Member", "Member_Type", "CustomerBasic", "PJ_CK", "StockChange", "SMS_Record"})
            d.execute(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        d.execute("insert into Member_Type(M_T_Name,Dzl,M_T_Jf) values('金卡',10000,0),('银卡',10000,0)");
        // The rows are picked for their edges: a phone with +86, a member with neither phone nor
        // last purchase, and ends on day 0, 10, 29 and 30 counted from 2024-05-10.
        struct M {
            const char *id, *name, *type, *tel, *birthday, *end, *last, *money;
        } ms[] = {
            {"M0001", "张伟", "金卡", "13800000001", "05-10", "2024-05-10", "2024-05-10 10:00:00", "120"},
            {"M0002", "李娜", "银卡", "+8613800000002", "05-12", "2024-06-08", "2024-01-02", "0"},
            {"M0003", "王芳", "金卡", "", "05-11", "2024-05-20", "", "35.5"},
            {"M0004", "刘洋", "银卡", "13900000004", "12-01", "2024-06-09", "2023-12-30", "800"},
        };
        // An empty last-purchase text is stored as a null Value, not as an empty string; this is
        // the member who never bought. Consumption and points are the same for all four.
        for (const M& x : ms)
            d.execute("insert into Member(M_ID,M_Name,M_NameShort,M_Type,M_Tel,M_Birthday,BirState,End_Data,End_Rq,M_Money,M_Consume,"
                      "M_Integral,M_State,Add_RQ,M_Sex) values(:v0,:v1,'',:v2,:v3,:v4,0,:v5,:v6,:v7,:v8,:v9,0,'2023-01-01','男')",
                      {x.id, x.name, x.type, x.tel, x.birthday, x.end, *x.last ? Value(x.last) : Value(), m(x.money), m("1000"),
                       m("100")});
        // K001 has a mobile number and K002 a landline with a hyphen, which separates the filtered
        // number list from the unfiltered one.
        d.execute("insert into CustomerBasic(C_id,C_Name,C_Type,C_Tel,C_Linkman,C_Stop) values"
                  "('K001','华强通讯','00000001','13700000001','陈先生',0),('K002','明珠手机店','00000001','0755-1234567','黄小姐',0)");
        // Both documents belong to K001 and leave 500 - 200 = 300 open. One is due today, the
        // other two days later.
        d.execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,dj_zt,YS_je,SS_je,YH_je,YFK_JE,HK_Date_Time,Personnel_Name) values"
                  "('XS20240501-0001','2024-05-01 10:00:00','K001','华强通讯',1,:v0,:v1,0,0,'2024-05-10','张小明'),"
                  "('XS20240502-0001','2024-05-02 10:00:00','K001','华强通讯',1,:v0,:v1,0,0,'2024-05-12','张小明')",
                  {m("500"), m("200")});
        // :v1 is the quantity 1 of both lines. The first line comes to 1999 * 1 * 0.95 = 1899.05,
        // the second to 39 without a discount.
        d.execute("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,DW_ID,DW_Name,dzl,T_P_Unit) values"
                  "('LS20240510-0001',1,'P1',:v0,:v1,:v2,'2024-05-10 09:30:00','M0001','张伟',:v3,'部'),"
                  "('LS20240510-0002',1,'P2',:v4,:v1,:v5,'2024-05-10 11:00:00','M0004','刘洋',:v6,'个')",
                  {m("1999"), m("1"), m("1500"), m("0.95"), m("39"), m("12"), m("1")});
        d.execute("insert into PartBasic(P_ID,P_Name,P_NameShort,P_Unit) values('P1','华为畅享70','HWCX','部'),('P2','钢化膜','GHM','个')");
    }
    void TearDown() override
    {
        // The gateway, the hook and the date are set outside the fixture, so they are reset here
        // or the next test would inherit them.
        setSmsGateway(nullptr);
        setSmsStatusHook({});
        setRemindToday({});
        // The data module goes before the base fixture is torn down, and every reference obtained
        // from db() ends with it.
        dm.reset();
        StartupFixture::TearDown();
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    std::unique_ptr<TDM> dm;
    std::shared_ptr<LocalSmsGateway> gateway;
    // Holds the latest text passed to the status hook; earlier ones are overwritten.
    QString status;
};

TEST_F(SmsUiTest, SettingsPageLogsInKeepsTemplatesAndChangesThePassword)
{
    TF_SMS f(db());
    f.show();
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    EXPECT_EQ(f.Label6->text(), "0条");
    f.AdvEdit1->setText("shop");
    // The account exists, so it is the password alone that is refused here.
    f.AdvEdit2->setText("wrong");
    f.BitBtn1->click();
    EXPECT_EQ(msgs.last(), "密码错误，请重新输入！");
    f.AdvEdit2->setText("s3cret");
    f.ComboBox1->setCurrentIndex(1);
    f.BitBtn1->click();
    EXPECT_EQ(msgs.shown.at(msgs.shown.size() - 1).text, "登录成功！");
    EXPECT_EQ(f.Label6->text(), "100条");
    EXPECT_EQ(status, "短信用户登录成功;剩余条数:100条");
    // The column must hold the protected form of the password, never its clear text.
    EXPECT_FALSE(db().scalar("select SMS_Pass from SMS_SYS").toString().contains("s3cret"));

    // The birthday template refuses "%" and selects it; the counter follows.
    f.templates[0].memo->setPlainText("祝<会员姓名>生日快乐%");
    // The 12 characters typed leave 48 of 60. The placeholder counts as the six characters it is
    // written with, not as the name that replaces it.
    EXPECT_EQ(f.templates[0].counter->text(), "您还可以输入48个字");
    f.templates[0].save->click();
    EXPECT_EQ(msgs.last(), "短信内容中存在非法字符“%”，请修改后再保存！");
    EXPECT_EQ(f.templates[0].memo->textCursor().selectedText(), "%");
    f.templates[0].memo->setPlainText("祝<会员姓名>生日快乐");
    f.templates[0].save->click();
    EXPECT_EQ(msgs.last(), "保存成功！");
    f.templates[0].check->click();
    // The switch has to reach both places: the session, which is in use now, and the table, from
    // which it is read again.
    EXPECT_TRUE(session().SmsSetup.hysr);
    EXPECT_EQ(db().scalar("select hysr from SMS_SYS").toInt(), 1);

    // The test message is sent and logged.
    f.AdvEdit3->setText("13800000009");
    f.AdvEdit4->setText("测试");
    f.BitBtn3->click();
    EXPECT_EQ(f.Label10->text(), "发送完成！");
    // The query has no condition; it finds the right row because SetUp emptied the log and nothing
    // was sent before.
    EXPECT_EQ(db().scalar("select bz from SMS_Record").toString(), "测试短信");
    shot(&f, "F_SMS_page0.png");

    // The password change through its dialog.
    whenModal("F_SMS_Pass", [&](QWidget* w) {
        auto* d = static_cast<TF_SMS_Pass*>(w);
        d->Edit1->setText("s3cret");
        d->Edit2->setText("n3w");
        d->Edit3->setText("n3w");
        shot(d, "F_SMS_Pass.png");
        d->Button5->click();
        // A dialog still open after the button would keep the click on BitBtn4 from returning, so
        // it is rejected and the test fails on the message instead of hanging.
        if (d->isVisible()) d->reject();
    });
    // This click runs the dialog modally and returns after it closes, which is why the handler had
    // to be registered first.
    f.BitBtn4->click();
    EXPECT_EQ(msgs.last(), "修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！");
    EXPECT_EQ(f.AdvEdit2->text(), "n3w");
    // The new password is read back through the normal loading path, which shows that the
    // protected value can be opened again.
    EXPECT_EQ(Login::loadSmsSetup(db()).SMS_Pass, "n3w");
}

TEST_F(SmsUiTest, AStoredPasswordThisCounterCannotOpenIsSaidOnThePage)
{
    db().execute("update SMS_SYS set SMS_Name='shop', SMS_Pass=:v0", {SecretStore::protect("s3cret")});
    // The key file goes after the password was protected with it and before the form is built,
    // because the form reads the settings in its constructor.
    QFile::remove(SecretStore::keyFile());
    TF_SMS f(db());
    EXPECT_TRUE(f.AdvEdit2->text().isEmpty());
    // The form is never shown, so isVisible() would be false for the label in either case;
    // isHidden() tells whether the label itself was hidden.
    EXPECT_FALSE(f.PassState->isHidden());
    EXPECT_EQ(f.PassState->text(), Login::smsPasswordUnreadableText());
}

TEST_F(SmsUiTest, MembersTakenIntoTheNumberListAndSentInOneCall)
{
    TF_SMS f(db());
    f.show();
    f.PageControl1->setCurrentIndex(1);
    f.Button1->click();
    ASSERT_EQ(f.DBGridEh1->rowCount(), 4);
    f.Button3->click();  // 群发短信: only 11-character numbers starting with 1
    EXPECT_EQ(f.PageControl1->currentIndex(), 3);
    // Of four members two remain: the +86 number is too long and M0003 has no phone.
    EXPECT_EQ(f.Memo5->toPlainText(), "13800000001\n13900000004");
    EXPECT_EQ(f.Label22->text(), "共有2个电话");

    // 检查手机号 selects the first wrong line.
    f.Memo5->setPlainText("13800000001\n2380000000\n13900000004");
    // The label's check is a link without a click() of its own, so its signal is emitted directly.
    emit f.Label24->linkActivated("check");
    EXPECT_EQ(msgs.last(), "有非法的手机号[2380000000]，请修改后再发送短信！");
    EXPECT_EQ(f.Memo5->textCursor().selectedText(), "2380000000");

    // Not logged in: nothing is sent or logged.
    f.Memo6->setPlainText("店庆优惠，全场九折");
    f.Button4->click();
    EXPECT_EQ(msgs.last(), "用户未登录，请先登录！");
    // The refused send leaves no log row either, although the list was filled.
    EXPECT_EQ(db().scalar("select count(*) from SMS_Record").toInt(), 0);

    // The login is done on the gateway itself; the form asks the same gateway and needs no login
    // on its own page. The sends below depend on it, hence ASSERT.
    ASSERT_EQ(gateway->SkInit("x:1", "shop", "s3cret"), 0);
    // 121 bytes ask first; No stops.
    f.Memo6->setPlainText(QString(60, QChar(0x4E2D)) + "a");
    // The answer must be queued before the click that raises the question. The text is 60 * 2 + 1
    // = 121 bytes, one more than 60 Chinese characters take.
    msgs.answers = {false};
    f.Button4->click();
    EXPECT_EQ(msgs.last(), "短信内容过长，可能会导致内容接收不全，是否继续?");
    EXPECT_EQ(db().scalar("select count(*) from SMS_Record").toInt(), 0);
    f.Memo6->setPlainText("店庆优惠，全场九折");
    f.Button4->click();
    EXPECT_EQ(f.ContentArea->currentIndex(), 1);
    // A malformed number does not stop the send: the others go out and this one comes back as
    // failed.
    EXPECT_EQ(f.Memo7->toPlainText(), "发送完成！\n发送失败的手机号：2380000000");
    // One call writes one log row with the whole list, the failed number included.
    EXPECT_EQ(db().scalar("select Tel from SMS_Record").toString(), "13800000001\n2380000000\n13900000004");
    shot(&f, "F_SMS_page3.png");

    // The log: listed, and cleared whole after the question.
    f.PageControl1->setCurrentIndex(4);
    // Log rows carry the real date, not the fixed 2024-05-10, so the range is set to the current
    // day.
    f.DateTimePicker1->setDate(QDate::currentDate());
    f.DateTimePicker2->setDate(QDate::currentDate());
    f.Button6->click();
    EXPECT_EQ(f.DBGridEh2->rowCount(), 1);
    shot(&f, "F_SMS_page4.png");
    msgs.answers = {true};
    f.Button14->click();
    EXPECT_EQ(f.DBGridEh2->rowCount(), 0);
    EXPECT_EQ(db().scalar("select count(*) from SMS_Record").toInt(), 0);
}

TEST_F(SmsUiTest, CustomersByTypeAndTheCurrentOnesPhone)
{
    TF_SMS f(db());
    f.show();
    f.PageControl1->setCurrentIndex(2);
    f.Button10->click();
    ASSERT_EQ(f.DBGridEh3->rowCount(), 2);
    f.DBGridEh3->setCurrent(f.DBGridEh3->model()->findRow("C_ID", Value("K002")));
    // The current customer's phone is taken whatever its form.
    emit f.DBGridEh3->rowDoubleClicked(f.DBGridEh3->currentRow());
    // The hyphenated landline is taken as it stands, while the group button on the members page
    // would have dropped it.
    EXPECT_EQ(f.Memo5->toPlainText(), "0755-1234567");
    EXPECT_EQ(f.PageControl1->currentIndex(), 3);
}

TEST_F(SmsUiTest, RemindersListTodayAndHandTheirNumbersOver)
{
    TF_Remind r(db());
    r.show();
    // Events posted by show() are handled before the lists are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(r.PageControl1->currentIndex(), 0);
    ASSERT_EQ(r.DBGridEh1->rowCount(), 1);  // due today
    EXPECT_EQ(r.DBGridEh1->model()->value(0, "qk").toMoney(), m("300"));
    r.RadioButton4->click();
    r.Edit1->setText("3");
    QTest::keyClick(r.Edit1, Qt::Key_Return);
    // Three days ahead leave out today, so the one row is now the document due on 05-12.
    EXPECT_EQ(r.DBGridEh1->rowCount(), 1);  // 05-11 .. 05-13
    r.RadioButton3->click();
    EXPECT_EQ(r.DBGridEh1->rowCount(), 2);
    EXPECT_EQ(r.DBGridEh5->rowCount(), 1);  // the birthday of today
    shot(&r, "F_Remind.png");

    QString numbers;
    whenModal("F_SMS", [&](QWidget* w) {
        auto* sms = static_cast<TF_SMS*>(w);
        // The numbers are recorded only if the form opened on its sending page; otherwise the
        // string stays empty and the comparison below fails.
        if (sms->PageControl1->currentIndex() == 3) numbers = sms->Memo5->toPlainText();
        w->close();
    });
    r.BitBtn7->click();
    EXPECT_EQ(numbers, "13700000001\n13700000001");  // one customer's two documents

    r.PageControl1->setCurrentIndex(3);
    r.RadioButton6->click();
    r.Edit5->setText("3");
    QTest::keyClick(r.Edit5, Qt::Key_Return);
    // Unlike the due documents, birthdays count from today: 05-10, 05-11 and 05-12 are listed,
    // 12-01 is not.
    EXPECT_EQ(r.DBGridEh5->rowCount(), 3);
    shot(&r, "F_Remind_birthdays.png");
    r.CheckBox1->click();
    // The default is true, so a missing key would fail here as well; the false must have been
    // written by the click.
    EXPECT_FALSE(IniFile::sysSetup().ReadBool("F_Remind", "CheckBox1", true));
}

TEST_F(SmsUiTest, FollowUpListsAndSendsToMembersWithAPhone)
{
    TF_hygztj f(db());
    f.show();
    f.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(f.Lines->currentIndex(), 1);
    f.Edit2->setText("30");
    f.frame->BitBtn1->click();
    ASSERT_EQ(f.DBGridEh1->rowCount(), 3);  // ends today .. day 29, not day 30
    shot(&f, "F_hygztj.png");
    f.ComboBox1->setCurrentIndex(0);
    f.Edit1->setText("0");
    f.frame->BitBtn1->click();
    // With 0 days even the member who bought today is listed, and a null last purchase does not
    // drop out of the comparison.
    EXPECT_EQ(f.DBGridEh1->rowCount(), 4);  // the one who never bought is listed
    QString numbers;
    whenModal("F_SMS", [&](QWidget* w) {
        numbers = static_cast<TF_SMS*>(w)->Memo5->toPlainText();
        w->close();
    });
    f.SmsButton->click();
    // Three of the four have a phone. The +86 number is kept here, and the member without one
    // leaves no blank line.
    EXPECT_EQ(numbers.split('\n').size(), 3);
    EXPECT_FALSE(numbers.contains("\n\n"));
}

TEST_F(SmsUiTest, ConsumptionOfTheDayInDetailAndPerMember)
{
    TF_MemberXF x(db());
    x.show();
    EXPECT_EQ(x.frame->DateTimePicker1->date(), QDate(2024, 5, 10));
    ASSERT_EQ(x.DBGridEh1->rowCount(), 2);
    // The sale of 11:00 stands above the one of 09:30.
    EXPECT_EQ(x.DBGridEh1->model()->value(0, "id").toString(), "LS20240510-0002");
    EXPECT_EQ(x.DBGridEh1->model()->value(1, "zje").toMoney(), m("1899.05"));
    EXPECT_EQ(x.DBGridEh2->rowCount(), 2);
    shot(&x, "F_MemberXF.png");
    x.Edit2->setText("钢化");
    QTest::keyClick(x.Edit2, Qt::Key_Return);
    EXPECT_EQ(x.DBGridEh1->rowCount(), 1);
    // The part name narrows the detail to one line but leaves the per-member grid with both
    // members.
    EXPECT_EQ(x.DBGridEh2->rowCount(), 2);
    x.PageControl1->setCurrentIndex(1);
    shot(&x, "F_MemberXF_summary.png");
}
