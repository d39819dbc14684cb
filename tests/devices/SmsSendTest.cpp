#include "members/BirthdayMessages.h"
#include "devices/CardReader.h"
#include "core/Scramble.h"
#include "core/IniFile.h"
#include "session/Login.h"
#include "core/Messages.h"
#include "devices/SmsGateway.h"
#include "devices/SmsSend.h"
#include "db/Schema.h"
#include "TestHome.h"

#include <gtest/gtest.h>

namespace {

struct GatewayFixture : ::testing::Test {
    TestHome home;
    std::shared_ptr<LocalSmsGateway> gw = std::make_shared<LocalSmsGateway>();
    RecordingMessageService msgs;
    void SetUp() override
    {
        // The account must exist before login() can succeed; tests that need a logged-in gateway
        // call login() themselves.
        gw->createAccount("shop01", "secret", 1000);
        setSmsGateway(gw);
        setMessageService(&msgs);
    }
    void TearDown() override
    {
        setSmsGateway(nullptr);
        // The service was given the address of a fixture member, which dies with the fixture, so
        // the pointer has to be withdrawn here.
        setMessageService(nullptr);
    }
    void login() { ASSERT_EQ(gw->SkInit("127.0.0.1:8080", "shop01", "secret"), SmsCode::Ok); }
    long long balance()
    {
        // Starts at 0 because the query's result code is ignored.
        long long b = 0;
        gw->SkQueryAccu(b);
        return b;
    }
};

}  // namespace

