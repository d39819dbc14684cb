// Members: the member's save with its joining fee, edit, delete, card
// change, member types and the automatic upgrade, the top-up with its bonus
// tiers and refunds, and the import, with the stored value held whole after
// each posting, on both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"
#include "BooksCheck.h"
#include "StoredValueCheck.h"
#include "XlsxWriter.h"

#include "db/AccountBalance.h"
#include "members/MemberImport.h"
#include "members/Members.h"
#include "members/TopUp.h"

namespace {

// Runs member, top-up and import operations against the fixture's database and checks the rows
// they leave behind. The builders turn short texts into a member or a payment, the fixture's add
// and posSale post them, and direct selects read the outcome. Many refused or failed calls stand
// between two dumps that must be equal, which shows that they wrote nothing. Within a test the
// steps build on one another, so the expected amounts depend on their order. The message text at
// the end is checked without a database.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// The moment passed to the postings is fixed, so stored times can be compared as text, with
// seconds in M_Money and without them in M_Integral.
const QDateTime kNow(QDate(2024, 5, 6), QTime(10, 0, 0));

// The type has to be the one SetUp inserts. The phone starts with 138, which the search test
// relies on when it looks for 13.
Members::MemberInput person(const char* id, const char* money = "0", int points = 0)
{
    Members::MemberInput in;
    in.id = QString::fromUtf8(id);
    in.name = QStringLiteral("张三");
    in.type = QStringLiteral("普通会员");
    in.money = m(money);
    in.points = points;
    in.joined = kNow.date();
    in.sex = QStringLiteral("男");
    in.tel = QStringLiteral("13800000000");
    return in;
}

// A negative received amount makes the payment a refund, and an empty account brings the refusal
// for a missing account.
TopUp::Payment pay(const char* id, const char* received, const char* bonus = "0", const char* account = "现金")
{
    TopUp::Payment p;
    p.memberId = QString::fromUtf8(id);
    p.received = m(received);
    p.bonus = m(bonus);
    p.settlement = QString::fromUtf8(account);
    p.operatorName = QStringLiteral("admin");
    return p;
}

}  // namespace

class MembersTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts need its db. 李四 is the operator whose
        // rights do not cover the member operations; the refusals for a missing right are tried
        // under his name.
        ProcOnEngines::SetUp();
        db->execute("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz) values('普通会员',:v0,:v1,0,0,'无')", {Money(1), Money(10)});
        db->execute("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other,U_Member)"
                    " values('09','李四','',1,1,'','','','','','','01010101011')");
    }

    // Saves as a new member, with the fee built the way the editor builds it. The stored value
    // comes from the input and the received amount from here, so the two may differ.
    Members::PostResult add(const Members::MemberInput& in, const char* received = "0", const char* account = "现金")
    {
        return Members::saveMember(*db, in, true, Members::editorFee(m(received), QString::fromUtf8(account)), "admin", "", kNow);
    }
    Money money(const char* id) { return db->scalar("select M_Money from Member where M_ID = :v0", {id}).toMoney(); }
    // Checks the stored value and the account books together. Where a bare POS sale was posted or
    // rows were inserted by hand, the tests call expectStoredValueWhole alone.
    void check(const std::string& when)
    {
        expectStoredValueWhole(*db, when);
        expectBooksWhole(*db, when);
    }
    // A POS sale of the member paid in part from the card.
    void posSale(const char* id, const char* member, Money czk)
    {
        // The sale is fixed at 50 and czk is the part paid from the card, the rest being cash: 20
        // from the card leaves 30 in cash. The procedure is called directly, without goods lines,
        // so a test that needs a StockChange row for the sale inserts it itself.
        db->run("exec p_SavePOSCK :id,:Date_Time,:C_id,:C_Name,:W_Name,:InvoiceNO,:YS_je,:SS_je,:YH_je,:Personnel_Name,:bz,:dj_zt,"
                ":Settlement,:SS,:sm,:HK_Date_Time,:YH,:FK_xj,:FK_czk,:FK_xyk,:FK_djq,:U_Name,:XS_CB,:Chain_ID,:th_id,:bcjf,:FK_JF,:XF_JF,:Temp_id",
                {id, "2024-05-06 11:00:00", member, "张三", "仓库1", "", Money(50), Money(50), Money(), "", "", 0, "现金", Money(50), "", "",
                 Money(), Money(50) - czk, czk, Money(), Money(), "admin", Money(), "", "", 0, Money(), 0, ""});
    }
};

