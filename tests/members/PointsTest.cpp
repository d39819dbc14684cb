// Member points: the points scheme with its category rates and special
// goods, the changes by hand with their log, the history of manual, earned
// and spent points, and the reset, with the points held whole after each
// change, on both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"
#include "StoredValueCheck.h"

#include "members/Members.h"
#include "members/Points.h"

namespace {

// The one clock of this file. posSale writes its date, 2024-05-06, as text, so a change here must
// be made there too, or the one-day periods in the history test miss the sales.
const QDateTime kNow(QDate(2024, 5, 6), QTime(10, 0, 0));

}  // namespace

// Each test starts from two members, 00001 and 00002, who joined with 100 points, and changes them
// through change or posSale. The tests compare dump() before and after a refused or failed save,
// and call expectPointsWhole at the end of a chain of changes.
class PointsTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        db->execute("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz) values('普通会员',:v0,:v1,0,0,'无')", {Money(1), Money(10)});
        // The digits of U_Member are this user's rights, all on at first. The scheme test turns
        // the second one off to get a refusal, and the reset test shows that even all of them do
        // not replace being admin.
        db->execute("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other,U_Member)"
                    " values('09','李四','',1,1,'','','','','','','11111111111')");
        for (const char* id : {"00001", "00002"}) {
            Members::MemberInput in;
            in.id = id;
            in.name = QStringLiteral("张三");
            in.type = QStringLiteral("普通会员");
            in.points = 100;
            in.joined = kNow.date();
            // Joining with points writes a log row of its own, which is why the tests below count
            // one row more per member than they make. A failed ASSERT in SetUp also keeps the test
            // body from running.
            ASSERT_TRUE(Members::saveMember(*db, in, true, Members::editorFee(Money(), "现金"), "admin", "", kNow).posted);
        }
    }
    int64_t points(const char* id) { return db->scalar("select M_Integral from Member where M_ID = :v0", {id}).toMoney().roundToUnits(); }
    // A negative current means "read the stored points now". A test that plays a dialog opened
    // earlier passes the number it saw then, for example 100 while 20 are stored.
    Points::PostResult change(const char* id, int64_t n, bool deduct, int64_t current = -1)
    {
        Points::Change c;
        c.member = id;
        c.n = n;
        c.deduct = deduct;
        c.current = current < 0 ? points(id) : current;
        c.note = QStringLiteral("手工");
        return Points::change(*db, c, "admin", kNow);
    }
    // A POS sale of the member earning and spending points.
    void posSale(const char* id, const char* member, int earned, int spent)
    {
        // The values are given in the order of the placeholders, 29 of each, so a parameter added
        // to the call needs its value at the same place. earned goes to :bcjf and spent to :XF_JF;
        // the sale itself is 50, paid in full through :FK_xj.
        db->run("exec p_SavePOSCK :id,:Date_Time,:C_id,:C_Name,:W_Name,:InvoiceNO,:YS_je,:SS_je,:YH_je,:Personnel_Name,:bz,:dj_zt,"
                ":Settlement,:SS,:sm,:HK_Date_Time,:YH,:FK_xj,:FK_czk,:FK_xyk,:FK_djq,:U_Name,:XS_CB,:Chain_ID,:th_id,:bcjf,:FK_JF,:XF_JF,:Temp_id",
                {id, "2024-05-06 11:00:00", member, "张三", "仓库1", "", Money(50), Money(50), Money(), "", "", 0, "现金", Money(50), "", "",
                 Money(), Money(50), Money(), Money(), Money(), "admin", Money(), "", "", earned, Money(), spent, ""});
    }
};

TEST_P(PointsTest, ChangesByHandWithTheirLog)
{
    ASSERT_TRUE(change("00001", 30, false).posted);
    EXPECT_EQ(points("00001"), 130);
    ASSERT_TRUE(change("00001", 30, true).posted);
    EXPECT_EQ(points("00001"), 100);
    // Ordered by id, the rows come as they were written, so row 0 is the joining and the two
    // changes follow as rows 1 and 2.
    const ResultSet log = db->select("select Integral, Integral_bz, U_Name from M_Integral where M_id = '00001' order by id");
    ASSERT_EQ(log.rowCount(), 3);  // joining, +30, -30
    EXPECT_EQ(log.at(1, 0).toMoney(), Money(30));
    // The caller passes a positive n and the deduct flag; the log holds the signed number.
    EXPECT_EQ(log.at(2, 0).toMoney(), Money(-30));
    EXPECT_EQ(log.at(2, 1).toString(), "手工");

    // All of them may go; one more is refused and changes nothing.
    const QString before = dump();
    EXPECT_EQ(change("00001", 101, true).refusal, Points::deductText());
    EXPECT_EQ(dump(), before);
    // 0 writes nothing.
    EXPECT_TRUE(change("00001", 0, true).posted);
    EXPECT_EQ(dump(), before);
    // The upper limit is inclusive: 100 of 100 may be deducted and leaves 0, where 101 was refused
    // above.
    ASSERT_TRUE(change("00001", 100, true).posted);
    EXPECT_EQ(points("00001"), 0);
    expectPointsWhole(*db, "changes");
}

