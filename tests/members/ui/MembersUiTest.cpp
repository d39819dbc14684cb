// The member screens driven through their controls: the list with its
// editor and joining fee, the top-up with its bonus, SMS and receipt, the
// stored-value screen, the card change, the types, the card read and the
// card settings, with screenshots.

#include "StartupUiSupport.h"

#include "core/IniFile.h"
#include "core/Scramble.h"
#include "devices/CardReader.h"
#include "devices/ReceiptPrinter.h"
#include "devices/SmsGateway.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/ScreenRegistry.h"
#include "members/Members.h"
#include "members/TopUp.h"
#include "members/ui/MemberScreens.h"
#include "members/ui/TopUpScreens.h"
#include "session/Rights.h"
#include "StoredValueCheck.h"
#include "XlsxWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

// Tests here set a dialog's controls, call its click or exit handlers, and then compare the
// widgets, the caught messages, the database and the device files. A modal dialog blocks the call
// that opens it, so its script is handed to whenModal beforehand and runs inside that call.
// Answers to yes/no questions are likewise put in msgs.answers before the click that asks. SetUp
// gives each test the same three members, with 100, 0 and 50 stored, and the expected sums build
// on those figures. Card reader, SMS gateway and screen host are process-wide hooks, so what a
// test installs is taken out again at its end.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// The reader calls of a read, for the trace of what reached the card.
std::vector<std::string> g_trace;
// Passes each call on to an image-file reader and records it. The log is a global because the
// reader is created through the factory inside the screen's code, so a test holds no pointer to
// it.
class TracingReader : public ICardReader {
public:
    explicit TracingReader(CardKind k) : inner_(k) {}
    int open(int port) override { return note("open", inner_.open(port)); }
    // The key is logged as lower-case hex, so the three bytes A1 B2 C3 appear as "verify a1b2c3".
    int verifyKey(const QByteArray& key) override { return note("verify " + key.toHex().toStdString(), inner_.verifyKey(key)); }
    int readCardNo(QString& n) override { return note("read", inner_.readCardNo(n)); }
    void close() override
    {
        g_trace.push_back("close");
        inner_.close();
    }

private:
    // The inner call is an argument and so has finished before the entry is pushed. Failed calls
    // are logged too, and the return code goes back unchanged.
    int note(const std::string& what, int rc)
    {
        g_trace.push_back(what);
        return rc;
    }
    ImageCardReader inner_;
};

}  // namespace

class MembersUiTest : public StartupFixture {
protected:
    // The base fixture and start() come first: the session and the connection changed below exist
    // once the data module is up.
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // Slots 1 to 7 take entries 0 to 6, giving the operator every right in these groups. A
        // test that needs a refusal overwrites one slot.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.SysParameter.MemberID = true;
        s.SysParameter.SMS_TX = false;
        // Cleared so that no message is switched on by default; the SMS test fills in what it
        // needs.
        s.SmsSetup = {};
        DbConnection& d = db();
        // The row counts and totals below are exact, so nothing from the starting database may
        // remain in these tables.
        d.execute("delete from Member");
        d.execute("delete from M_Money");
        d.execute("delete from Member_Type");
        // :v1 is used by both rows, so three values fill four places: the ordinary type gets 1 and
        // 10, the gold type 0.9 and 10.
        d.execute("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz) values('普通会员',:v0,:v1,0,0,'无'),('金卡',:v2,:v1,0,0,'无')",
                  {Money(1), Money(10), m("0.9")});
        // The cash settlement is added when absent, so a database that already has it keeps a
        // single row.
        d.execute("insert into Settlement(Settlement,S_Money,dqje) select '现金',:v0,0 where not exists(select 1 from Settlement where Settlement='现金')",
                  {Money()});
        // A fixed past date: the joining records are dated 2024-05-01, and a screen has to be
        // given an earlier start date to list them.
        const QDateTime now(QDate(2024, 5, 1), QTime(9, 0, 0));
        struct M {
            const char *id, *name, *tel, *money;
        };
        // The last member has no phone on purpose, so a search by phone digits must miss it, and
        // the gap after 00002 shows how the next number is chosen.
        for (const M& x : {M{"00001", "王小明", "13800000001", "100"}, M{"00002", "李华", "13900000002", "0"},
                           M{"00012", "赵六", "", "50"}}) {
            Members::MemberInput in;
            in.id = x.id;
            in.name = QString::fromUtf8(x.name);
            in.type = "普通会员";
            in.tel = x.tel;
            in.money = m(x.money);
            in.joined = now.date();
            in.sex = "男";
            // Going through saveMember also writes the joining payment of a member who starts with
            // money, which keeps balance and records in step. The member with 0 gets no payment
            // record.
            ASSERT_TRUE(Members::saveMember(d, in, true, Members::editorFee(m(x.money), "现金"), "admin", "", now).posted);
        }
    }
    // Both hooks outlive the test, so they are reset before the base fixture shuts down; otherwise
    // the next test would start with this one's gateway or reader.
    void TearDown() override
    {
        setSmsGateway(nullptr);
        setCardReaderFactory(nullptr);
        StartupFixture::TearDown();
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    // Reads the balance from the table, so a check does not depend on what a screen shows.
    Money money(const char* id) { return db().scalar("select M_Money from Member where M_ID = :v0", {id}).toMoney(); }
    // Owns the connection that the screens refer to. Screens are locals of a test body and are
    // gone before this member is destroyed.
    std::unique_ptr<TDM> dm;
};