TEST_P(MembersTest, JoiningFeeAndPointsAreRecordedWithTheMember)
{
    const Money before = AccountBalance::Getdqje(*db, "现金");
    ASSERT_TRUE(add(person("00001", "100", 50), "80").posted);
    EXPECT_EQ(money("00001"), Money(100));
    const ResultSet t = db->select("select M_M_Money, M_Yh_Money, M_M_bz, Settlement, dqje, M_DataTime from M_Money where M_ID='00001'");
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.at(0, 0).toMoney(), Money(80));
    // The member starts with 100 but paid 80, so the difference of 20 is recorded as bonus. Only
    // the 80 reaches the cash account, and dqje keeps that account's balance after the posting.
    EXPECT_EQ(t.at(0, 1).toMoney(), Money(20));
    EXPECT_EQ(t.at(0, 2).toString(), "添加会员时交费");
    EXPECT_EQ(t.at(0, 4).toMoney(), before + Money(80));
    EXPECT_EQ(AccountBalance::Getdqje(*db, "现金"), before + Money(80));
    EXPECT_EQ(t.at(0, 5).toString(), "2024-05-06 10:00:00");
    const ResultSet p = db->select("select Integral, Integral_bz, Date_Time from M_Integral where M_id='00001'");
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.at(0, 0).toMoney(), Money(50));
    EXPECT_EQ(p.at(0, 1).toString(), "添加会员时增加积分");
    EXPECT_EQ(p.at(0, 2).toString(), "2024-05-06 10:00");
    EXPECT_EQ(db->scalar("select M_NameShort from Member where M_ID='00001'").toString(), "ZS");

    // Stored value 0 and points 0 write neither; a number in use is refused.
    ASSERT_TRUE(add(person("00002")).posted);
    EXPECT_EQ(db->scalar("select count(*) from M_Money where M_ID='00002'").toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from M_Integral where M_id='00002'").toInt(), 0);
    // Taken after the two good saves. The three refusals that follow, for a number in use, a
    // missing account and a missing right, must leave exactly this state.
    const QString dumped = dump();
    const auto dup = add(person("00002", "10"), "10");
    EXPECT_EQ(dup.refusal, "该会员编号已经存在，请重新输入！");
    // A fee without an account, and an operator without the right.
    EXPECT_EQ(add(person("00003", "10"), "10", "").refusal, "请先选择收款帐户！");
    auto noRight = person("00003");
    EXPECT_EQ(Members::saveMember(*db, noRight, true, Members::editorFee(Money(), ""), "李四", "", kNow).refusal, "您没有权限操作该功能！");
    EXPECT_EQ(dump(), dumped);
    check("joining");
}

TEST_P(MembersTest, EditorChecksInOrderAndTheBirthdayRule)
{
    struct Case {
        int month, day;
        const char* refusal;
        const char* stored;
    };
    // 0 and 0 together mean no birthday and are accepted, while a zero month with a day is
    // refused. 29 February passes because no year is known, and 31 April fails because the month
    // has 30 days.
    const Case cases[] = {{2, 29, "", "02-29"}, {13, 1, "请输入正确的会员生日！", ""}, {0, 5, "请输入正确的会员生日！", ""},
                          {0, 0, "", ""},       {4, 31, "请输入正确的会员生日！", ""}, {12, 31, "", "12-31"}};
    for (const Case& c : cases) {
        auto in = person("00001");
        in.birthMonth = c.month;
        in.birthDay = c.day;
        EXPECT_EQ(Members::checkMember(in).text, QString::fromUtf8(c.refusal)) << c.month << "-" << c.day;
        // The text is compared only for accepted dates. It has two digits for month and day, so 2
        // and 29 give 02-29.
        if (!*c.refusal) {
            EXPECT_EQ(Members::birthdayText(c.month, c.day), QString::fromUtf8(c.stored));
        }
    }
    // A number made of a blank counts as empty, and the check names the field so the editor can go
    // to it.
    auto in = person(" ");
    EXPECT_EQ(Members::checkMember(in).field, Members::Field::Id);
    in = person("1");
    in.pass = "12";
    in.passConfirm = "13";
    EXPECT_EQ(Members::checkMember(in).text, "两次输入的密码不相同，请重新输入！");
    // A trailing blank in the confirmation does not count as a difference.
    in.passConfirm = "12 ";
    EXPECT_TRUE(Members::checkMember(in).ok());
}

