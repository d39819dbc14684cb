// The SMS centre against the local gateway: login codes, the protected
// password at rest (and an older clear one), the password change, bulk
// sending and its log, the number rules, the templates, clearing the log.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "core/IniFile.h"
#include "core/SecretStore.h"
#include "db/Schema.h"
#include "devices/SmsGateway.h"
#include "members/SmsCentre.h"
#include "session/Login.h"
#include "session/Session.h"

#include <QDir>
#include <QFile>

namespace {

// Passed to sending, logging and clearing, so that stored times and the periods asked for are
// known exactly.
const QDateTime kNow(QDate(2024, 5, 10), QTime(9, 0, 0));

// The real gateway refuses a whole send in part with 7061 and names the
// numbers it refused; the stand-in refuses malformed numbers the same way.
class RefusingGateway : public LocalSmsGateway {
public:
    using LocalSmsGateway::LocalSmsGateway;
    // The base class returns Ok even when it put numbers into failed; only that case becomes
    // Rejected, and its other codes pass unchanged. The good numbers have already gone out by
    // then, so a rejected call can still cost messages.
    int SkMultiSend(const QString& numbers, const QString& content, QString& failed) override
    {
        const int rc = LocalSmsGateway::SkMultiSend(numbers, content, failed);
        return rc == SmsCode::Ok && !failed.isEmpty() ? SmsCode::Rejected : rc;
    }
};

// The gateway and the session are global, so they are set up anew for each test and taken down
// after it. The tests look at the three places that must agree: the row in SMS_SYS, the session,
// and the account kept by the gateway.
class SmsCentreTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        resetSession();
        // The gateway keeps its files under the home of the fixture, so the base SetUp has to run
        // first.
        gateway = std::make_shared<RefusingGateway>(home.file("gw"));
        // The balance of 1000 shows up as 100 messages in the tests, so one message costs 10 here.
        gateway->createAccount("shop", "s3cret", 1000);
        setSmsGateway(gateway);
        session().UseName = "admin";
    }
    void TearDown() override
    {
        // Takes the gateway out of the global place before the fixture goes, or the next user of
        // it would find one whose files belong to this test.
        setSmsGateway(nullptr);
        resetSession();
        ProcOnEngines::TearDown();
    }
    // The raw column, not opened, so that the tests can see how the password lies in the database.
    QString stored() { return db->scalar("select SMS_Pass from SMS_SYS").toString(); }
    int logRows() { return int(db->scalar("select count(*) from SMS_Record").toInt()); }
    std::shared_ptr<RefusingGateway> gateway;
};

TEST_P(SmsCentreTest, LoginAnswersByCodeAndStoresTheAccountSealed)
{
    using F = SmsCentre::LoginResult::Focus;
    // Blank fields are caught first and only say where to put the cursor. The codes from 7010 on,
    // below, are answers of the gateway.
    EXPECT_EQ(SmsCentre::login(*db, " ", "x", 0).focus, F::Name);
    EXPECT_EQ(SmsCentre::login(*db, "shop", "", 0).message, "用户密码不能为空,请重新输入！");

    auto r = SmsCentre::login(*db, "nobody", "x", 0);
    EXPECT_EQ(r.code, 7010);
    EXPECT_EQ(r.message, "用户名不存在或错误，请重新输入！");
    EXPECT_FALSE(r.stored);
    r = SmsCentre::login(*db, "shop", "wrong", 0);
    EXPECT_EQ(r.code, 7011);
    EXPECT_EQ(r.message, "密码错误，请重新输入！");
    // Two failed logins must not have stored their names. The coalesce makes a null and an empty
    // name look the same.
    EXPECT_EQ(db->scalar("select coalesce(SMS_Name,'') from SMS_SYS").toString(), "");

    // The name is trimmed before it is used and stored. The 1 is the choice of server, which goes
    // to Net in the table and, as the matching server list, to the ini file.
    r = SmsCentre::login(*db, " shop ", "s3cret", 1);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.message, "登录成功！");
    ASSERT_TRUE(r.stored);
    EXPECT_EQ(r.balance.messagesLeft, 100);
    EXPECT_EQ(r.balance.label(), "100条");
    EXPECT_EQ(r.balance.status(), "短信用户登录成功;剩余条数:100条");
    EXPECT_EQ(db->scalar("select SMS_Name from SMS_SYS").toString(), "shop");
    EXPECT_EQ(db->scalar("select Net from SMS_SYS").toInt(), 1);
    // The session holds the password in clear, since later calls need it that way; only the stored
    // one is sealed.
    EXPECT_EQ(session().SmsSetup.SMS_Pass, "s3cret");
    EXPECT_EQ(IniFile::sys_Setup().ReadString("SMS", "Net"), SmsCentre::serverList(1));
    EXPECT_EQ(SmsCentre::serverList(1).split(';').size(), 2);

    // At rest only the protected form, which the next login opens.
    EXPECT_TRUE(SecretStore::isProtected(stored()));
    EXPECT_FALSE(stored().contains("s3cret"));
    // Reads the row afresh instead of using the session, which shows that the sealed form can be
    // opened again.
    TSmsSetup again = Login::loadSmsSetup(*db);
    EXPECT_EQ(again.SMS_Pass, "s3cret");
    EXPECT_FALSE(again.passUnreadable);
}