// Adds a member through two nested dialogs, first cancelling the fee and then paying it, and goes
// on to edit and delete from the same list.
TEST_F(MembersUiTest, ListAndEditorWithTheJoiningFee)
{
    TF_Member list(db());
    list.resize(1100, 600);
    list.show();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 3);
    EXPECT_EQ(list.AdvComboBox1->itemText(0), "所有类型");
    // The entry for all types plus the two seeded ones.
    EXPECT_EQ(list.AdvComboBox1->count(), 3);
    EXPECT_EQ(list.StatusBar1->text(), "  F2-添加会员 F3-修改会员 F4-删除会员 F5-会员交费 F6-导出会员 F7-导入会员 F8-打印 Esc-退出");
    EXPECT_EQ(list.PageControl1->tabText(0), "会员信息");
    EXPECT_TRUE(saveScreenshot(&list, "F_Member.png"));

    // A cancelled fee dialog writes nothing.
    const int before = db().scalar("select count(*) from Member").toInt();
    bool proposed = false;
    whenModal("F_MemberBasic", [&](QWidget* w) {
        auto* dlg = static_cast<TF_MemberBasic*>(w);
        // The proposal is the highest number plus one with the zeros kept: 00012 gives 00013, and
        // the free 00003 is not used. It is stored in a flag and checked after addClick, which
        // also proves that the dialog appeared.
        proposed = dlg->AdvEdit1->text() == "00013";
        dlg->CheckBox3->setChecked(false);
        typeText(dlg->AdvEdit2, "陈七");
        dlg->AdvEdit4->setValue(Money(100));
        // Must be registered before the click, since the click opens the fee dialog and returns
        // after it is closed.
        whenModal("F_M_BasicMoney", [](QWidget* f) { static_cast<QDialog*>(f)->reject(); });
        dlg->Button1->click();
        // The editor stays open after the cancel, so the same entries can be saved by a second
        // click.
        EXPECT_TRUE(dlg->isVisible());
        // Then with 80 received.
        dlg->AdvEdit3->setValue(50);
        // Month and day are kept without a year, as "02-29", so the 29th of February is accepted.
        dlg->AdvEdit8->setValue(2);
        dlg->AdvEdit9->setValue(29);
        EXPECT_TRUE(saveScreenshot(dlg, "F_MemberBasic.png"));
        whenModal("F_M_BasicMoney", [](QWidget* f) {
            auto* fee = static_cast<TF_M_BasicMoney*>(f);
            // The dialog proposes the full stored value of 100. Receiving 80 turns the remaining
            // 20 into bonus.
            EXPECT_EQ(fee->AdvEdit1->value(), Money(100));
            fee->AdvEdit1->setValue(Money(80));
            EXPECT_TRUE(saveScreenshot(fee, "F_M_BasicMoney.png"));
            fee->Button1->click();
        });
        dlg->Button1->click();
        // If the save failed, the open dialog would keep addClick from returning and the test
        // would hang instead of failing.
        if (dlg->isVisible()) dlg->reject();
    });
    list.addClick();
    EXPECT_TRUE(proposed);
    // One row more after two clicks: the cancelled attempt wrote nothing and the paid one wrote a
    // single member.
    EXPECT_EQ(db().scalar("select count(*) from Member").toInt(), before + 1);
    EXPECT_EQ(money("00013"), Money(100));
    EXPECT_EQ(db().scalar("select M_Birthday from Member where M_ID='00013'").toString(), "02-29");
    const ResultSet t = db().select("select M_M_Money, M_Yh_Money, M_M_bz from M_Money where M_ID='00013'");
    ASSERT_EQ(t.rowCount(), 1);
    // Money received and bonus are stored apart, 80 and 20, and together make the balance of 100.
    EXPECT_EQ(t.at(0, 0).toMoney(), Money(80));
    EXPECT_EQ(t.at(0, 1).toMoney(), Money(20));
    // After the reload the list stands on the new member, which the edit below relies on.
    EXPECT_EQ(list.DBGridEh1->currentValue("M_ID").toString(), "00013");

    // Editing: the stored value is read-only, the number disabled.
    bool readOnly = false;
    whenModal("F_MemberBasic", [&](QWidget* w) {
        auto* dlg = static_cast<TF_MemberBasic*>(w);
        readOnly = dlg->AdvEdit4->isReadOnly() && !dlg->AdvEdit1->isEnabled() && dlg->windowTitle() == "修改会员信息";
        EXPECT_EQ(dlg->AdvEdit8->value(), 2);
        EXPECT_EQ(dlg->AdvEdit9->value(), 29);
        dlg->reject();
    });
    list.editClick();
    EXPECT_TRUE(readOnly);

    // Deleting a member with records is refused.
    msgs.shown.clear();
    list.deleteClick();
    EXPECT_EQ(msgs.last(), "该会员已经有交费或积分记录，不能删除！");
    expectStoredValueWhole(db(), "editor");
}