TEST_P(MembersTest, NextMemberNumber)
{
    // An empty table starts at 00001; with the second argument false nothing is proposed.
    EXPECT_EQ(Members::NextMemberNo(*db, true), "00001");
    EXPECT_EQ(Members::NextMemberNo(*db, false), "");
    ASSERT_TRUE(add(person("00007")).posted);
    ASSERT_TRUE(add(person("120")).posted);
    // 120 is followed by 121, filled up to five digits although 120 itself was stored without
    // leading zeros.
    EXPECT_EQ(Members::NextMemberNo(*db, true), "00121");
    ASSERT_TRUE(add(person("A01")).posted);
    // With A01 among the numbers there is no proposal, and the result is empty.
    EXPECT_EQ(Members::NextMemberNo(*db, true), "");
}

TEST_P(MembersTest, EditKeepsStoredValueAndLogsAPointsChange)
{
    ASSERT_TRUE(add(person("00001", "100", 10), "100").posted);
    // The 999 must be ignored, because an edit does not touch the stored value; it stays at 100.
    // The points do change, from 10 to 25.
    auto in = person("00001", "999", 25);
    in.name = "李四";
    const auto edited = Members::saveMember(*db, in, false, {}, "admin", "", kNow);
    ASSERT_TRUE(edited.posted) << edited.refusal.toStdString() << edited.error.toStdString();
    EXPECT_EQ(money("00001"), Money(100));
    EXPECT_EQ(db->scalar("select M_Name from Member where M_ID='00001'").toString(), "李四");
    // The log holds the change, not the new total: 10 from joining and 15 from the edit add up to
    // 25.
    EXPECT_EQ(db->scalar("select mvalue(sum(Integral)) from M_Integral where M_id='00001'").toMoney(), Money(25));
    EXPECT_EQ(db->scalar("select Integral_bz from M_Integral where M_id='00001' order by id desc LIMIT 1").toString(), "修改会员时调整积分");

    // With business the points stay.
    db->execute("insert into StockChange(id,Zt,P_ID,Sl,DW_ID,W_Name) values('LSX',5,'P000001',:v0,'00001','仓库1')", {Money(0)});
    in.points = 30;
    EXPECT_FALSE(Members::saveMember(*db, in, false, {}, "admin", "", kNow).posted);
    in.points = 25;
    const auto same = Members::saveMember(*db, in, false, {}, "admin", "", kNow);
    EXPECT_TRUE(same.posted) << same.refusal.toStdString() << same.error.toStdString();
    expectStoredValueWhole(*db, "edit");
}

TEST_P(MembersTest, BonusTiersProposeTheHighestQualifyingBonus)
{
    EXPECT_EQ(TopUp::proposeBonus(*db, Money(600)), Money());
    // The amounts are passed twice, as Money and as typed text. The stored description shows 500
    // and 30 without decimals. Tier c pairs the lowest threshold with the largest bonus on purpose
    // for the cases below.
    for (auto [name, cz, yh] : {std::tuple{"a", "100", "10"}, {"b", "500", "30"}, {"c", "50", "40"}})
        ASSERT_EQ(TopUp::saveTier(*db, {name, m(cz), m(yh), cz, yh}, 0), "");
    EXPECT_EQ(db->scalar("select bz from hyczyh where mc='b'").toString(), "储值[500]元，赠送[30]元");
    EXPECT_EQ(TopUp::saveTier(*db, {" ", Money(), Money(), "", ""}, 0), "优惠名称不能为空！");
    struct Case {
        const char *received, *bonus;
    };
    // 600 reaches the three tiers and gets 40 from c, not the 30 of the higher threshold b, so the
    // largest bonus decides. A threshold is met by the exact amount: 50 qualifies and 49.99 does
    // not. A refund gets no bonus.
    for (const Case c : {Case{"600", "40"}, {"49.99", "0"}, {"100", "40"}, {"50", "40"}, {"-30", "0"}})
        EXPECT_EQ(TopUp::proposeBonus(*db, m(c.received)), m(c.bonus)) << c.received;
}