// The deduction has to be judged by the points stored at the time of saving. Against the 100 of
// the dialog 50 would pass, but the sale left 100 - 80 = 20, so it is refused with the same text
// as any deduction that is too large.
TEST_P(PointsTest, DeductionRefusedWhenTheTillSpentThePointsMeanwhile)
{
    const int64_t opened = points("00001");  // the dialog shows 100
    posSale("LS001", "00001", 0, 80);
    const QString before = dump();
    // opened is passed on purpose: without it the helper would read the fresh 20 and the outdated
    // dialog would not be tested.
    const auto r = change("00001", 50, true, opened);
    EXPECT_FALSE(r.posted);
    EXPECT_EQ(r.refusal, Points::deductText());
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(points("00001"), 20);
    expectPointsWhole(*db, "after the till");
}

TEST_P(PointsTest, HistoryListsManualEarnedAndSpentPoints)
{
    posSale("LS002", "00002", 12, 50);
    ASSERT_TRUE(change("00002", 5, false).posted);
    const ResultSet h = Points::history(*db, kNow.date(), kNow.date(), "00002");
    // One sale that both earns and spends gives two rows, so the four are the joining, +12, -50
    // and the manual +5.
    ASSERT_EQ(h.rowCount(), 4);
    // Each row becomes "note:points" and is looked up with contains, so the order of the history
    // is not part of this test.
    QStringList lines;
    for (int r = 0; r < h.rowCount(); ++r) lines << h.at(r, "Integral_bz").toString() + ":" + h.at(r, "Integral").toMoney().toString();
    EXPECT_TRUE(lines.contains("销售积分:12")) << lines.join(",").toStdString();
    EXPECT_TRUE(lines.contains("积分消费扣除:-50")) << lines.join(",").toStdString();
    EXPECT_TRUE(lines.contains("手工:5"));
    // A filter of blanks counts as no filter: the four rows of 00002 and the joining of 00001.
    EXPECT_EQ(Points::history(*db, kNow.date(), kNow.date(), "   ").rowCount(), 5);
    EXPECT_EQ(Points::history(*db, kNow.date().addDays(1), kNow.date().addDays(1), "").rowCount(), 0);
    // A typed % is taken as a character to find, not as a wildcard; as a wildcard it would list
    // all five rows.
    EXPECT_EQ(Points::history(*db, kNow.date(), kNow.date(), "%").rowCount(), 0);
    expectPointsWhole(*db, "history");
}