// Follows one member's balance through four top-ups, 100 to 240, 250, 260 and 261, while the SMS
// path changes each time. The steps depend on each other's balance and record counts, so their
// order matters.
TEST_F(MembersUiTest, TopUpWithBonusSmsAndReceipt)
{
    // Each tier is a name, a threshold and a bonus. The lowest threshold has the highest bonus, so
    // a choice by threshold and a choice by bonus give different results. An empty return means
    // the tier was saved.
    for (auto [name, cz, yh] : {std::tuple{"a", "100", "10"}, {"b", "500", "30"}, {"c", "50", "40"}})
        ASSERT_EQ(TopUp::saveTier(db(), {name, m(cz), m(yh), cz, yh}, 0), "");
    // The gateway stand-in, logged in, and the top-up message switched on.
    auto gw = std::make_shared<LocalSmsGateway>();
    // The account has to exist before SkInit can log in with it, and the same name and password go
    // into the session's SMS settings below.
    gw->createAccount("shop01", "secret", 1000);
    setSmsGateway(gw);
    ASSERT_EQ(gw->SkInit("127.0.0.1:8080", "shop01", "secret"), SmsCode::Ok);
    TSmsSetup& sms = session().SmsSetup;
    sms.SMS_Name = "shop01";
    sms.SMS_Pass = "secret";
    // Switches the top-up message on. The placeholders in angle brackets are replaced when it is
    // sent, as the outbox check below shows.
    sms.hyjf = true;
    sms.hyjf_nr = "尊敬的<会员姓名>，您本次交费<交费金额>元，赠送<优惠金额>元，卡内余额<卡内余额>元。";
    // The receipt goes to a printer device file.
    QDir().mkpath(home.file("dev"));
    // An ordinary file stands where the printer device would be, so the bytes sent to it can be
    // read back.
    ReceiptPrinter::setDeviceFolders({home.file("dev")});
    const QString device = home.file("dev/lp0");
    { QFile f(device); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    IniFile ini = IniFile::sysSetup();
    ReceiptSettings rs = ReceiptSettings::read(ini);
    // Saved to the settings file before the top-up, because the expected receipt is later built
    // from the settings read from there.
    rs.Print_Name = device;
    rs.bt1 = "通达手机";
    rs.write(ini);
    ini.save();

    TF_M_Money dlg(db());
    dlg.setMember("00001", "王小明", "普通会员", Money(100), "13800000001");
    dlg.show();
    struct Case {
        const char *received, *bonus;
    };
    // Of the tiers reached, the highest bonus wins. 600 reaches all three and gets 40, not the 30
    // of the 500 tier; 49.99 reaches none; 100 reaches two, with 10 and 40, and gets 40.
    for (const Case c : {Case{"600", "40.00"}, {"49.99", "0.00"}, {"100", "40.00"}}) {
        dlg.AdvEdit1->setText("7");  // a bonus typed before the amount is replaced
        dlg.AdvEdit2->setText(QString::fromLatin1(c.received));
        // setText does not move the focus, so the handler that works out the bonus is called
        // directly.
        dlg.AdvEdit2Exit();
        EXPECT_EQ(dlg.AdvEdit1->text(), QString::fromLatin1(c.bonus)) << c.received;
    }
    // Received plus bonus of the last case, 100 + 40. The old balance is not part of it.
    EXPECT_EQ(dlg.AdvEdit3->value(), Money(140));
    // Ticked here for the receipt; the later top-ups untick it.
    dlg.CheckBox1->setChecked(true);
    dlg.AdvEdit4->setText("充值");
    EXPECT_TRUE(saveScreenshot(&dlg, "F_M_Money.png"));
    // No at the question: nothing happens.
    msgs.answers = {false};
    dlg.Button1Click();
    EXPECT_EQ(money("00001"), Money(100));
    msgs.answers = {true};
    // Taken before posting, as the lower bound for the recorded time.
    const QDateTime before = QDateTime::currentDateTime();
    dlg.Button1Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // 100 stored + 100 received + 40 bonus.
    EXPECT_EQ(money("00001"), Money(240));
    // SMS_TX off: sent without the dialog, the filled template in the outbox and the log.
    QFile out(gw->outboxPath());
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString outbox = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(outbox.contains("尊敬的王小明，您本次交费100.00元，赠送40.00元，卡内余额240.00元。")) << outbox.toStdString();
    const ResultSet rec = db().select("select Tel, nr, zt, bz, M_Name from SMS_Record");
    ASSERT_EQ(rec.rowCount(), 1);
    EXPECT_EQ(rec.at(0, 0).toString(), "13800000001");
    EXPECT_EQ(rec.at(0, 2).toString(), "发送完成！");
    EXPECT_EQ(rec.at(0, 3).toString(), "会员交费");
    // The receipt: the bytes of the golden file up to the print time.
    QFile printed(device);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray bytes = printed.readAll();
    // The expected receipt is built from the same payment but with fixed times, so its bytes do
    // not change from run to run.
    TopUp::Payment p;
    p.memberId = "00001";
    p.received = Money(100);
    p.bonus = Money(40);
    p.settlement = "现金";
    p.note = "充值";
    p.operatorName = "admin";
    const TPrint_Hycz r = TopUp::receiptOf(p, "王小明", Money(240), QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0)));
    const QByteArray golden = ReceiptPrinter::receiptBytes(ReceiptSettings::read(IniFile::sysSetup()), r, "2024-05-06 10:00:05");
    const QString goldenPath = QStringLiteral(QUTOVU_MEMBERS_GOLDEN "/topup.bin");
    // With the variable set, the golden file is rewritten first and then compared with itself.
    // Such a run passes with changed output too, so look at the new file before keeping it.
    if (qEnvironmentVariableIsSet("QUTOVU_WRITE_GOLDEN")) {
        QFile g(goldenPath);
        if (g.open(QIODevice::WriteOnly)) g.write(golden);
    }
    QFile g(goldenPath);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), golden);
    // What the counter printed differs only in the two times.
    const QByteArray stamp = r.DateTime.toLatin1();
    QByteArray same = bytes;
    // The newest row is needed, as the member's joining payment is in the same table.
    const QString at = db().scalar("select M_DataTime from M_Money where M_ID='00001' order by rowid desc LIMIT 1").toString();
    // The recorded time is replaced by the golden one. The print time still differs but has the
    // same number of characters, so the lengths can be compared.
    same.replace(at.toLatin1(), stamp);
    EXPECT_EQ(same.size(), golden.size());
    EXPECT_GE(QDateTime::fromString(at, "yyyy-MM-dd hh:mm:ss").toSecsSinceEpoch(), before.toSecsSinceEpoch() - 1);

    // SMS_TX on: the dialog shows; a corrected phone is used; a cancel records nothing.
    session().SysParameter.SMS_TX = true;
    // The cancel comes first, then the send. Each pass tops up 10, which is below the lowest tier
    // and earns no bonus.
    for (const bool send : {false, true}) {
        TF_M_Money again(db());
        // Both passes hand over 240, although 250 is stored by the second. The final 260 shows
        // that the posting adds to the stored balance and does not write back the dialog's figure.
        again.setMember("00001", "王小明", "普通会员", Money(240), "13800000001");
        again.AdvEdit2->setText("10");
        again.AdvEdit2Exit();
        again.CheckBox1->setChecked(false);
        msgs.answers = {true};
        whenModal("F_Send_SMS", [&](QWidget* w) {
            auto* s = static_cast<TF_Send_SMS*>(w);
            EXPECT_EQ(s->Label6->text(), "13800000001");
            EXPECT_TRUE(s->Label8->text().startsWith("您还可以输入"));
            if (!send) {
                EXPECT_TRUE(saveScreenshot(s, "F_Send_SMS.png"));
                s->Button2->click();
                return;
            }
            // Opens the phone for correction, so it comes before the new number is entered.
            s->Label6Click();
            s->AdvEdit1->setText("13700000007");
            s->Button1Click();
        });
        again.Button1Click();
        // Accepted in both passes: cancelling the SMS does not undo the top-up.
        EXPECT_EQ(again.result(), QDialog::Accepted);
    }
    EXPECT_EQ(money("00001"), Money(260));
    const ResultSet rec2 = db().select("select Tel from SMS_Record order by id");
    // One record from the first top-up and one from the pass that sent; the cancelled pass left
    // none.
    ASSERT_EQ(rec2.rowCount(), 2);
    EXPECT_EQ(rec2.at(1, 0).toString(), "13700000007");

    // The gateway refuses: the top-up stands, the refusal is recorded.
    session().SysParameter.SMS_TX = false;
    // The word is part of the template set above, so the gateway turns this message down whatever
    // the amounts are.
    gw->addForbiddenWord("交费");
    TF_M_Money third(db());
    third.setMember("00001", "王小明", "普通会员", Money(260), "13800000001");
    third.AdvEdit2->setText("1");
    third.AdvEdit2Exit();
    third.CheckBox1->setChecked(false);
    msgs.answers = {true};
    third.Button1Click();
    // The money is posted although the SMS fails: 260 + 1.
    EXPECT_EQ(money("00001"), Money(261));
    EXPECT_EQ(db().scalar("select count(*) from SMS_Record").toInt(), 3);
    EXPECT_NE(db().scalar("select zt from SMS_Record order by id desc LIMIT 1").toString(), "发送完成！");
    expectStoredValueWhole(db(), "top-up");
}