TEST_P(MembersTest, TopUpRefundAndTheirGuards)
{
    ASSERT_TRUE(add(person("00001")).posted);
    const Money before = AccountBalance::Getdqje(*db, "现金");
    // The card gains 90 plus the bonus of 10, the account only the 90. The refund of 30 then
    // lowers both, to 70 on the card and 60 above the starting balance.
    ASSERT_TRUE(TopUp::postTopUp(*db, pay("00001", "90", "10"), kNow).posted);
    EXPECT_EQ(money("00001"), Money(100));
    EXPECT_EQ(db->scalar("select dqje from M_Money where M_ID='00001'").toMoney(), before + Money(90));
    ASSERT_TRUE(TopUp::postTopUp(*db, pay("00001", "-30"), kNow).posted);
    EXPECT_EQ(money("00001"), Money(70));
    EXPECT_EQ(AccountBalance::Getdqje(*db, "现金"), before + Money(60));

    const QString dumped = dump();
    // The card holds 70 at this point, so a refund of 80 is more than it can give back.
    EXPECT_EQ(TopUp::postTopUp(*db, pay("00001", "-80"), kNow).refusal, "退款金额不能大于卡内金额！");
    EXPECT_EQ(TopUp::postTopUp(*db, pay("00001", "10", "-1"), kNow).refusal, "赠送金额不能为负数！");
    EXPECT_EQ(TopUp::postTopUp(*db, pay("00001", "10", "0", ""), kNow).refusal, "请先选择收款账户！");
    auto other = pay("00001", "10");
    other.operatorName = "李四";  // no stored-value right
    EXPECT_EQ(TopUp::postTopUp(*db, other, kNow).refusal, "您没有权限操作该功能！");
    EXPECT_EQ(dump(), dumped);
    check("top-up and refund");
    // The amounts appear as the texts passed in, not as formatted from the payment, and the lines
    // are separated by a carriage return.
    EXPECT_EQ(TopUp::confirmText(pay("00001", "10"), "10.00", "0.00"),
              "会员编号：00001\r实收金额：10.00\r优惠金额：0.00\r收款账户：现金\r请确定以前的交费信息是否正确？");
}

