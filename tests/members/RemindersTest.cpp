// The reminders (repayments due, inactive customers, stock alarms,
// birthdays with the year's end and 29 February) and the member follow-up
// and consumption statistics, on a small set with a fixed today.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "core/Lunar.h"
#include "members/MemberStats.h"
#include "members/Reminders.h"

#include <QSet>

namespace {

// Amounts are written as text, so that values such as 0.01 are parsed as decimals and do not pass
// through a double.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// Collects one column as a set, for tests where the order of the rows is open. Rows that come
// twice are not noticed this way, so a test that cares about that checks rowCount as well.
QSet<QString> column(const ResultSet& rs, const char* name)
{
    QSet<QString> out;
    for (int r = 0; r < rs.rowCount(); ++r) out.insert(rs.at(r, QString::fromLatin1(name)).toString());
    return out;
}

// today is handed to every query that depends on the date, so the results do not change with the
// clock of the machine. document and member fill in only the columns these tests need.
class RemindersTest : public ProcOnEngines {
protected:
    const QDate today{2024, 5, 10};

    // Writes a document of 500 of which owing is still open: with the default of 100 the paid
    // amount is 500 - 100 = 400, and discount and prepayment are 0. An owing of "0" makes it fully
    // paid. kind goes to dj_zt and hk to the due date, which may be empty.
    void document(const char* id, int kind, const char* hk, const char* owing = "100", const char* customer = "00001",
                  const char* when = "2024-05-01 10:00:00")
    {
        db->execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,dj_zt,YS_je,SS_je,YH_je,YFK_JE,HK_Date_Time) values"
                    "(:v0,:v1,:v2,'c',:v3,:v4,:v5,:v6,:v7,:v8)",
                    {id, when, customer, kind, m("500"), m("500") - m(owing), m("0"), m("0"), hk});
    }
    void member(const char* id, const char* birthday, int lunar, const char* tel = "13800000000")
    {
        // The id is used for the name too, through the same placeholder. BirState tells whether
        // the birthday text is a solar date (0) or a lunar one (1).
        db->execute("insert into Member(M_ID,M_Name,M_Birthday,BirState,M_Tel,M_State,M_Money) values(:v0,:v0,:v1,:v2,:v3,0,:v4)",
                    {id, birthday, lunar, tel, Money()});
    }
};

// Today, Within and Overdue do not overlap. Within starts tomorrow and includes its last day: with
// 3 days from 10 May it takes the 11th to the 13th, and with 0 days it is empty.
TEST_P(RemindersTest, RepaymentsByDueDate)
{
    using R = Reminders::Repayment;
    document("XS-today", 1, "2024-05-10");
    // A due date with a time part has to be found by its day like the plain ones.
    document("XS-11", 1, "2024-05-11 00:00:00");
    document("XS-13", 4, "2024-05-13");
    document("XS-14", 1, "2024-05-14");
    document("XS-old", 1, "2024-05-01");
    // An open document without a due date counts as overdue, not as left out.
    document("XS-empty", 1, "");
    document("XS-paid", 1, "2024-05-11", "0");
    document("TH-11", 2, "2024-05-11");  // a return is no sale or repair
    struct Case {
        R which;
        int days;
        QSet<QString> ids;
    } cases[] = {
        {R::Today, 0, {"XS-today"}},
        {R::Within, 3, {"XS-11", "XS-13"}},
        {R::Within, 0, {}},
        {R::Overdue, 0, {"XS-old", "XS-empty"}},
        {R::All, 0, {"XS-today", "XS-11", "XS-13", "XS-14", "XS-old", "XS-empty"}},
    };
    // The enum is printed as a number, which is its position in the declaration of Repayment.
    for (const Case& c : cases) EXPECT_EQ(column(Reminders::repayments(*db, c.which, c.days, today), "id"), c.ids) << int(c.which);
    const ResultSet one = Reminders::repayments(*db, R::Today, 0, today);
    EXPECT_EQ(one.at(0, "qk").toMoney(), m("100"));

    // Two open documents of one customer: the number twice.
    db->execute("update CustomerBasic set C_Tel='13800000001' where C_id='00001'");
    EXPECT_EQ(Reminders::phones(Reminders::repayments(*db, R::Within, 3, today), "C_Tel").size(), 2);
}