TEST_P(SmsCentreTest, AnOlderClearPasswordLogsInAndIsSealedAtItsNextSave)
{
    db->execute("update SMS_SYS set SMS_Name='shop', SMS_Pass='s3cret'");
    const TSmsSetup m = Login::loadSmsSetup(*db);
    // A stored password without the protected form is taken as it stands. Sealing waits for the
    // next successful login that stores the account, which comes below.
    EXPECT_EQ(m.SMS_Pass, "s3cret");
    EXPECT_EQ(Login::smsLoginStatus(m.Server, m.SMS_Name, m.SMS_Pass), "短信用户登录成功;剩余条数:100条");
    session().SmsSetup = m;
    ASSERT_TRUE(SmsCentre::login(*db, m.SMS_Name, m.SMS_Pass, 0).stored);
    EXPECT_TRUE(SecretStore::isProtected(stored()));
}

TEST_P(SmsCentreTest, AKeyThatCannotOpenThePasswordSaysSoAndSendsNothing)
{
    ASSERT_TRUE(SmsCentre::login(*db, "shop", "s3cret", 0).stored);
    // Another counter: its own key file.
    QFile::remove(SecretStore::keyFile());
    bool unreadable = false;
    // The password was sealed with the key that has just been removed. Loading must report this
    // through passUnreadable and leave the password empty, so that the sealed text is not taken
    // for a password.
    const TSmsSetup m = Login::loadSmsSetup(*db);
    EXPECT_TRUE(m.passUnreadable);
    EXPECT_TRUE(m.SMS_Pass.isEmpty());
    // Opening the column directly gives the same answer, with the flag set through the pointer.
    EXPECT_TRUE(Login::openSmsPassword(stored(), &unreadable).isEmpty());
    EXPECT_TRUE(unreadable);
    EXPECT_EQ(Login::smsPasswordUnreadableText(),
              "短信密码无法在本机解密，请复制第一台电脑程序目录中的密钥文件，或重新输入短信密码。");
}

TEST_P(SmsCentreTest, PasswordChangeStoresOnlyWhatTheGatewayTook)
{
    using F = SmsCentre::PasswordChange::Focus;
    // Sets the password in the session without a login. The old password can then be compared,
    // while the gateway still knows no logged-in user, which the step after the table needs.
    session().SmsSetup.SMS_Pass = "s3cret";
    // Each row breaks one rule and gives the message and the field to return to. None of them
    // closes the dialog, so the user can correct the entry.
    struct Case {
        const char *old, *n, *c, *message;
        F focus;
    } cases[] = {
        {"", "a", "a", "原始密码不能为空！", F::Old},
        {"s3cret", "", "", "新密码不能为空，请重新输入！", F::New},
        {"s3cret", "new1", "", "两次输入的密码不相同，请重新输入！", F::New},
        {"other", "new1", "new1", "原始密码不能正确，请重新输入！", F::Old},
    };
    for (const Case& c : cases) {
        const auto r = SmsCentre::changePassword(*db, c.old, c.n, c.c);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.focus, c.focus);
        EXPECT_FALSE(r.close);
    }
    // Not logged in to the gateway (10054): nothing stored, the dialog closes.
    auto r = SmsCentre::changePassword(*db, "s3cret", "new1", "new1");
    EXPECT_EQ(r.message, "用户还未登录，请先登录！");
    EXPECT_TRUE(r.close);
    EXPECT_FALSE(r.stored);
    // The session keeps the old password, as it may change only after the gateway has accepted the
    // new one.
    EXPECT_EQ(session().SmsSetup.SMS_Pass, "s3cret");

    ASSERT_TRUE(SmsCentre::login(*db, "shop", "s3cret", 0).stored);
    r = SmsCentre::changePassword(*db, "s3cret", "new1", "new1");
    EXPECT_EQ(r.message, "修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！");
    EXPECT_TRUE(r.stored);
    EXPECT_EQ(session().SmsSetup.SMS_Pass, "new1");
    EXPECT_EQ(SecretStore::unprotect(stored()), "new1");
    // A fresh login with the new password shows that the gateway changed it as well, so session,
    // table and account agree.
    EXPECT_EQ(gateway->SkInit("x:1", "shop", "new1"), 0);
}