TEST_P(MembersTest, TheStoredValueStaysWholeThroughEveryChange)
{
    ASSERT_TRUE(add(person("00001", "100"), "80").posted);
    check("joining");
    ASSERT_TRUE(TopUp::postTopUp(*db, pay("00001", "50", "5"), kNow).posted);
    check("top-up");
    ASSERT_TRUE(TopUp::postTopUp(*db, pay("00001", "-25"), kNow).posted);
    check("refund");
    posSale("LS20240506-0001", "00001", Money(20));
    // 100 from joining, plus 50 and a bonus of 5, less the refund of 25 and the 20 paid from the
    // card, leaves 110.
    EXPECT_EQ(money("00001"), Money(110));
    expectStoredValueWhole(*db, "POS sale");

    // Card change: everything of the member follows, the log tells it.
    ASSERT_TRUE(db->execute("insert into M_Integral(M_id,Integral,Integral_bz) values('00001',:v0,'x')", {Money(3)}));
    // Both rows carry 00001 in DW_ID. The card change must move the one under the POS sale's
    // number to 00009 and leave CK1 alone.
    db->execute("insert into StockChange(id,Zt,P_ID,Sl,DW_ID,W_Name) values('LS20240506-0001',5,'P000001',:v0,'00001','仓库1'),"
                "('CK1',5,'P000001',:v0,'00001','仓库1')",
                {Money(0)});
    // The blanks around the new number are cut off before it is stored and logged.
    ASSERT_TRUE(Members::changeCard(*db, "00001", " 00009 ", "丢卡", "admin", kNow).posted);
    EXPECT_EQ(db->scalar("select count(*) from Member where M_ID='00009'").toInt(), 1);
    // The three rows are the joining fee, the top-up and the refund. The sale paid from the card
    // adds no row here.
    EXPECT_EQ(db->scalar("select count(*) from M_Money where M_ID='00009'").toInt(), 3);
    EXPECT_EQ(db->scalar("select count(*) from M_Integral where M_id='00009'").toInt(), 1);
    EXPECT_EQ(db->scalar("select C_id from PJ_CK where id='LS20240506-0001'").toString(), "00009");
    EXPECT_EQ(db->scalar("select DW_ID from StockChange where id='LS20240506-0001'").toString(), "00009");
    EXPECT_EQ(db->scalar("select DW_ID from StockChange where id='CK1'").toString(), "00001");
    EXPECT_EQ(db->scalar("select Content from UseLog order by rowid desc LIMIT 1").toString(), "会员换卡：由卡号00001 换成00009 备注：丢卡");
    expectStoredValueWhole(*db, "card change");

    // Deleting: refused with business or with records; without them the member goes.
    EXPECT_EQ(Members::deleteRefusal(*db, "00009"), "该会员已经发生过业务，不能删除！");
    // 00002 has no sale, only the record of its joining fee, and that alone already blocks the
    // deletion. 00003 has neither, so just the operator's right stands in the way.
    ASSERT_TRUE(add(person("00002", "10"), "10").posted);
    EXPECT_EQ(Members::deleteMember(*db, "00002", "admin").refusal, "该会员已经有交费或积分记录，不能删除！");
    ASSERT_TRUE(add(person("00003")).posted);
    EXPECT_EQ(Members::deleteMember(*db, "00003", "李四").refusal, "您没有权限操作该功能！");
    ASSERT_TRUE(Members::deleteMember(*db, "00003", "admin").posted);
    EXPECT_TRUE(Members::member(*db, "00003").isEmpty());
    expectStoredValueWhole(*db, "delete");
}

TEST_P(MembersTest, CardChangeToANumberInUseIsRefused)
{
    ASSERT_TRUE(add(person("00001", "10"), "10").posted);
    ASSERT_TRUE(add(person("00002")).posted);
    const QString dumped = dump();
    // The member's own present number is refused like the number of another member, so a change to
    // the same card is not taken as a harmless repeat.
    for (const char* to : {"00002", "00001"})
        EXPECT_EQ(Members::changeCard(*db, "00001", to, "", "admin", kNow).refusal, "该会员卡号已经存在，请重新输入！") << to;
    EXPECT_EQ(Members::changeCard(*db, "00001", "  ", "", "admin", kNow).refusal, "更换的新卡号不能为空！");
    EXPECT_EQ(Members::changeCard(*db, "00001", "00005", "", "李四", kNow).refusal, "您没有权限操作该功能！");
    EXPECT_EQ(dump(), dumped);
    ASSERT_TRUE(Members::changeCard(*db, "00001", "00005", "", "admin", kNow).posted);
    EXPECT_EQ(db->scalar("select Content from UseLog order by rowid desc LIMIT 1").toString(), "会员换卡：由卡号00001 换成00005 备注：");
}