// Customer 00001 bought 9 days before today, 00002 70 days before, and 00003 never. At 30 days the
// last two are listed, at 365 only the one without a purchase.
TEST_P(RemindersTest, InactiveCustomersByDaysAndSpending)
{
    document("XS1", 1, "", "0", "00001", "2024-05-01 10:00:00");
    document("XS2", 1, "", "0", "00002", "2024-03-01 10:00:00");
    // Puts all customers in the same state, so that only the purchases decide who is listed.
    db->execute("update CustomerBasic set C_Stop=0");
    Reminders::Inactive f;
    f.byDays = true;
    f.days = 30;
    EXPECT_EQ(column(Reminders::inactiveCustomers(*db, f, today), "C_ID"), QSet<QString>({"00002", "00003"}));
    f.days = 365;  // one who never bought stays
    const ResultSet never = Reminders::inactiveCustomers(*db, f, today);
    // An ASSERT, because the next lines read row 0.
    ASSERT_EQ(column(never, "C_ID"), QSet<QString>({"00003"}));
    // Without a purchase the last date is null, but the amount is a real 0, which also lets this
    // customer pass the test by amount below.
    EXPECT_TRUE(never.at(0, "rq").isNull());
    EXPECT_EQ(never.at(0, "zje").toMoney(), Money());
    f.byDays = false;
    f.byAmount = true;
    f.amount = m("100");
    // Both buyers have documents of 500, above the limit of 100, so only the customer with 0
    // remains.
    EXPECT_EQ(column(Reminders::inactiveCustomers(*db, f, today), "C_ID"), QSet<QString>({"00003"}));
    f.byAmount = false;
    // With neither condition on, nothing is filtered and all three customers come back.
    EXPECT_EQ(Reminders::inactiveCustomers(*db, f, today).rowCount(), 3);
}

// The stock of an item is added up over the warehouses before it is compared: P000001 has 6 + 6 =
// 12 against an upper limit of 10, though neither warehouse alone is above it. P000002 has 1
// against a lower limit of 2.
TEST_P(RemindersTest, StockAlarmsAboveAndBelowTheirLimits)
{
    // Removes the stock of the fixture, so that only the four rows below can raise an alarm.
    db->execute("delete from Stock");
    db->execute("insert into Stock(W_Name,P_ID,Part_SL) values('仓库1','P000001',:v0),('仓库2','P000001',:v1),"
                "('仓库1','P000002',:v2),('仓库1','P000003',:v3)",
                {m("6"), m("6"), m("1"), m("500")});
    db->execute("update PartBasic set P_StockUp=:v0, P_StockDown=:v1 where P_ID='P000001'", {m("10"), m("0")});
    db->execute("update PartBasic set P_StockUp=:v0, P_StockDown=:v1 where P_ID='P000002'", {m("0"), m("2")});
    db->execute("update PartBasic set P_StockUp=0, P_StockDown=0 where P_ID='P000003'");  // no limit: never an alarm
    const ResultSet all = Reminders::stockAlarms(*db, Reminders::Alarm::All, "");
    ASSERT_EQ(all.rowCount(), 2);
    // The rows are read by position, so the alarm above the limit has to come before the one below
    // it.
    EXPECT_EQ(all.at(0, "lx").toString(), "超出上限");
    EXPECT_EQ(all.at(0, "sl").toMoney(), m("12"));
    EXPECT_EQ(all.at(1, "lx").toString(), "超出下限");
    EXPECT_EQ(Reminders::stockAlarms(*db, Reminders::Alarm::Lower, "").rowCount(), 1);
    EXPECT_EQ(Reminders::stockAlarms(*db, Reminders::Alarm::All, "P000002").rowCount(), 1);
    // Again % is searched for as it is typed, and no item has it in the searched text.
    EXPECT_EQ(Reminders::stockAlarms(*db, Reminders::Alarm::All, "%").rowCount(), 0);
}