TEST_F(GatewayFixture, SendRefusalsAndGatewayAnswers)
{
    QString result = "x";
    // A number or text of blanks counts as empty. The number is checked first, then the text, then
    // the gateway's opinion of the content.
    EXPECT_FALSE(SMS_Send("  ", "你好", result));
    EXPECT_EQ(result, "发送手机号为空");
    EXPECT_FALSE(SMS_Send("13800000000", " ", result));
    EXPECT_EQ(result, "短信内容为空");

    // Before the gateway login the content check refuses and nothing goes out.
    EXPECT_EQ(Get_Str("你好"), "用户未登录，请先登录！");
    EXPECT_FALSE(SMS_Send("13800000000", "你好", result));
    EXPECT_EQ(result, "用户未登录，请先登录！");

    login();
    // An empty answer means the content is accepted; otherwise the answer is the reason that
    // SMS_Send passes on.
    EXPECT_EQ(Get_Str("你好"), "");
    gw->addForbiddenWord("发票");
    EXPECT_FALSE(SMS_Send("13800000000", "代开发票", result));
    EXPECT_TRUE(result.contains("发票"));
    // A text refused for its content costs nothing.
    EXPECT_EQ(balance(), 1000);

    // The odd start value shows that the 0 below was really written by SMS_Send.
    int code = -99;
    EXPECT_TRUE(SMS_Send(" 13800000000 ", "生日快乐", result, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(result, "发送完成！");

    // Bad numbers in a list do not stop the good one; they are appended to the result text.
    EXPECT_TRUE(SMS_Send("13800000000,123,456", "生日快乐", result));
    EXPECT_EQ(result, "发送完成！;发送失败的手机号：123,456");

    gw->setBalance("shop01", 5);
    // True means only that the message went to the gateway. A refusal there, such as too little
    // balance, shows in the code and the result text, so callers must look at those as well.
    EXPECT_TRUE(SMS_Send("13800000000", "生日快乐", result, &code));
    EXPECT_EQ(code, SmsCode::NoBalance);
    EXPECT_EQ(result, "余额不足！");
}

// Each step changes the settings file and reads again, so later steps build on the values left by
// earlier ones.
TEST_F(GatewayFixture, ReadIcFollowsTheReaderSettings)
{
    IniFile ini = IniFile::sys_Setup();
    QString number = "unchanged";
    EXPECT_FALSE(Read_IC(number));  // ICzt defaults to false
    EXPECT_EQ(number, "unchanged");
    EXPECT_TRUE(msgs.shown.empty());

    ini.WriteBool("IC", "ICzt", true);
    ini.WriteInteger("IC", "IClx", 2);
    EXPECT_FALSE(Read_IC(number));

    ini.WriteInteger("IC", "IClx", 0);
    // The card password is stored scrambled with cardKeyWord(), and the reading code expects it in
    // that form.
    ini.WriteString("IC", "ICPWD", Scramble::ScrambleText("ffffff", cardKeyWord()));
    EXPECT_FALSE(Read_IC(number));  // no card on the reader
    EXPECT_EQ(msgs.last(), "没找到卡片，请插入4442卡！");
    // The image file plays the card. Its number is padded with blanks to show that Read_IC trims
    // it.
    ASSERT_TRUE(ImageCardReader::writeImage(ImageCardReader::defaultImagePath(CardKind::Contact4442),
                                            QByteArray::fromHex("ffffff"), " 8800123 "));
    EXPECT_TRUE(Read_IC(number));
    EXPECT_EQ(number, "8800123");

    // The setting no longer matches the card's ffffff: the number is still returned, but a message
    // reports the wrong password.
    ini.WriteString("IC", "ICPWD", Scramble::ScrambleText("123456", cardKeyWord()));
    EXPECT_TRUE(Read_IC(number));  // the memory reads without the code
    EXPECT_EQ(msgs.last(), "卡片密码错误！");
    cardSettingsSaved();

    ini.WriteInteger("IC", "IClx", 1);
    // Uses password 123456 because that is what the setting holds since the previous step.
    ASSERT_TRUE(ImageCardReader::writeImage(ImageCardReader::defaultImagePath(CardKind::MifareOne),
                                            QByteArray::fromHex("123456"), "M1-77"));
    EXPECT_TRUE(Read_IC(number));
    EXPECT_EQ(number, "M1-77");
}

namespace {

// Due on the fixed day are S1 by the solar date and L1 by the lunar one; the other three each miss
// for a different reason. The database path comes from home, a base class member and therefore
// already constructed.
struct BirthdayFixture : GatewayFixture {
    DbConnection db{home.file("set.db")};
    TSmsSetup sms;
    const QDateTime now{QDate(2024, 3, 5), QTime(10, 0, 0)};  // lunar 01-25

    void SetUp() override
    {
        // The override replaces the base version, so it must be called, and first: login() below
        // needs the account it creates.
        GatewayFixture::SetUp();
        Schema::createAccountSet(db);
        db.execute("update SMS_SYS set SMS_Name=:v0,SMS_Pass=:v1,hysr=1,hysr_nr=:v2",
                   {"shop01", "secret", "<会员姓名>(<会员卡号>)<生日日期>生日快乐！余额<卡内余额>积分<当前积分>"});
        addMember("S1", "张三", "13800000001", "03-05", 0, Money::parse("12.5"), Money::parse("88.6"));
        addMember("L1", "李四", "13800000002", "01-25", 1, Money(), Money::parse("3"));
        addMember("N1", "王五", "", "03-05", 0, Money(), Money());           // no telephone
        addMember("X1", "赵六", "13800000004", "03-06", 0, Money(), Money());  // not today
        addMember("Y1", "钱七", "13800000005", "03-05", 1, Money(), Money());  // lunar 03-05 is not today
        // Read after the update above, so that sms carries the account, the switch and the message
        // template.
        sms = Login::loadSmsSetup(db);
        login();
    }
    // State 0 stores a solar birthday and 1 a lunar one, both as month-day without a year.
    void addMember(const char* id, const char* name, const char* tel, const char* bir, int state, Money money,
                   Money points)
    {
        db.execute("insert into Member(M_ID,M_Name,M_Tel,M_Birthday,BirState,M_Money,M_Integral) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)",
                   {id, name, tel, bir, state, money, points});
    }
    // The mark is the year of the last greeting that went out, or empty.
    QString mark(const char* id) { return db.scalar("select SrSMS_ZT from Member where M_ID=:v0", {id}).toString(); }
    int records() { return int(db.scalar("select count(*) from SMS_Record").toInt()); }
};

}  // namespace

TEST_F(BirthdayFixture, SolarAndLunarBirthdaysOncePerYear)
{
    ASSERT_TRUE(sms.hysr);
    EXPECT_EQ(SendBirthdayMessages(db, sms, now, "admin"), 2);
    // Sorting by telephone puts S1 (ending in 1) in row 0 and L1 (ending in 2) in row 1.
    const ResultSet rs = db.select("select Tel,nr,M_Name,zt,U_Name,sl,bz,Date_Time from SMS_Record order by Tel");
    ASSERT_EQ(rs.rowCount(), 2);
    // The balance is printed with two decimals, 12.5 as 12.50, while points are rounded to whole
    // numbers, 88.6 to 89.
    EXPECT_EQ(rs.at(0, "nr").toString(), "张三(S1)公历03-05生日快乐！余额12.50积分89");
    EXPECT_EQ(rs.at(1, "nr").toString(), "李四(L1)农历01-25生日快乐！余额0.00积分3");
    EXPECT_EQ(rs.at(0, "zt").toString(), "发送完成！");
    EXPECT_EQ(rs.at(0, "U_Name").toString(), "admin");
    EXPECT_EQ(rs.at(0, "sl").toInt(), 1);
    EXPECT_EQ(rs.at(0, "bz").toString(), "生日提醒");
    EXPECT_EQ(rs.at(0, "Date_Time").toString(), "2024-03-05 10:00:00");
    EXPECT_EQ(mark("S1"), "2024");
    EXPECT_EQ(mark("L1"), "2024");
    EXPECT_EQ(mark("N1"), "");

    // A second start on the same day sends nothing more.
    EXPECT_EQ(SendBirthdayMessages(db, sms, now.addSecs(3600), "admin"), 0);
    EXPECT_EQ(records(), 2);
    // Next year they are due again.
    EXPECT_EQ(SendBirthdayMessages(db, sms, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), "admin"), 1);
}

TEST_F(BirthdayFixture, RefusedSendIsRecordedAndLeavesTheMemberUnmarked)
{
    gw->setBalance("shop01", 5);
    // The return value counts accepted messages, not attempts; both attempts are still recorded.
    // Leaving the members unmarked is what lets the later call try them again.
    EXPECT_EQ(SendBirthdayMessages(db, sms, now, "admin"), 0);
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(db.scalar("select zt from SMS_Record where Tel='13800000001'").toString(), "余额不足！");
    EXPECT_EQ(mark("S1"), "");
    EXPECT_EQ(mark("L1"), "");
    // Once the gateway takes it, the member is marked.
    gw->setBalance("shop01", 1000);
    EXPECT_EQ(SendBirthdayMessages(db, sms, now, "admin"), 2);
    EXPECT_EQ(mark("S1"), "2024");
}

TEST_F(BirthdayFixture, NothingWithoutAccountOrWhenSwitchedOff)
{
    // Both variants are copies of the loaded settings with one value changed, so each shows that
    // this value alone stops the run before a record is written.
    TSmsSetup off = sms;
    off.hysr = false;
    EXPECT_EQ(SendBirthdayMessages(db, off, now, "admin"), 0);
    TSmsSetup noPass = sms;
    noPass.SMS_Pass.clear();
    EXPECT_EQ(SendBirthdayMessages(db, noPass, now, "admin"), 0);
    EXPECT_EQ(records(), 0);
}