TEST_P(MembersTest, TypesIntervalNamesAndTheAutomaticUpgrade)
{
    Members::TypeInput gold{"金卡", m("0.9"), Money(10), Money(1000), Money(5000), "1000", "5000"};
    ASSERT_TRUE(Members::saveType(*db, gold, 0, "", "admin").posted);
    EXPECT_EQ(db->scalar("select sjbz from Member_Type where M_T_Name='金卡'").toString(), "升级区间为：1000元至5000元");
    const QString dumped = dump();
    Members::TypeInput bad = gold;
    bad.name = "银卡";
    bad.sx = Money(6000);
    EXPECT_EQ(Members::saveType(*db, bad, 0, "", "admin").refusal, "升级区间下限不能大于上限，请重新输入！");
    bad = gold;
    // This copy still has the stored name 金卡, so the answer also shows that the discount is
    // checked before the name.
    bad.dzl = m("1.01");
    EXPECT_EQ(Members::saveType(*db, bad, 0, "", "admin").refusal, "折扣率应该大于0小于1，请重新输入！");
    EXPECT_EQ(Members::saveType(*db, gold, 0, "", "admin").refusal, "该会员类型已经存在，请重新输入！");
    // The row id marks an edit of an existing type, where 0 stands for a new one. The old name
    // goes along with it, since members and discounts refer to the type by name.
    const int64_t gid = db->scalar("select rowid from Member_Type where M_T_Name='金卡'").toInt();
    auto renamedToOther = gold;
    renamedToOther.name = "普通会员";
    EXPECT_EQ(Members::saveType(*db, renamedToOther, gid, "金卡", "admin").refusal, "该会员类型已经存在，请重新输入！");
    EXPECT_EQ(Members::saveType(*db, gold, 0, "", "李四").refusal, "您没有权限操作该功能！");
    EXPECT_EQ(dump(), dumped);
    Members::TypeInput zero{"零", Money(), Money(), Money(), Money(), "0.00", "0.00"};
    EXPECT_EQ(Members::intervalText(zero), "无");

    // A consumption right on the lower bound gets the grade.
    auto in = person("00001", "100");
    // The stored value of 100 covers the 20 paid from the card. The whole sale of 50 counts as
    // consumption, which lands exactly on the 1000 where the interval of 金卡 begins.
    in.consume = Money(950);
    in.autoUpgrade = true;
    ASSERT_TRUE(add(in, "100").posted);
    posSale("LS1", "00001", Money(20));  // consumption 950 + 50 = 1000
    EXPECT_EQ(db->scalar("select M_Type from Member where M_ID='00001'").toString(), "金卡");

    // A rename takes the members and the grade's goods discounts along.
    db->execute("insert into Member_dzl(hylx,P_ID,dzl) values('金卡','P000001',:v0)", {m("0.8")});
    auto renamed = gold;
    renamed.name = "钻石卡";
    ASSERT_TRUE(Members::saveType(*db, renamed, gid, "金卡", "admin").posted);
    EXPECT_EQ(db->scalar("select M_Type from Member where M_ID='00001'").toString(), "钻石卡");
    EXPECT_EQ(db->scalar("select hylx from Member_dzl").toString(), "钻石卡");
    // The renamed type is still held by 00001, so it cannot be deleted; the unused type 零 can.
    EXPECT_EQ(Members::deleteType(*db, "钻石卡", "admin").refusal, "该类型已经有会员在使用，不能删除！");
    ASSERT_TRUE(Members::saveType(*db, zero, 0, "", "admin").posted);
    ASSERT_TRUE(Members::deleteType(*db, "零", "admin").posted);
    EXPECT_EQ(Members::typeNames(*db), QStringList({"普通会员", "钻石卡"}));
}

TEST_P(MembersTest, EverySaveFailedAtEachStatementLeavesTheDatabaseAsItWas)
{
    ASSERT_TRUE(add(person("00001", "100", 5), "100").posted);
    ASSERT_TRUE(Members::saveType(*db, {"金卡", m("0.9"), Money(), Money(1), Money(2), "1", "2"}, 0, "", "admin").posted);
    db->execute("insert into Member_dzl(hylx,P_ID,dzl) values('金卡','P000001',:v0)", {m("0.8")});
    const int64_t gid = db->scalar("select rowid from Member_Type where M_T_Name='金卡'").toInt();
    auto edited = person("00001", "100", 9);
    // Each save is committed in the end, so the order matters: the edit and the top-up need 00001,
    // which the card change turns into 00008. The edit raises the points from 5 to 9 so that its
    // log row is written as well.
    const std::vector<std::pair<const char*, std::function<Members::PostResult()>>> saves = {
        {"add", [&] { return add(person("00002", "50", 5), "40"); }},
        {"edit", [&] { return Members::saveMember(*db, edited, false, {}, "admin", "", kNow); }},
        {"top-up", [&] { return TopUp::postTopUp(*db, pay("00001", "30", "3"), kNow); }},
        {"card change", [&] { return Members::changeCard(*db, "00001", "00008", "x", "admin", kNow); }},
        {"type", [&] { return Members::saveType(*db, {"白金卡", m("0.8"), Money(), Money(1), Money(2), "1", "2"}, gid, "金卡", "admin"); }},
    };
    for (const auto& [name, save] : saves) {
        const QString before = dump();
        int failed = 0;
        // Makes statement 1 fail, then 2, and so on, until n lies beyond the last statement and
        // the save goes through. A save of five statements would fail five times and post on the
        // sixth try.
        for (int n = 1;; ++n) {
            db->failAtStatement(n);
            const auto r = save();
            // Switched off before the result is looked at, so that dump and the checks run
            // undisturbed.
            db->failAtStatement(0);
            if (r.posted) break;
            ++failed;
            // An injected failure must arrive as an error. A refusal here would mean that the save
            // stopped for a business reason and the statement was not tested.
            ASSERT_FALSE(r.error.isEmpty()) << name << " " << n << r.refusal.toStdString();
            ASSERT_EQ(dump(), before) << name << " statement " << n;
            // Ends the loop if a save does not succeed at all.
            ASSERT_LT(n, 60) << r.error.toStdString();
        }
        // At least two failing points show that the save has more than one statement, so undoing a
        // half-finished one was really tried.
        EXPECT_GE(failed, 2) << name;
        expectStoredValueWhole(*db, name);
    }
}