// Both refusals are provoked on a dialog that is never shown, by calling the send handler
// directly.
TEST_F(MembersUiTest, SendSmsChecksItsTextAndTheConfirmationSwitch)
{
    TF_Send_SMS dlg(db());
    dlg.setRecipient("00001", "王小明", " 13800000001 ", "你好#世界");
    dlg.Button1Click();
    EXPECT_EQ(msgs.last(), "短信内容中存在非法字符“#”，请修改后再保存！");
    // The offending character is left selected, so the operator sees what to change.
    EXPECT_EQ(dlg.Memo1->textCursor().selectedText(), "#");
    // Blanks alone count as an empty text.
    dlg.Memo1->setPlainText("  ");
    dlg.Button1Click();
    EXPECT_EQ(msgs.last(), "短信内容不能为空,请重新输入！");
    EXPECT_EQ(dlg.Label8->text(), "您还可以输入60个字");
    session().SysParameter.SMS_TX = true;
    // The first click turns the confirmation off and the second turns it on again. Each must reach
    // the running session and the Sys_Setup row alike, or the choice would be lost at the next
    // start.
    dlg.CheckBox1->click();
    EXPECT_FALSE(session().SysParameter.SMS_TX);
    EXPECT_FALSE(db().scalar("select SMS_TX from Sys_Setup").toBool());
    dlg.CheckBox1->click();
    EXPECT_TRUE(session().SysParameter.SMS_TX);
    EXPECT_TRUE(db().scalar("select SMS_TX from Sys_Setup").toBool());
}