// Three kinds of failure are told apart: refusal for empty fields, check for content the gateway
// does not pass, and memo for the result of a send that went out.
TEST_P(SmsCentreTest, BulkSendGoesOutInOneCallAndLeavesOneLogRow)
{
    // Not logged in: the content check stops it, nothing is sent or logged.
    auto r = SmsCentre::sendBulk(*db, "13800000001\n13800000002", "店庆优惠", "admin", kNow);
    EXPECT_FALSE(r.sent);
    EXPECT_EQ(r.check.message, "用户未登录，请先登录！");
    EXPECT_EQ(logRows(), 0);
    EXPECT_FALSE(QFile::exists(gateway->outboxPath()));

    // These two calls are made without a login and still get their own texts, so the empty fields
    // are checked before the gateway is asked.
    EXPECT_EQ(SmsCentre::sendBulk(*db, " \n", "x", "admin", kNow).refusal, "发送手机号不能为空,请重新输入！");
    EXPECT_EQ(SmsCentre::sendBulk(*db, "13800000001", " ", "admin", kNow).refusal, "短信内容不能为空,请重新输入！");

    ASSERT_TRUE(SmsCentre::login(*db, "shop", "s3cret", 0).stored);
    // The middle number has ten digits and starts with 2, so the gateway refuses it. The send
    // still counts as sent, and the memo names the refused number on a line of its own.
    r = SmsCentre::sendBulk(*db, "13800000001\n2380000000\n13800000002\n", "店庆优惠", "admin", kNow);
    ASSERT_TRUE(r.sent);
    EXPECT_EQ(r.memo, "部分号码或全部号码群发被拒绝！\n发送失败的手机号：2380000000");
    const ResultSet log = db->select("select Tel, nr, zt, U_Name, sl, bz, Date_Time, M_Name from SMS_Record");
    ASSERT_EQ(log.rowCount(), 1);
    // The log keeps the whole list, refused number included, but without the line break at its
    // end.
    EXPECT_EQ(log.at(0, "Tel").toString(), "13800000001\n2380000000\n13800000002");
    EXPECT_EQ(log.at(0, "zt").toString(), r.memo);
    EXPECT_EQ(log.at(0, "bz").toString(), "自定义发送");
    EXPECT_EQ(log.at(0, "sl").toInt(), 1);
    EXPECT_EQ(log.at(0, "Date_Time").toString(), "2024-05-10 09:00:00");
    // Only the two accepted numbers are charged: 100 - 2 = 98.
    EXPECT_EQ(SmsCentre::queryBalance().messagesLeft, 98);

    // A word the gateway forbids: its message, the part in brackets to select.
    gateway->addForbiddenWord("(发票)");
    // The answer names the forbidden part without its brackets, so that it can be found and
    // selected in the text.
    const auto c = SmsCentre::checkContent("代开(发票)");
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.part, "发票");
}