TEST_P(MembersTest, ImportCreditsBalancesAsBonusAndLogsPoints)
{
    XlsxWriter x;
    // The last heading belongs to no field, which leaves the type without a column.
    const char* heads[] = {"会员编号", "会员姓名", "卡内金额", "会员积分", "会员生日", "加入日期", "类型X"};
    for (int c = 0; c < 7; ++c) x.text(0, c, QString::fromUtf8(heads[c]));
    x.text(1, 0, "10001");
    x.text(1, 1, "王五");
    x.number(1, 2, "120.5");
    x.number(1, 3, "30");
    x.text(1, 4, "03-08");
    x.text(1, 5, "2023-01-02");
    x.text(2, 0, "10002");
    // A balance of zero writes no money record, and points that are not a number are taken as 0;
    // the row is still imported.
    x.number(2, 2, "0");
    x.text(2, 3, "abc");
    x.text(3, 0, "10001");  // a number in use fails alone
    x.text(5, 0, "10003");  // after the empty number: not read
    const QString path = home.file("members.xlsx");
    x.save(path);
    const auto book = MemberImport::open(path);
    auto map = MemberImport::autoMap(book.titles);
    // Columns in the map count from 1, so that 0 can mean no column. The number is in the first
    // column and gives 1.
    EXPECT_EQ(map[MemberImport::Id], 1);
    EXPECT_EQ(map[MemberImport::Type], 0);
    MemberImport::ColMap none{};
    EXPECT_EQ(MemberImport::check(none), "请选会员编号对应字段！");
    // Imported balances are no income: 10001 gets 0 received and 120.5 as bonus, and the cash
    // balance must be the same after the run.
    const Money cash = AccountBalance::Getdqje(*db, "现金");
    const auto out = MemberImport::run(*db, book, map, "admin", "", kNow);
    // 10001 and 10002 go in. The second 10001 is the one failure and does not undo the others.
    EXPECT_EQ(out.imported, 2);
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(out.lines.first(), "开始导入数据");
    EXPECT_EQ(out.lines.last(), "导入会员完成；导入成功2个，导入失败1个");
    EXPECT_EQ(db->scalar("select Content from UseLog order by rowid desc LIMIT 1").toString(), "导入会员；导入成功2个，导入失败1个");
    const ResultSet a = db->select("select M_Money, M_Integral, M_Birthday, Add_RQ, M_Type from Member where M_ID='10001'");
    EXPECT_EQ(a.at(0, 0).toMoney(), m("120.5"));
    EXPECT_EQ(a.at(0, 1).toMoney(), Money(30));
    EXPECT_EQ(a.at(0, 2).toString(), "03-08");
    EXPECT_EQ(a.at(0, 3).toString(), "2023-01-02");
    const ResultSet t = db->select("select M_M_Money, M_Yh_Money, M_M_bz, Settlement from M_Money where M_ID='10001'");
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.at(0, 0).toMoney(), Money());
    EXPECT_EQ(t.at(0, 1).toMoney(), m("120.5"));
    EXPECT_EQ(t.at(0, 2).toString(), "导入会员时交费");
    EXPECT_EQ(AccountBalance::Getdqje(*db, "现金"), cash);
    EXPECT_EQ(db->scalar("select Integral_bz from M_Integral where M_id='10001'").toString(), "导入会员时增加积分");
    EXPECT_EQ(db->scalar("select count(*) from M_Money where M_ID='10002'").toInt(), 0);
    EXPECT_EQ(db->scalar("select M_Integral from Member where M_ID='10002'").toMoney(), Money());
    EXPECT_TRUE(Members::member(*db, "10003").isEmpty());
    check("import");
}