// Covers the screen on its own first, then its opening through the command registry. The inner
// block destroys the first screen before the registry makes another.
TEST_F(MembersUiTest, StoredValueScreenAndTheHubPages)
{
  {
    TF_member_hycz screen(db(), 0);
    screen.resize(1100, 600);
    screen.show();
    EXPECT_EQ(screen.DBGridEh1->rowCount(), 0);  // empty until the first query
    screen.AdvEdit1->setText("13");
    screen.BitBtn1Click();
    EXPECT_EQ(screen.DBGridEh1->rowCount(), 2);  // 00001 by phone, 00002 by phone
    // An empty search lists everyone, which is needed to reach 00012, the member without a phone.
    screen.AdvEdit1->clear();
    screen.BitBtn1Click();
    screen.DBGridEh1->setCurrent(screen.DBGridEh1->model()->findRow("M_ID", Value("00012")));
    whenModal("F_M_Money", [&](QWidget* w) {
        auto* dlg = static_cast<TF_M_Money*>(w);
        EXPECT_EQ(dlg->Label8->text(), "50.00");
        // A negative amount takes money out and earns no bonus: 50 - 20 leaves 30.
        dlg->AdvEdit2->setText("-20");
        dlg->AdvEdit2Exit();
        EXPECT_EQ(dlg->AdvEdit1->value(), Money());
        dlg->CheckBox1->setChecked(false);
        msgs.answers = {true};
        dlg->Button1Click();
        if (dlg->isVisible()) dlg->reject();
    });
    screen.SpeedButton1Click();
    // The list is reloaded after the posting and has to come back to the same member with the new
    // balance.
    EXPECT_EQ(screen.DBGridEh1->currentValue("M_ID").toString(), "00012");
    EXPECT_EQ(screen.DBGridEh1->currentValue("M_Money").toMoney(), Money(30));
    EXPECT_TRUE(saveScreenshot(&screen, "F_member_hycz.png"));
    screen.PageControl1->setCurrentIndex(1);
    // Early enough to take in the joining records of 2024.
    screen.DateTimePicker1->setDate(QDate(2000, 1, 1));
    screen.BitBtn2Click();
    // Two joining payments and the withdrawal: 100 + 50 - 20 = 130. The member who joined with 0
    // has no row.
    EXPECT_EQ(screen.DBGridEh2->rowCount(), 3);
    EXPECT_EQ(screen.DBGridEh2->footerText(5), "130.00");
    EXPECT_TRUE(saveScreenshot(&screen, "F_member_hycz_records.png"));
  }

    // The hub link opens a new screen on its second page; the menu item and an open screen keep theirs.
    QTabWidget pages;
    // A minimal host: one tab widget serves as page holder and as window, and operation records
    // are dropped.
    struct Host : ScreenHost {
        QTabWidget* p;
        QTabWidget* screenPages() override { return p; }
        QWidget* screenWindow() override { return p; }
        void recordOperation(const QString&, const QString&, const QString&) override {}
    } host;
    host.p = &pages;
    registerMemberScreens();
    // The registry is shared by the whole process and may hold this command already, so it is
    // added only when missing.
    if (!screens().command("Member.Button3")) {
        Command c;
        c.id = "Member.Button3";
        c.screen = "F_member_hycz";
        c.group = Rights::Member;
        c.pos = 7;
        screens().addCommand(c);
    }
    screens().setHost(&host);
    // The 1 is the page to open on, counted from 0.
    ASSERT_TRUE(screens().run("Member.Button3", 1));
    auto* open = qobject_cast<TF_member_hycz*>(screens().FindForm("F_member_hycz"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->PageControl1->currentIndex(), 1);
    open->PageControl1->setCurrentIndex(0);
    // The screen is already open, so the requested page is ignored and the operator's own choice
    // of page stays.
    screens().run("Member.Button3", 1);
    EXPECT_EQ(open->PageControl1->currentIndex(), 0);
    // Closed first, so that finding no screen below really means that none was opened.
    screens().CloseDockForm(open);
    // Without the right: the prompt, nothing opened.
    session().Popedom[Rights::Member] = "11111101111";
    whenModal("F_Popedom", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    screens().run("Member.Button3", 0);
    EXPECT_FALSE(screens().FindForm("F_member_hycz"));
    // The host is a local of this test; the registry must not keep a pointer to it.
    screens().setHost(nullptr);
}

// Gives each dialog its refused entries first and valid ones afterwards in the same opening, which
// shows that a refusal leaves the dialog usable.
TEST_F(MembersUiTest, CardChangeAndTypes)
{
    TF_Member list(db());
    list.DBGridEh1->setCurrent(list.DBGridEh1->model()->findRow("M_ID", Value("00001")));
    whenModal("F_M_Change", [&](QWidget* w) {
        auto* dlg = static_cast<TF_M_Change*>(w);
        dlg->AdvEdit1->setText("00002");
        dlg->Button1Click();
        EXPECT_EQ(msgs.last(), "该会员卡号已经存在，请重新输入！");
        // The blanks around the number are removed before saving, so the member is found as
        // "00099" below.
        dlg->AdvEdit1->setText(" 00099 ");
        dlg->AdvEdit2->setText("旧卡损坏");
        dlg->Button1Click();
        if (dlg->isVisible()) dlg->reject();
    });
    list.cardChangeClick();
    EXPECT_EQ(list.DBGridEh1->currentValue("M_ID").toString(), "00099");
    // The joining payment has moved to the new number with the member.
    EXPECT_EQ(db().scalar("select count(*) from M_Money where M_ID='00099'").toInt(), 1);

    TF_member_hylx types(db());
    EXPECT_EQ(types.DBGridEh1->rowCount(), 2);
    EXPECT_FALSE(types.DBGridEh1->isColumnVisible(3));
    types.DBGridEh1->setCurrent(1);
    whenModal("F_M_TypeBasic", [&](QWidget* w) {
        auto* dlg = static_cast<TF_M_TypeBasic*>(w);
        EXPECT_EQ(dlg->windowTitle(), "修改会员类型");
        // The name of the other type is refused.
        dlg->AdvEdit1->setText("普通会员");
        dlg->Button1Click();
        EXPECT_EQ(msgs.last(), "该会员类型已经存在，请重新输入！");
        dlg->AdvEdit1->setText("白金卡");
        // The lower bound is 500 while the upper is still the seeded 0, hence the refusal. An
        // upper bound of 1000 then makes the range valid.
        dlg->AdvEdit3->setValue(Money(500));
        dlg->Button1Click();
        EXPECT_EQ(msgs.last(), "升级区间下限不能大于上限，请重新输入！");
        dlg->AdvEdit4->setValue(Money(1000));
        dlg->Button1Click();
        if (dlg->isVisible()) dlg->reject();
    });
    types.editClick();
    EXPECT_EQ(types.DBGridEh1->currentValue("M_T_Name").toString(), "白金卡");
    // The description is built from the two bounds on saving and replaces the seeded text.
    EXPECT_EQ(types.DBGridEh1->currentValue("sjbz").toString(), "升级区间为：500.00元至1000.00元");
}

// The parts build on each other: the saved settings switch reading on, and the card images written
// later are read with the code saved here.
TEST_F(MembersUiTest, CardReadAndCardSettings)
{
    setCardReaderFactory([](CardKind k) -> std::unique_ptr<ICardReader> { return std::make_unique<TracingReader>(k); });
    TF_Member list(db());
    // The reader off: no reader is called, the box stays.
    g_trace.clear();
    list.AdvEdit1->setText("x");
    list.readCard();
    EXPECT_TRUE(g_trace.empty());
    EXPECT_EQ(list.AdvEdit1->text(), "x");

    // The settings: a 7-character key is refused for either kind.
    TF_ic ic(db());
    ic.CheckBox1->setChecked(true);
    // Seven characters fit neither kind: the first takes 6 and the second 12.
    for (int kind : {0, 1}) {
        ic.ComboBox1->setCurrentIndex(kind);
        ic.Edit1->setText("abcdefa");
        ic.Button1Click();
        EXPECT_EQ(msgs.last(), kind == 0 ? "IC卡密码必须是6位，请重新输入！" : "IC卡密码必须是12位，请重新输入！");
    }
    // The hint belongs to the second kind, which the loop left selected.
    EXPECT_EQ(ic.Label4->text(), "原始密码为：ffffffffffff，长度必须是12位。");
    ic.ComboBox1->setCurrentIndex(0);
    // Six hex digits, presented to the card as three bytes.
    ic.Edit1->setText("a1b2c3");
    EXPECT_TRUE(saveScreenshot(&ic, "F_ic.png"));
    ic.Button1Click();
    EXPECT_EQ(msgs.last(), "保存完成！");
    const QString stored = IniFile::sys_Setup().ReadString("IC", "ICPWD");
    EXPECT_NE(stored, "a1b2c3");
    QString plain;
    // The settings file holds the code scrambled, and the same key word turns it back. The
    // database gets the identical scrambled text.
    ASSERT_TRUE(Scramble::UnscrambleText(stored, cardKeyWord(), plain));
    EXPECT_EQ(plain, "a1b2c3");
    EXPECT_EQ(db().scalar("select IC_MM from Sys_Setup").toString(), stored);
    EXPECT_TRUE(db().scalar("select IC from Sys_Setup").toBool());

    // F12 with the card "00012": the box is filled and the list filtered.
    ASSERT_TRUE(ImageCardReader::writeImage(ImageCardReader::defaultImagePath(CardKind::Contact4442), QByteArray::fromHex("a1b2c3"), "00012"));
    // A new list, because the first one was created while card reading was off.
    TF_Member again(db());
    EXPECT_TRUE(again.StatusBar1->text().contains("F12-读IC卡"));
    g_trace.clear();
    again.readCard();
    EXPECT_EQ(again.AdvEdit1->text(), "00012");
    EXPECT_EQ(again.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"open", "verify a1b2c3", "read", "close"}));

    // A wrong code is told once; the next read presents none.
    ASSERT_TRUE(ImageCardReader::writeImage(ImageCardReader::defaultImagePath(CardKind::Contact4442), QByteArray::fromHex("ffffff"), "00001"));
    msgs.shown.clear();
    g_trace.clear();
    again.readCard();
    EXPECT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.last(), "卡片密码错误！");
    // The number is still read and filled in after the wrong code; the code does not guard
    // reading.
    EXPECT_EQ(again.AdvEdit1->text(), "00001");
    g_trace.clear();
    msgs.shown.clear();
    again.readCard();
    // The refused code is remembered, so the next read leaves out the check and shows no message.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"open", "read", "close"}));
    EXPECT_TRUE(msgs.shown.empty());
    // Saving the settings presents the code again.
    ic.Button1Click();
    g_trace.clear();
    again.readCard();
    // Entry 0 is the opening. at() throws on a shorter trace, where [] would read past the end.
    EXPECT_EQ(g_trace.at(1), "verify a1b2c3");
}