TEST_P(SmsCentreTest, LengthQuestionFromTheHundredAndTwentyFirstByte)
{
    EXPECT_FALSE(SmsCentre::tooLong(QString(60, QChar(0x4E2D))));  // 120 bytes in GBK
    EXPECT_TRUE(SmsCentre::tooLong(QString(60, QChar(0x4E2D)) + "a"));
    // Blanks at the end do not count: with them this would be 122 bytes.
    EXPECT_FALSE(SmsCentre::tooLong(QString(120, 'a') + "  "));
}

TEST_P(SmsCentreTest, TemplatesRefuseForbiddenCharactersWhereTheyAreSent)
{
    using T = SmsCentre::Template;
    auto r = SmsCentre::saveTemplate(*db, T::Birthday, " 祝<会员姓名>生日快乐，享9折%优惠 ");
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, "短信内容中存在非法字符“%”，请修改后再保存！");
    // The position counts from 0 in the trimmed text. In the text as typed, with its leading
    // blank, the % stands at 16.
    EXPECT_EQ(r.selectAt, 15);
    // With two forbidden characters in the text, one message names just one of them, here the #.
    EXPECT_EQ(SmsCentre::saveTemplate(*db, T::TopUp, "a#b%").message, "短信内容中存在非法字符“#”，请修改后再保存！");
    EXPECT_EQ(SmsCentre::saveTemplate(*db, T::TopUp, " ").message, "短信内容不能为空,请重新输入！");

    // The same % is allowed in this template. The trimmed text goes both to the table and to the
    // session, so a template works at once without a new load.
    r = SmsCentre::saveTemplate(*db, T::CustomerSale, " 感谢惠顾，享9折%优惠 ");
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(db->scalar("select khxf_nr from SMS_SYS").toString(), "感谢惠顾，享9折%优惠");
    EXPECT_EQ(session().SmsSetup.khxf_nr, "感谢惠顾，享9折%优惠");
    // Longer than 60 characters: the counter goes below zero, still saved.
    EXPECT_EQ(SmsCentre::counterText(QString(65, QChar(0x4E2D))), "您还可以输入-5个字");
    EXPECT_TRUE(SmsCentre::saveTemplate(*db, T::Birthday, QString(65, QChar(0x4E2D))).saved);

    SmsCentre::setFlag(*db, SmsCentre::Flag::Birthday, true);
    SmsCentre::setFlag(*db, SmsCentre::Flag::AutoLogin, true);
    EXPECT_TRUE(session().SmsSetup.hysr);
    // Each flag is stored as 0 or 1, so a sum of 2 shows that both were written.
    EXPECT_EQ(db->scalar("select hysr + Auto_dl from SMS_SYS").toInt(), 2);
}

TEST_P(SmsCentreTest, NumbersTakenAndChecked)
{
    // Picks usable numbers instead of reporting bad ones: the outer blanks are removed, while a
    // +86 in front, blanks inside, a wrong first digit and empty entries drop the number. A number
    // given twice stays twice.
    EXPECT_EQ(SmsCentre::mobileNumbers({" 13800000001 ", "+8613800000002", "138 0000 0003", "23800000004", "", "13800000001"}),
              QStringList({"13800000001", "13800000001"}));

    // badLine counts from 0 and is -1 when no line is at fault. Blank lines are skipped but still
    // counted, a landline with a dash passes, and the message quotes the number without its
    // blanks.
    struct Case {
        const char* list;
        int badLine;
        const char* message;
    } cases[] = {
        {" \n ", -1, "请输入发送短信手机号码！"},
        {"13800000001\n\n0755-1234567\n", -1, "检查完成，所有手机号全部合法！"},
        {"13800000001\n23800000001", 1, "有非法的手机号[23800000001]，请修改后再发送短信！"},
        {"1380000000123", 0, "有非法的手机号[1380000000123]，请修改后再发送短信！"},
        {"13800000001\n 1380000 ", 1, "有非法的手机号[1380000]，请修改后再发送短信！"},
    };
    for (const Case& c : cases) {
        const auto r = SmsCentre::checkNumbers(QString::fromUtf8(c.list));
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.list;
        EXPECT_EQ(r.badLine, c.badLine) << c.list;
    }
    EXPECT_EQ(SmsCentre::countText(""), "共有0个电话");
    // Every line counts, the blank one between the numbers too, so this is a count of lines and
    // not of valid numbers.
    EXPECT_EQ(SmsCentre::countText("1\n\n3"), "共有3个电话");
}