TEST_P(MembersTest, SearchFiltersAndTheTopUpRecords)
{
    auto a = person("00013", "0");
    a.name = "王_小";
    ASSERT_TRUE(add(a).posted);
    auto b = person("00002");
    b.tel = "13912345678";
    b.disabled = true;
    ASSERT_TRUE(add(b).posted);
    ASSERT_TRUE(add(person("00003")).posted);
    EXPECT_EQ(Members::search(*db, "13", "", false).rowCount(), 2);  // 00013 and the phone 138... of 00003
    // The last argument lets disabled members in, which adds 00002 with its phone 139.
    EXPECT_EQ(Members::search(*db, "13", "", true).rowCount(), 3);
    // The underscore is a wildcard in SQL's LIKE and would match all three members; a single hit
    // shows that it is searched as a plain character.
    EXPECT_EQ(Members::search(*db, "_", "", true).rowCount(), 1);
    EXPECT_EQ(Members::search(*db, "", "无此类型", true).rowCount(), 0);
    EXPECT_EQ(TopUp::activeMembers(*db, "", Members::allTypes()).rowCount(), 2);

    // The two top-ups lie one second apart on either side of midnight. A range ending on 5 May
    // must still include 23:59:59 and leave out the next day's first second.
    ASSERT_TRUE(TopUp::postTopUp(*db, pay("00013", "10"), QDateTime(QDate(2024, 5, 5), QTime(23, 59, 59))).posted);
    ASSERT_TRUE(TopUp::postTopUp(*db, pay("00003", "20"), QDateTime(QDate(2024, 5, 6), QTime(0, 0, 0))).posted);
    EXPECT_EQ(TopUp::records(*db, QDate(2024, 5, 5), QDate(2024, 5, 5), "").rowCount(), 1);
    EXPECT_EQ(TopUp::records(*db, QDate(2024, 5, 5), QDate(2024, 5, 6), "").rowCount(), 2);
    // The phone is not searched on the records.
    EXPECT_EQ(TopUp::records(*db, QDate(2024, 5, 1), QDate(2024, 5, 6), "138").rowCount(), 0);
    const ResultSet r = TopUp::records(*db, QDate(2024, 5, 6), QDate(2024, 5, 6), "00003");
    EXPECT_EQ(r.at(0, "zje").toMoney(), Money(20));
}

TEST(TopUpTextTest, MessageFillsEveryPlaceholder)
{
    // The card number stands at both ends to show that repeated placeholders are filled too. The
    // name loses its outer blanks, the consumption amounts and the points of this posting come out
    // as zero, and the birthday is empty.
    const QString t = TopUp::messageText(
        "<会员卡号>|<会员姓名>|<交费金额>|<优惠金额>|<消费金额>|<累计消费>|<本次积分>|<当前积分>|<卡内余额>|<当前日期>|<当前时间>|<生日日期>|<会员卡号>",
        "00001", " 张三 ", Money(80), Money(20), 15, Money(100), kNow);
    EXPECT_EQ(t, "00001|张三|80.00|20.00|0.00|0.00|0|15|100.00|2024-05-06|10:00:00||00001");
}

// Tests written with TEST_P run only through an instantiation; this one repeats the suite for the
// parameters in QUTOVU_ENGINES.
INSTANTIATE_TEST_SUITE_P(Engines, MembersTest, QUTOVU_ENGINES);