TEST_P(RemindersTest, BirthdaysBySolarAndLunarDatesAcrossTheYearsEnd)
{
    member("solar-today", "05-10", 0);
    member("solar-13", "05-13", 0, "");
    // The lunar text is worked out from today, so it agrees with the query for that day. The byte
    // array is a temporary, but it lives until the end of the statement, long enough for the
    // insert to use its data.
    member("lunar-today", LunarDateFormat(1, today).toUtf8().constData(), 1);
    member("lunar-by-solar", "05-10", 1);  // a lunar date is never the solar one
    member("dec-28", "12-28", 0);
    member("jan-04", "01-04", 0);
    member("jan-05", "01-05", 0);
    member("leap", "02-29", 0);
    // The range includes its last day and may run into the next year: 28 December plus 7 days ends
    // on 4 January, so jan-05 stays out. A birthday on 29 February is due on the 28th in 2023,
    // which has no 29th, and on its own day in 2024.
    struct Case {
        QDate day;
        int days;
        QSet<QString> ids;
    } cases[] = {
        {today, 0, {"solar-today", "lunar-today"}},
        {today, 3, {"solar-today", "solar-13", "lunar-today"}},
        {QDate(2024, 12, 28), 7, {"dec-28", "jan-04"}},
        {QDate(2023, 2, 28), 0, {"leap"}},
        {QDate(2024, 2, 28), 0, {}},
        {QDate(2024, 2, 29), 0, {"leap"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(column(Reminders::birthdays(*db, c.days, c.day), "M_ID"), c.ids) << c.day.toString().toStdString() << "+" << c.days;
    }
    const ResultSet rs = Reminders::birthdays(*db, 0, today);
    EXPECT_TRUE(column(rs, "Remind_bz").contains("公历05-10"));
    // "群发短信" skips the member without a phone.
    EXPECT_EQ(Reminders::phones(Reminders::birthdays(*db, 3, today), "M_Tel").size(), 2);
}

TEST_P(RemindersTest, FollowUpConditions)
{
    using F = MemberStats::FollowUp;
    // The columns after the state are the last purchase, the end of the membership and the
    // balance. Each row lies just inside or just outside a limit: 9 June is exactly 30 days after
    // today, 9 May is yesterday, and 0.01 is the smallest amount above 0.
    db->execute("insert into Member(M_ID,M_Name,M_State,End_Rq,End_Data,M_Money) values"
                "('never','a',0,null,'2024-05-10',:v0),('today','b',0,'2024-05-10 18:00:00','2024-06-08',:v1),"
                "('later','c',0,'2024-05-11','2024-06-09',:v2),('old','d',1,'2023-01-01','2024-05-09',:v3)",
                {m("0"), m("-5"), m("0.01"), m("100")});
    // NoPurchase compares days, so the purchase at 18:00 today still counts with 0 days, and a
    // member without any purchase is listed for every number of days used here. LowBalance
    // includes the limit itself and takes negative balances too.
    struct Case {
        F which;
        int days;
        const char* amount;
        QSet<QString> ids;
    } cases[] = {
        {F::NoPurchase, 0, "0", {"never", "today", "old"}},
        {F::NoPurchase, 30, "0", {"never", "old"}},
        {F::Ending, 30, "0", {"never", "today"}},  // today in, day 30 out, yesterday out
        {F::LowBalance, 0, "0.00", {"never", "today"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(column(MemberStats::followUp(*db, c.which, c.days, m(c.amount), today), "M_ID"), c.ids) << int(c.which);
}

TEST_P(RemindersTest, ConsumptionDetailAndSummaryOfThePeriod)
{
    // Writes one sales line. dj is the price before the discount factor dzl, and cb is the cost of
    // one piece, not of the line. The name is the member number with 名 added, which the filter by
    // name uses at the end.
    auto line = [&](const char* id, const char* when, const char* member, const char* goods, const char* dj, const char* sl,
                    const char* dzl, const char* cb) {
        db->execute("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,DW_ID,DW_Name,dzl,T_P_Unit) values"
                    "(:v0,1,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,'个')",
                    {id, goods, m(dj), m(sl), m(cb), when, member, QString::fromUtf8(member) + "名", m(dzl)});
    };
    line("LS1", "2024-05-01 09:00:00", "M1", "P000001", "100", "2", "0.9", "60");
    // At 20:00 on the last day of the period: that day has to count to its end.
    line("LS2", "2024-05-10 20:00:00", "M1", "P000002", "50", "1", "1", "30");
    line("LS3", "2024-05-03 09:00:00", "M2", "P000001", "100", "1", "1", "60");
    line("LS4", "2024-05-03 09:00:00", "", "P000001", "100", "1", "1", "60");  // no member
    line("XS5", "2024-05-03 09:00:00", "M2", "P000001", "100", "1", "1", "60");  // not the front end
    line("LS6", "2024-04-30 23:59:59", "M2", "P000001", "100", "1", "1", "60");  // before the period

    MemberStats::Period p{QDate(2024, 5, 1), today, "", ""};
    const ResultSet detail = MemberStats::consumptionDetail(*db, p);
    ASSERT_EQ(detail.rowCount(), 3);
    EXPECT_EQ(detail.at(0, "id").toString(), "LS2");  // newest first
    // The oldest line is LS1: 100 * 0.9 = 90 a piece, and 180 for two.
    EXPECT_EQ(detail.at(2, "zhj").toMoney(), m("90"));
    EXPECT_EQ(detail.at(2, "zje").toMoney(), m("180"));

    // p is captured by reference, so each call sees the filters as they are then. The map is
    // sorted by member number, which makes two results comparable whatever the order of the rows.
    auto summary = [&] {
        QMap<QString, QStringList> out;
        const ResultSet rs = MemberStats::consumptionSummary(*db, p);
        for (int r = 0; r < rs.rowCount(); ++r)
            out[rs.at(r, "DW_ID").toString()] = {rs.at(r, "xssl").toMoney().format(0), rs.at(r, "xsje").toMoney().format(2),
                                                 rs.at(r, "xscb").toMoney().format(2), rs.at(r, "lr").toMoney().format(2)};
        return out;
    };
    const auto before = summary();
    // For M1 that is 2 + 1 = 3 pieces, 180 + 50 = 230 in sales, 2 * 60 + 30 = 150 in cost and 80
    // in profit.
    EXPECT_EQ(before.value("M1"), QStringList({"3", "230.00", "150.00", "80.00"}));
    EXPECT_EQ(before.value("M2"), QStringList({"1", "100.00", "60.00", "40.00"}));

    // The goods filter narrows the detail only.
    p.goods = "P000002";
    EXPECT_EQ(MemberStats::consumptionDetail(*db, p).rowCount(), 1);
    EXPECT_EQ(summary(), before);
    p.goods.clear();
    // The filter also finds a member by name, here the name made up by line above, and unlike the
    // goods filter it applies to both results.
    p.member = "M2名";
    EXPECT_EQ(MemberStats::consumptionDetail(*db, p).rowCount(), 1);
    EXPECT_EQ(summary().keys(), QStringList({"M2"}));
}

// Both engines have to give the same sets for the same data.
INSTANTIATE_TEST_SUITE_P(Engines, RemindersTest, QUTOVU_ENGINES);

}  // namespace