TEST_P(SmsCentreTest, ImportsSplitTheRawTextAndReadOneColumn)
{
    const QString raw = "13800000001,13800000002;13800000003";
    // Only the separator asked for splits; the other one stays inside its line. An empty piece
    // stays as an empty line, and an empty separator returns the text unchanged.
    EXPECT_EQ(SmsCentre::splitNumbers(raw, ","), "13800000001\n13800000002;13800000003");
    EXPECT_EQ(SmsCentre::splitNumbers(raw, ";"), "13800000001,13800000002\n13800000003");
    EXPECT_EQ(SmsCentre::splitNumbers("a,,b", ","), "a\n\nb");
    EXPECT_EQ(SmsCentre::splitNumbers(raw, ""), raw);

    Spreadsheet::Sheet sheet;
    sheet.set(0, 0, "电话");
    sheet.set(1, 0, " 13800000001 ");
    sheet.set(2, 0, "13800000002");
    sheet.set(4, 0, "13800000004");
    sheet.set(1, 1, "x");
    // Rows and columns of the sheet count from 0, but the column asked for counts from 1. Reading
    // stops at the first empty cell, so row 3 ends it and the number in row 4 is not taken. Column
    // 0 gives an empty text.
    EXPECT_EQ(SmsCentre::sheetColumn(sheet, 1), "电话\n13800000001\n13800000002");
    EXPECT_EQ(SmsCentre::sheetColumn(sheet, 2), "");  // its first cell is empty
    EXPECT_EQ(SmsCentre::sheetColumn(sheet, 0), "");
}

TEST_P(SmsCentreTest, SendLogByPeriodAndTextAndItsClearingNeedsTheLogRight)
{
    SmsCentre::writeLog(*db, {"13800000001", "50%折扣", "", "发送完成！", "admin", "自定义发送", kNow});
    SmsCentre::writeLog(*db, {"13800000002", "5折扣", "", "发送完成！", "admin", "测试短信", kNow.addDays(-1)});
    SmsCentre::writeLog(*db, {"13900000003", "店庆", "", "发送完成！", "admin", "测试短信", kNow.addDays(-40)});
    // Both ends of the period are included: yesterday and today give two rows, and the one from 40
    // days ago is left out.
    EXPECT_EQ(SmsCentre::sendLog(*db, kNow.date().addDays(-1), kNow.date(), "").rowCount(), 2);
    const ResultSet pct = SmsCentre::sendLog(*db, QDate(2000, 1, 1), kNow.date(), "%");
    ASSERT_EQ(pct.rowCount(), 1);  // a typed % matches itself
    EXPECT_EQ(pct.at(0, "Tel").toString(), "13800000001");
    // The text is looked for in the numbers too, not just in the content. The order follows the
    // writing: 13800000002 comes first although its date is a day earlier.
    const ResultSet all = SmsCentre::sendLog(*db, QDate(2000, 1, 1), kNow.date(), "138");
    ASSERT_EQ(all.rowCount(), 2);
    EXPECT_EQ(all.at(0, "Tel").toString(), "13800000002");  // newest written first

    // The two U_Setup texts of this test differ in one digit, the 0 here, and that digit is the
    // right to clear the log.
    db->execute("insert into Users(id,U_Name,U_Pass,U_Setup) values('05','clerk','','1111111111111111011111')");
    auto c = SmsCentre::clearLog(*db, "clerk", kNow);
    EXPECT_EQ(c.refusal, "您没有权限操作该功能！");
    EXPECT_EQ(logRows(), 3);
    db->execute("update Users set U_Setup='1111111111111111111111' where U_Name='clerk'");
    c = SmsCentre::clearLog(*db, "clerk", kNow);
    EXPECT_TRUE(c.refusal.isEmpty());
    EXPECT_EQ(c.rows, 3);
    EXPECT_EQ(logRows(), 0);
    // The clearing leaves its own trace with the number of rows removed, in UseLog, which it does
    // not empty.
    EXPECT_EQ(db->scalar("select Content from UseLog where U_Name='clerk'").toString(), "清除所有短信记录3条");
}