// Imports one member from a workbook written here, then shows how a failed opening affects the
// dialog afterwards.
TEST_F(MembersUiTest, ImportDialogMapsByTitlesAndStaysOffAfterABrokenFile)
{
    XlsxWriter x;
    // Row 0 holds the titles used for the mapping and row 1 the single member.
    x.text(0, 0, "会员编号");
    x.text(0, 1, "会员姓名");
    x.text(0, 2, "卡内金额");
    x.text(1, 0, "20001");
    x.text(1, 1, "孙八");
    x.number(1, 2, "30");
    const QString good = home.file("m.xlsx");
    x.save(good);
    {
        TF_M_InputMerber_New dlg(db());
        ASSERT_TRUE(dlg.openFile(good));
        // The field was matched to its column by title, with no choice made by hand.
        EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Mapping->cellWidget(1, 1))->currentText(), "会员姓名");
        dlg.importClick();
        // The second page holds the log of the import.
        EXPECT_EQ(dlg.Pages->currentIndex(), 1);
        EXPECT_TRUE(dlg.Memo1->toPlainText().contains("导入会员：孙八成功"));
    }
    EXPECT_EQ(money("20001"), Money(30));
    // Imported money counts wholly as bonus, since no payment was received for it.
    EXPECT_EQ(db().scalar("select M_Yh_Money from M_Money where M_ID='20001'").toMoney(), Money(30));

    const QString broken = home.file("broken.xlsx");
    { QFile f(broken); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("not a workbook"); }
    TF_M_InputMerber_New dlg(db());
    EXPECT_FALSE(dlg.openFile(broken));
    // Only the start is compared, because the text after it depends on the error.
    EXPECT_TRUE(msgs.last().startsWith("打开EXCEL失败,错误信息:"));
    EXPECT_FALSE(dlg.ImportButton->isEnabled());
    EXPECT_TRUE(dlg.openFile(good));
    // A good file does not bring the button back after a broken one; importing needs a new dialog.
    EXPECT_FALSE(dlg.ImportButton->isEnabled());
    expectStoredValueWhole(db(), "import");
}