TEST_P(PointsTest, ResetOnlyByAdminAndLogged)
{
    posSale("LS003", "00002", 7, 0);
    const QString before = dump();
    // The name decides here, not the rights: this user has every digit of U_Member set and is
    // still refused.
    EXPECT_EQ(Points::reset(*db, true, true, "李四", kNow).refusal, "该功能只能admin用户操作！");
    EXPECT_EQ(dump(), before);
    const auto r = Points::reset(*db, true, true, "admin", kNow);
    ASSERT_TRUE(r.posted) << r.error.toStdString();
    // The placeholder :v0 stands twice in the statement and takes one value. Any member with
    // points or a consumed amount left over would be counted.
    EXPECT_EQ(db->scalar("select count(*) from Member where M_Integral <> :v0 or M_Consume <> :v0", {Money()}).toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from M_Integral where Integral_bz = '清除所有会员积分'").toInt(), 2);
    EXPECT_EQ(db->scalar("select count(*) from UseLog where Content in ('清除所有会员积分','清除所有会员累计金额')").toInt(), 2);
    expectPointsWhole(*db, "reset");
}

// Each save is run again and again with its first, second, third and so on statement made to fail,
// and every failure must leave the database as it was. The run that gets through shows that n has
// passed the last statement of the save, which ends the loop.
TEST_P(PointsTest, SavesAreAllOrNothing)
{
    // Gives the reset a consumed amount to clear, so that this part of it has real work to undo as
    // well.
    db->execute("update Member set M_Consume = :v0", {Money(10)});
    // The order of the entries matters: the increase leaves 100 + 3 = 103, which is the current
    // value the deduction passes. Both pass it themselves, so the helper does no read of its own
    // while a failure is armed.
    const std::pair<const char*, std::function<Points::PostResult()>> saves[] = {
        {"increase", [&] { return change("00001", 3, false, 100); }},
        {"deduction", [&] { return change("00001", 3, true, 103); }},
        {"reset", [&] { return Points::reset(*db, true, true, "admin", kNow); }},
        {"category rate", [&] { return Points::setCategoryRate(*db, 1, Money(3), true, "admin"); }},
    };
    for (const auto& [name, save] : saves) {
        const QString before = dump();
        int failed = 0;
        for (int n = 1;; ++n) {
            db->failAtStatement(n);
            const auto r = save();
            // The failure is switched off before anything else, since dump() and the checks below
            // use the same connection.
            db->failAtStatement(0);
            if (r.posted) break;
            ++failed;
            // A broken statement has to come back as an error. An empty error means the save was
            // refused by a rule, and then the loop would prove nothing about undoing.
            ASSERT_FALSE(r.error.isEmpty()) << name << " " << n << r.refusal.toStdString();
            ASSERT_EQ(dump(), before) << name << " statement " << n;
            // Ends the loop if a save never succeeds.
            ASSERT_LT(n, 40);
        }
        // At least one run must have failed, or the armed failure never reached the save.
        EXPECT_GE(failed, 1) << name;
        expectPointsWhole(*db, name);
    }
}

TEST_P(PointsTest, SchemeCategoryRatesAndSpecialGoods)
{
    Points::saveEarning(*db, Points::JfByAmount, Money(10), Money(1), true);
    // The seven flags are stored as one text of digits in the same order, here 1000001, which rq3
    // gives back below.
    Points::Week week{true, false, false, false, false, false, true};
    // Doubling reads back as off, yet the dates, the weekdays and the multiple are kept and can be
    // read again.
    Points::saveDoubling(*db, false, true, QDate(2024, 5, 1), QDate(2024, 5, 3), week, true, 3);
    // With paying by points off the rate reads as 0, whatever number came with it; switched on,
    // the same 100 is read back.
    Points::savePaying(*db, false, Money(100));
    const Points::Scheme s = Points::scheme(*db);
    EXPECT_EQ(s.earning, 0);
    EXPECT_EQ(s.perAmount, Money(10));
    EXPECT_EQ(s.points, Money(1));
    EXPECT_TRUE(s.specialPriceExcluded);
    EXPECT_EQ(s.doubling, Points::JfDoubleOff);
    EXPECT_EQ(s.rq1, "2024-05-01");
    EXPECT_EQ(s.rq3, "1000001");
    EXPECT_EQ(s.multiple, 3);
    EXPECT_EQ(s.pointsPerYuan, Money());
    Points::savePaying(*db, true, Money(100));
    EXPECT_EQ(Points::scheme(*db).pointsPerYuan, Money(100));

    // A tree of three levels: the rate goes one level down, not deeper.
    db->execute("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType,jf) values('00000002','00000101','子类',0,0,0)");
    db->execute("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType,jf) values('00000101','00000201','孙类',0,0,0)");
    // setCategoryRate takes the ID of the row, not the code in Child_Num, so the ID is looked up
    // first.
    const int64_t id = db->scalar("select ID from Part_Class where Child_Num = '00000002'").toInt();
    EXPECT_EQ(Points::wholeRate(Money::parse("12.5")), Money(12));
    // The rate is cut to whole points before it is stored, 12.5 to 12. The true carries it to the
    // direct child 00000101, while the grandchild 00000201 keeps its 0.
    ASSERT_TRUE(Points::setCategoryRate(*db, id, Money::parse("12.5"), true, "admin").posted);
    auto rate = [&](const char* code) { return db->scalar("select jf from Part_Class where Child_Num = :v0", {code}).toInt(); };
    EXPECT_EQ(rate("00000002"), 12);
    EXPECT_EQ(rate("00000101"), 12);
    EXPECT_EQ(rate("00000201"), 0);
    // Only the second digit changes, from 1 to 0. The refused call then leaves the rate at 12
    // instead of 5.
    db->execute("update Users set U_Member = '10111111111' where U_Name = '李四'");
    EXPECT_FALSE(Points::setCategoryRate(*db, id, Money(5), false, "李四").posted);
    EXPECT_EQ(rate("00000002"), 12);

    Points::setSpecial(*db, "P000001", true, 5);
    EXPECT_EQ(db->scalar("select P_jf from PartBasic where P_ID = 'P000001'").toInt(), 5);
    // The 5 is passed again with the flag off, and 0 is what gets stored: goods that are not
    // special keep no points of their own.
    Points::setSpecial(*db, "P000001", false, 5);
    const ResultSet g = Points::specialGoods(*db, "", "P000001");
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.at(0, "P_jf").toInt(), 0);
    EXPECT_FALSE(g.at(0, "P_jf_zt").toBool());
}

TEST_P(PointsTest, RememberedNotes)
{
    // The text is split into lines, each is trimmed and blank ones are dropped. The flag keeps two
    // separate lists, so the notes saved under true do not show under false.
    Points::saveNotes(*db, true, "  退货扣除\n兑换礼品\n ");
    EXPECT_EQ(Points::notes(*db, true), QStringList({"退货扣除", "兑换礼品"}));
    EXPECT_TRUE(Points::notes(*db, false).isEmpty());
}

// Runs each TEST_P above once for every engine in the list; without this line none of them would
// run.
INSTANTIATE_TEST_SUITE_P(Engines, PointsTest, QUTOVU_ENGINES);