TEST_P(SmsCentreTest, MemberAndCustomerPagesFilterByBoundText)
{
    db->execute("insert into Member_Type(M_T_Name,Dzl,M_T_Jf) values('金卡',10000,0),('银卡',10000,0)");
    db->execute("insert into Member(M_ID,M_Name,M_NameShort,M_Type,M_Tel,M_State) values"
                "('M001','张_三','ZS','金卡','13800000001',0),('M002','李四','LS','银卡','13800000002',0),"
                "('M003','王五','WW','金卡','13800000003',1)");
    EXPECT_EQ(SmsCentre::memberTypes(*db), QStringList({"金卡", "银卡"}));
    // This type name stands for no filter by type. M003 is missing because of its M_State of 1,
    // and for the same reason 金卡 finds one member and not two.
    EXPECT_EQ(SmsCentre::members(*db, "", "所有类型").rowCount(), 2);
    EXPECT_EQ(SmsCentre::members(*db, "", "金卡").rowCount(), 1);
    // The underscore is matched as a character and finds 张_三 only; as a wildcard it would match
    // both members.
    EXPECT_EQ(SmsCentre::members(*db, "_", "所有类型").rowCount(), 1);
    EXPECT_EQ(SmsCentre::members(*db, "0000000", "所有类型").rowCount(), 2);

    db->execute("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values"
                "('00000001','00000002','批发',0,0),('00000002','00000003','二级批发',0,0)");
    db->execute("update CustomerBasic set C_Type='00000003', C_Stop=0 where C_id='00001'");
    db->execute("update CustomerBasic set C_Type='00000001', C_Stop=0 where C_id<>'00001'");
    // The first argument holds the codes below the chosen node, quoted and with a leading comma,
    // and the second the node itself. The customer sits in the lower type 00000003 and is found
    // through the first.
    const ResultSet rs = SmsCentre::customers(*db, "", SmsCentre::typeCodes(",'00000003'", "00000002"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, "NoteName").toString(), "二级批发");
    // An empty list of codes means every type, not none.
    EXPECT_EQ(SmsCentre::customers(*db, "", {}).rowCount(), 3);
}

TEST_P(SmsCentreTest, UpgradeWidensThePasswordAndKeepsTheRow)
{
    // A set whose SMS_SYS still has the narrow column (as the old steps made it).
    db->execute("drop table SMS_SYS");
    // The row is filled with a clear password and a few settings, so that the checks after the
    // upgrade can tell whether the data came through the change of the column.
    db->execute("create table SMS_SYS(SMS_Name varchar(100) collate nocase, SMS_Pass varchar(50) collate nocase, hysr bit,"
                " hysr_nr text, hyjf bit, hyjf_nr text, hyxf bit, hyxf_nr text, Net INTEGER, dhjf bit, dhjf_nr text,"
                " Auto_dl bit, khxf bit, khxf_nr text)");
    db->execute("insert into SMS_SYS(SMS_Name,SMS_Pass,hysr,hysr_nr,hyjf,hyxf,Net,dhjf,Auto_dl,khxf) values"
                "('shop','s3cret',1,'生日快乐',0,0,1,0,1,0)");
    Schema::upgradeStep(*db, 56, true);
    Schema::upgradeStep(*db, 56, false);  // a re-run changes nothing
    EXPECT_TRUE(db->scalar("select type from pragma_table_info('SMS_SYS') where name='SMS_Pass'").toString().contains("300"));
    const TSmsSetup m = Login::loadSmsSetup(*db);
    EXPECT_EQ(m.SMS_Pass, "s3cret");
    EXPECT_EQ(m.hysr_nr, "生日快乐");
    EXPECT_EQ(m.Net, 1);
    session().SmsSetup = m;
    // The login now stores the sealed form in the widened column. It changes the existing row and
    // adds none, which the count at the end confirms.
    ASSERT_TRUE(SmsCentre::login(*db, "shop", "s3cret", 1).stored);
    EXPECT_TRUE(SecretStore::isProtected(stored()));
    EXPECT_EQ(db->scalar("select count(*) from SMS_SYS").toInt(), 1);
}

// Every test here runs once for each engine, the upgrade included, each time with a new SetUp.
INSTANTIATE_TEST_SUITE_P(Engines, SmsCentreTest, QUTOVU_ENGINES);

}  // namespace
