// The sales, customer and staff analyses and the commissions over small
// fixtures, on both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "analyses/SalesAnalyses.h"
#include "money/Commission.h"

#include <map>
#include <ranges>

using namespace SalesAnalyses;

namespace {

// Amounts are written as text, so a value such as 0.0001 reaches Money::parse without passing
// through a floating-point literal.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }
QString u(const char* t) { return QString::fromUtf8(t); }

// One StockChange row, filled by position in the tests' brace lists: a new field belongs at the
// end with a default, or the later values of existing lists shift into the wrong columns. Kind 4
// is a sale and 5 a return. The cost is per unit, while tc is the amount for the whole line.
struct Line {
    const char* id;
    int zt;
    const char* goods;
    const char* qty;  // signed as stored: returns negative
    const char* price;
    const char* when = "2024-03-05 10:00:00";
    const char* customerId = "00001";
    const char* customer = "客户1";
    const char* staff = "张三";
    const char* cost = "60";
    const char* tc = "0";
    const char* user = "admin";
    const char* dzl = "1";
};

// One PJ_CK row, filled by position like Line. Kind 1 is a sale, 2 a return, 3 a customer's
// payment and 4 a repair; for returns the tests give due, paid and cost as negative amounts.
struct Doc {
    const char* id;
    int djZt;
    const char* when;
    const char* due;
    const char* paid = "0";
    const char* customerId = "00001";
    const char* customer = "客户1";
    const char* staff = "张三";
    const char* note = "";  // nullptr: a null note
    const char* discount = "0";
    const char* cost = "0";
    const char* user = "admin";
};

// The helpers write rows straight into the tables and the tests read them back through
// SalesAnalyses and Commission. Goods lines and documents are separate inputs: lines() does not
// create a document, nor docs() a line. A test therefore fills just the table its analysis reads,
// or both where figures from the two meet, as in the tracking and the sales report.
class SalesAnalysesTest : public ProcOnEngines {
protected:
    void lines(std::initializer_list<Line> ls)
    {
        for (const Line& l : ls)
            db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,T_P_Unit,dzl,"
                        "Personnel_Name,tcje,ch,ys) values(:v0,:v1,'',:v2,:v3,:v4,:v5,:v6,:v7,'仓库1',:v8,:v9,'个',:v10,:v11,:v12,'','')",
                        {u(l.id), l.zt, u(l.goods), m(l.price), m(l.qty), m(l.cost), u(l.when), u(l.user), u(l.customer), u(l.customerId),
                         m(l.dzl), u(l.staff), m(l.tc)});
    }
    // The paid amount goes into SS_je and again into FK_xj, with zero in the other FK_ columns, so
    // each document counts as paid by a single means.
    void docs(std::initializer_list<Doc> ds)
    {
        for (const Doc& d : ds)
            db->execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,YFK_JE,Personnel_Name,bz,dj_zt,U_Name,XS_CB,"
                        "FK_xj,FK_czk,FK_xyk,FK_djq,FK_JF) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v5,:v7,:v7,:v7,:v7)",
                        {u(d.id), u(d.when), u(d.customerId), u(d.customer), m(d.due), m(d.paid), m(d.discount), Money(), u(d.staff),
                         d.note ? Value(u(d.note)) : Value(), d.djZt, u(d.user), m(d.cost)});
    }
    static ReportFilter march()
    {
        ReportFilter f;
        f.from = QDate(2024, 3, 1);
        f.to = QDate(2024, 3, 31);
        return f;
    }
    // The rate matters to the profit mode, where "5" means 5 percent; the tier modes take their
    // values from the rows that tier() adds, and the goods mode from the tc of the lines.
    void staff(const char* id, const char* name, int mode, const char* rate = "0", bool stopped = false)
    {
        db->execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop,Personnel_Tc,Personnel_Tc_Je) values(:v0,:v1,:v2,:v3,:v4)",
                    {u(id), u(name), stopped ? 1 : 0, mode, m(rate)});
    }
    // The bounds, value and text come from Commission::makeTier, so the stored row has the form
    // the program itself builds. Kind 0 pays a percentage of the sales, kind 1 a fixed amount.
    void tier(const char* id, const char* name, const char* low, const char* high, const char* value, int kind)
    {
        const Commission::Tier t = Commission::makeTier(m(low), m(high), m(value), Commission::TierKind(kind));
        db->execute("insert into Personnel_Tc(Personnel_id,Personnel_Name,Tc_SX,Tc_XX,Tc_zt,Tc_JE,Tc_bz) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)",
                    {u(id), u(name), t.Tc_SX, t.Tc_XX, kind, t.Tc_JE, t.Tc_bz});
    }
};

// The sale is 10 × 100 = 1000 and the return 2 × 100 = 200, which leaves 800. Running both orders
// shows that a group opened by a return ends with the same figures as one opened by a sale.
TEST_P(SalesAnalysesTest, SummaryOfTenSoldAndTwoReturnedInEitherOrder)
{
    // The return is stored first one time and last the other.
    for (bool returnFirst : {true, false}) {
        // Without this the second round would add its rows to those of the first and double every
        // figure.
        db->execute("delete from StockChange");
        if (returnFirst) lines({{"XT1", 5, "P000001", "-2", "100"}});
        lines({{"CK1", 4, "P000001", "10", "100"}});
        if (!returnFirst) lines({{"XT1", 5, "P000001", "-2", "100"}});
        SCOPED_TRACE(returnFirst ? "return first" : "sale first");
        const ResultSet g = summary(*db, march(), ByGoods);
        ASSERT_EQ(g.rowCount(), 1);
        EXPECT_EQ(g.at(0, "xssl").toMoney(), m("10"));
        EXPECT_EQ(g.at(0, "thsl").toMoney(), m("2"));
        EXPECT_EQ(g.at(0, "zsl").toMoney(), m("8"));
        EXPECT_EQ(g.at(0, "dj").toMoney(), m("100"));
        EXPECT_EQ(g.at(0, "zje").toMoney(), m("800"));
        // Cost follows the net quantity, 8 × 60 = 480, which leaves 800 − 480 = 320 for lr.
        EXPECT_EQ(g.at(0, "cb").toMoney(), m("480"));
        EXPECT_EQ(g.at(0, "lr").toMoney(), m("320"));
        for (SummaryBy v : {ByCategory, ByCustomer, ByEmployee}) {
            const ResultSet s = summary(*db, march(), v);
            ASSERT_EQ(s.rowCount(), 1);
            EXPECT_EQ(s.at(0, "xsje").toMoney(), m("1000"));
            EXPECT_EQ(s.at(0, "thje").toMoney(), m("200"));
            EXPECT_EQ(s.at(0, "zje").toMoney(), m("800"));
        }
    }
}

TEST_P(SalesAnalysesTest, SummaryNamesEmptyCounterpartsAndReturnsOnly)
{
    lines({{"CK1", 4, "P000001", "1", "50", "2024-03-05 10:00:00", "", "", ""}, {"XT1", 5, "P000002", "-2", "10"}});
    const ResultSet c = summary(*db, march(), ByCustomer);
    ASSERT_EQ(c.rowCount(), 2);
    EXPECT_EQ(c.at(0, "khmc").toString(), u("无卡会员"));
    const ResultSet e = summary(*db, march(), ByEmployee);
    EXPECT_EQ(e.at(0, "ygmc").toString(), u("无经办人"));
    // The name shown in the list is handed back as the key of the drill-down, so it has to be
    // turned back into the empty employee; a literal match would find no line.
    EXPECT_EQ(summaryLines(*db, march(), ByEmployee, u("无经办人")).rowCount(), 1);
    auto f = march();
    f.kind = MoveSaleReturn;
    const ResultSet r = summary(*db, f, ByGoods);
    ASSERT_EQ(r.rowCount(), 1);
    // With sales filtered out, the net figures keep the sign of the return: −2 pieces and −2 × 10
    // = −20.
    EXPECT_EQ(r.at(0, "xssl").toMoney(), Money());
    EXPECT_EQ(r.at(0, "zsl").toMoney(), m("-2"));
    EXPECT_EQ(r.at(0, "zje").toMoney(), m("-20"));
}

// A drill-down by goods keeps the customer and employee filters. One by customer or by employee
// takes its own key in place of the filter for that same column, and the employee view leaves the
// customer filter aside as well.
TEST_P(SalesAnalysesTest, DrillDownsApplyTheirOwnFilters)
{
    lines({{"CK1", 4, "P000001", "2", "100", "2024-03-05 10:00:00", "00001", "客户1", "张三", "60", "0", "admin", "0.9"},
           {"CK2", 4, "P000001", "1", "100", "2024-03-06 10:00:00", "00002", "客户2", "李四"},
           {"CK3", 4, "P000002", "1", "30", "2024-03-07 10:00:00", "00001", "客户1", "李四"}});
    auto f = march();
    f.partner = u("客户1");
    // CK2 sold the same goods to 客户2, so a dropped customer filter would give two rows here.
    const ResultSet goods = summaryLines(*db, f, ByGoods, "P000001");
    ASSERT_EQ(goods.rowCount(), 1);  // the customer filter stays
    EXPECT_EQ(goods.at(0, "zje").toMoney(), m("180"));  // price × quantity × discount
    f.partner.clear();
    f.handler = u("李四");
    EXPECT_EQ(summaryLines(*db, f, ByGoods, "P000001").rowCount(), 1);
    EXPECT_EQ(summaryLines(*db, f, ByEmployee, u("张三")).rowCount(), 1);  // not the employee list's choice
    f.handler.clear();
    f.partner = u("客户2");
    // The customer view is keyed by number, not by name. The filter still says 客户2, yet CK1 and
    // CK3 of customer 00001 are expected.
    EXPECT_EQ(summaryLines(*db, f, ByCustomer, "00001").rowCount(), 2);  // the row's own customer
    EXPECT_EQ(summaryLines(*db, f, ByEmployee, u("李四")).rowCount(), 2);  // every customer
    // The goods text matches goods columns, not document numbers; an
    // apostrophe is text.
    ReportFilter t = march();
    t.text = "CK1";
    EXPECT_EQ(summary(*db, t, ByGoods).rowCount(), 0);
    t.text = "000002";
    EXPECT_EQ(summary(*db, t, ByCustomer).rowCount(), 1);
    // Pasted into the statement as it stands, this text would close the quote and add a condition
    // true for each row, and P000001 and P000002 would come back. As a bound or escaped value it
    // matches nothing.
    t.text = "x' or '1'='1";
    EXPECT_EQ(summary(*db, t, ByGoods).rowCount(), 0);
    // The text is cleared first so that the partner alone decides the next result.
    t.text.clear();
    t.partner = u("客户1' or '1'='1");
    EXPECT_EQ(summary(*db, t, ByGoods).rowCount(), 0);
}

// Both ends belong to the period down to the second. Each line has quantity 1, so the sum of 2
// stands for CK2 and CK3, the first and last second of March.
TEST_P(SalesAnalysesTest, PeriodEdgesAsTheDayText)
{
    lines({{"CK1", 4, "P000001", "1", "10", "2024-02-29 23:59:59"},
           {"CK2", 4, "P000001", "1", "10", "2024-03-01 00:00:00"},
           {"CK3", 4, "P000001", "1", "10", "2024-03-31 23:59:59"},
           {"CK4", 4, "P000001", "1", "10", "2024-04-01 00:00:00"}});
    EXPECT_EQ(summary(*db, march(), ByGoods).at(0, "xssl").toMoney(), m("2"));
}

// Types form a tree through Father_Num: 00000003 lies under 00000002, which lies under 00000001.
// Customer 00002 is moved to the lowest type so that filtering by type has something to find.
TEST_P(SalesAnalysesTest, RankingCountsBackOfficeSalesOfCustomers)
{
    db->execute("insert into Customer_Type(Father_Num,Child_Num,NoteName) values('0','00000001','所有客户')");
    db->execute("insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','00000002','批发')");
    db->execute("insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000002','00000003','批发二级')");
    db->execute("update CustomerBasic set C_Type = '00000003' where C_id = '00002'");
    lines({{"CK1", 4, "P000001", "1", "100"},
           {"CK2", 4, "P000001", "1", "50", "2024-03-06 10:00:00", "00001", "客户一"},  // renamed
           {"LS1", 4, "P000001", "5", "100"},                                            // POS
           {"CK3", 4, "P000001", "9", "100", "2024-03-05 10:00:00", "99999", "散客"},     // no customer
           {"CK4", 4, "P000001", "1", "20", "2024-03-05 10:00:00", "00002", "客户2"},
           {"XT1", 5, "P000001", "-1", "30", "2024-03-05 10:00:00", "00003", "客户3"}});
    // Grouping goes by customer number: the lines under the names 客户1 and 客户一 add up to 100 + 50 =
    // 150. The order is by amount, 150, 20, −30.
    const ResultSet c = rankingByCustomer(*db, march());
    ASSERT_EQ(c.rowCount(), 3);
    EXPECT_EQ(c.at(0, "khid").toString(), "00001");
    EXPECT_EQ(c.at(0, "zje").toMoney(), m("150"));
    EXPECT_EQ(c.at(2, "khid").toString(), "00003");  // returns only: last
    EXPECT_EQ(c.at(2, "zje").toMoney(), m("-30"));
    // The lines behind the ranking are CK1, CK2, CK4 and XT1; the POS sale and the line of the
    // unknown customer 99999 stay out here too.
    EXPECT_EQ(rankingLines(*db, march()).rowCount(), 4);
    auto f = march();
    f.categories = {"00000003", "00000002"};  // a type with its sub-types
    // The filter carries both numbers, but the one customer sold to among them is 00002, so only
    // the lower type gets a row.
    const ResultSet t = rankingByType(*db, f);
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.at(0, "khlx").toString(), u("批发二级"));
    EXPECT_EQ(rankingByCustomer(*db, f).rowCount(), 1);
}

// The last purchase date is expected from the lines and the spending and debt from the documents,
// so both are filled. trackingList reads the database once; trackingFilter then picks rows from
// that result with a given today, which keeps the test independent of the clock.
TEST_P(SalesAnalysesTest, TrackingByLastPurchaseSpendingAndDebt)
{
    const QDate today(2024, 3, 31);
    lines({{"CK1", 4, "P000001", "1", "100", "2024-02-29 18:00:00", "00001"},  // 31 days ago
           {"CK2", 4, "P000001", "1", "100", "2024-03-01 09:00:00", "00002"},  // 30 days ago
           {"HH1", 4, "P000001", "1", "100", "2024-01-01 09:00:00", "00003"},  // an exchange sets no date
           {"XT1", 5, "P000001", "-1", "100", "2024-03-01 09:00:00", "00003"}});
    docs({{"CK1", 1, "2024-02-29 18:00:00", "100", "100", "00001"},
          {"CK2", 1, "2024-03-01 09:00:00", "100", "40", "00002", "客户2", "张三", nullptr},  // a null note counts
          {"HH1", 1, "2024-01-01 09:00:00", "70", "100", "00003"},
          {"LS1", 1, "2024-03-01 09:00:00", "500", "0", "00003", "客户3", "张三", "POS销售"}});
    const ResultSet list = trackingList(*db);
    ASSERT_EQ(list.rowCount(), 3);
    // Customer 00003 has an exchange and a return but no plain sale, hence no date.
    EXPECT_EQ(list.at(2, "xsrq").toString(), QString());
    // The POS document of 500 is left out, so only the 70 of HH1 counts.
    EXPECT_EQ(list.at(2, "xsje").toMoney(), m("70"));
    // CK2 owes 100 − 40 = 60. In SQL a null note compared with a text gives unknown, so a bare
    // inequality on the note would drop this document and the debt with it.
    EXPECT_EQ(list.at(1, "qkje").toMoney(), m("60"));
    auto ids = [&](const Tracking& t) {
        QStringList out;
        const ResultSet r = trackingFilter(list, t, today);
        for (int i = 0; i < r.rowCount(); ++i) out << r.at(i, "c_id").toString();
        return out.join(',');
    };
    Tracking t;
    t.days = 30;
    // The limit is strict: 31 days since the last purchase qualifies and exactly 30 does not. A
    // customer without a date qualifies as well.
    EXPECT_EQ(ids(t), "00001,00003");
    t.second = true;
    // With second set in this kind, only customers without a purchase date remain, whatever the
    // days say.
    EXPECT_EQ(ids(t), "00003");
    Tracking s;
    s.kind = Tracking::Spending;
    s.compare = ">";
    s.amount = m("80");
    EXPECT_EQ(ids(s), "00001,00002");
    Tracking d;
    d.kind = Tracking::Debt;
    d.compare = "<>";
    // The amount stays at its default of zero, so "<>" finds the 60 owed by 00002 and the credit
    // of 70 − 100 = −30 of 00003.
    EXPECT_EQ(ids(d), "00002,00003");
    d.second = true;  // 无欠款的客户: a credit as well
    // The setting second outweighs the "<>" still in compare: balances of zero or less are kept, 0
    // for 00001 and −30 for 00003.
    EXPECT_EQ(ids(d), "00001,00003");
}

TEST_P(SalesAnalysesTest, EventsByKindAndCustomer)
{
    docs({{"CK1", 1, "2024-03-05 09:00:00", "100", "60"},
          {"XT1", 2, "2024-03-06 09:00:00", "-20", "-20"},
          {"SK1", 3, "2024-03-07 09:00:00", "0", "40"},
          {"WX1", 4, "2024-03-08 09:00:00", "30", "30", "00002", "客户2"}});
    // Kind 0 asks for all kinds. Rows come newest first, so WX1 is row 0 and CK1 row 3, with 100 −
    // 60 = 40 in qk.
    const ResultSet all = events(*db, march(), 0);
    ASSERT_EQ(all.rowCount(), 4);
    EXPECT_EQ(all.at(0, "id").toString(), "WX1");
    // A repair gets no text for its kind, yet its row is still listed.
    EXPECT_EQ(all.at(0, "sjlx").toString(), QString());
    EXPECT_EQ(all.at(1, "sjlx").toString(), u("客户付款"));
    EXPECT_EQ(all.at(3, "qk").toMoney(), m("40"));
    EXPECT_EQ(events(*db, march(), 2).rowCount(), 1);
    auto f = march();
    f.partner = u("客户2");
    EXPECT_EQ(events(*db, f, 0).rowCount(), 1);
}

// Each day or month of the period must have a row even when nothing was sold, newest first. The
// lines supply quantities, sales and profit, the documents the amounts due and paid.
TEST_P(SalesAnalysesTest, DailyAndMonthlyReportsFillTheCalendar)
{
    lines({{"CK1", 4, "P000001", "2", "100", "2024-01-20 10:00:00"},
           {"XT1", 5, "P000001", "-1", "100", "2024-03-14 10:00:00", "00001", "客户1", "张三", "60", "0", "张三"}});
    docs({{"CK1", 1, "2024-01-20 10:00:00", "200", "150"},
          {"SK1", 3, "2024-01-20 11:00:00", "0", "50"},
          {"WX1", 4, "2024-01-20 12:00:00", "90", "90"}});
    const ResultSet month = salesReport(*db, QDate(2024, 1, 15), QDate(2024, 3, 14), true, QString());
    ASSERT_EQ(month.rowCount(), 3);
    EXPECT_EQ(month.at(0, "rq").toString(), "2024-03");
    EXPECT_EQ(month.at(2, "rq").toString(), "2024-01");
    EXPECT_EQ(month.at(2, "xsje").toMoney(), m("200"));
    // Two pieces at 100 with a cost of 60 give 2 × (100 − 60) = 80.
    EXPECT_EQ(month.at(2, "xslr").toMoney(), m("80"));
    EXPECT_EQ(month.at(2, "ysje").toMoney(), m("200"));  // receipts and repairs change nothing
    EXPECT_EQ(month.at(2, "ssje").toMoney(), m("150"));
    EXPECT_EQ(month.at(2, "qkje").toMoney(), m("50"));
    // Here xssl is net of returns, unlike in summary(), where returned pieces stand in thsl and
    // xssl holds sales alone.
    EXPECT_EQ(month.at(0, "xssl").toMoney(), m("-1"));
    // The start lies after the end, but both fall in March, and the monthly report still gives
    // that month.
    EXPECT_EQ(salesReport(*db, QDate(2024, 3, 15), QDate(2024, 3, 10), true, QString()).rowCount(), 1);
    const ResultSet day = salesReport(*db, QDate(2024, 2, 1), QDate(2024, 2, 29), false, QString());
    ASSERT_EQ(day.rowCount(), 29);
    EXPECT_EQ(day.at(0, "rq").toString(), "2024-02-29");
    // Row 10 counted back from 29 February is the 19th, a day without sales; it must hold zero.
    EXPECT_EQ(day.at(10, "xsje").toMoney(), Money());
    // daysTo leaves out the starting day, hence the + 1: 8856 + 1 = 8857 rows. The long span
    // checks that filling the calendar has no lower limit on its length.
    EXPECT_EQ(salesReport(*db, QDate(2000, 1, 1), QDate(2024, 3, 31), false, QString()).rowCount(),
              QDate(2000, 1, 1).daysTo(QDate(2024, 3, 31)) + 1);
    const ResultSet op = salesReport(*db, QDate(2024, 3, 14), QDate(2024, 3, 14), false, u("张三"));
    EXPECT_EQ(op.at(0, "xssl").toMoney(), m("-1"));
    // The operator is matched with the user who entered the line, not with its employee: CK1 has
    // 张三 as employee but admin as user, so its 200 must not appear.
    EXPECT_EQ(salesReport(*db, QDate(2024, 1, 20), QDate(2024, 1, 20), false, u("张三")).at(0, "xsje").toMoney(), Money());
    // The length of the text sets the period: "2024-01" means the whole month, "2024-03-14" the
    // single day.
    EXPECT_EQ(salesReportLines(*db, "2024-01").rowCount(), 1);
    EXPECT_EQ(salesReportLines(*db, "2024-03-14").rowCount(), 1);
}

// One employee per mode or edge case, numbered in the order of the want table below. Sales are due
// minus discount, profit is sales minus cost, and both come from the documents; the goods mode
// alone is paid from the lines.
TEST_P(SalesAnalysesTest, CommissionsByMode)
{
    staff("01", "零号", Commission::StaffTcNone);
    staff("02", "按件", Commission::StaffTcByGoods);
    staff("03", "等级", Commission::StaffTcTierPercent);
    staff("04", "利润", Commission::StaffTcProfitPercent, "5");
    staff("05", "固定", Commission::StaffTcTierAmount);
    staff("06", "越界", Commission::StaffTcTierPercent);
    staff("07", "无销", Commission::StaffTcTierAmount);
    staff("08", "停用", Commission::StaffTcProfitPercent, "10", true);
    tier("03", "等级", "0", "1000", "2", 0);  // the total equals its upper bound
    // A total of 1000 lies in both tiers of 等级. The first pays 2 percent, 20; the second would pay
    // 90.
    tier("03", "等级", "500", "2000", "9", 0);  // overlaps: the first wins
    tier("05", "固定", "0", "5000", "50", 1);
    tier("06", "越界", "0", "10", "3", 0);
    tier("07", "无销", "0", "100", "8", 1);  // a tier from 0 pays without sales
    // 等级 sells 1100 − 100 = 1000 with a profit of 500. 利润 has 300 − 100 = 200 in sales against 500
    // − 80 = 420 in cost, so the profit is −220 and 5 percent of it −11: a loss lowers the
    // commission below zero.
    docs({{"CK1", 1, "2024-03-05 09:00:00", "1100", "1100", "00001", "客户1", "等级", "", "100", "500"},
          {"CK2", 1, "2024-03-05 09:00:00", "300", "300", "00001", "客户1", "利润", "", "0", "500"},
          {"XT2", 2, "2024-03-06 09:00:00", "-100", "-100", "00001", "客户1", "利润", "", "0", "-80"},
          {"CK3", 1, "2024-03-05 09:00:00", "800", "800", "00001", "客户1", "固定"},
          {"CK4", 1, "2024-03-05 09:00:00", "100", "100", "00001", "客户1", "越界"},
          {"WX1", 4, "2024-03-05 09:00:00", "900", "900", "00001", "客户1", "越界"},  // repairs stay out
          {"CK5", 1, "2024-03-05 09:00:00", "100", "100", "00001", "客户1", "停用"}});
    // 按件 earns 6.5 − 3.25 = 3.25. The stored amounts are added as they are, not multiplied by the
    // quantity, and without documents its sales and profit stay zero.
    lines({{"CK6", 4, "P000001", "2", "50", "2024-03-05 10:00:00", "00001", "客户1", "按件", "30", "6.5"},
           {"XT6", 5, "P000001", "-1", "50", "2024-03-05 11:00:00", "00001", "客户1", "按件", "30", "-3.25"}});
    const auto all = Commission::earnings(*db, QDate(2024, 3, 1), QDate(2024, 3, 31), QString(), false);
    // This must stop the test on a wrong size, since the loop below uses the same index for the
    // eight entries of want.
    ASSERT_EQ(all.size(), 8u);
    struct Want {
        const char* sales;
        const char* profit;
        const char* commission;
        const char* note;
        const char* mode;
    } want[] = {
        {"0", "0", "0", "", "不提成"},
        {"0", "0", "3.25", "", "按商品销售提成"},
        {"1000", "500", "20", "0.00至1000.00元提成2.00%", "按销售额分等级百分比提成"},
        {"200", "-220", "-11", "按销售利润的5%提成", "按销售利润百分比提成"},
        {"800", "800", "50", "0.00至5000.00元提成50.00元", "按销售额分等级固定金额提成"},
        {"100", "100", "0", "销售金额不在提成等级中", "按销售额分等级百分比提成"},
        {"0", "0", "8", "0.00至100.00元提成8.00元", "按销售额分等级固定金额提成"},
        {"100", "100", "10", "按销售利润的10%提成", "按销售利润百分比提成"},
    };
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name.toStdString());
        EXPECT_EQ(all[i].sales, m(want[i].sales));
        EXPECT_EQ(all[i].profit, m(want[i].profit));
        EXPECT_EQ(all[i].commission, m(want[i].commission));
        EXPECT_EQ(all[i].note, u(want[i].note));
        EXPECT_EQ(all[i].modeText, u(want[i].mode));
    }
    // The statistics list the enabled employees with the same figures.
    const auto enabled = Commission::earnings(*db, QDate(2024, 3, 1), QDate(2024, 3, 31), QString(), true);
    ASSERT_EQ(enabled.size(), 7u);
    // The two lists can share an index because the stopped employee has the last number; one
    // stopped in the middle would shift the rows after it.
    for (size_t i = 0; i < enabled.size(); ++i) {
        EXPECT_EQ(enabled[i].name, all[i].name);
        EXPECT_EQ(enabled[i].commission, all[i].commission);
    }
    const auto one = Commission::earnings(*db, QDate(2024, 3, 1), QDate(2024, 3, 31), u("等级"), true);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].commission, m("20"));
    const ResultSet detail = commissionLines(*db, QDate(2024, 3, 1), QDate(2024, 3, 31), u("按件"));
    ASSERT_EQ(detail.rowCount(), 2);
    // Row 1 is the return XT6, −1 × 50. It is the later of the two lines, so this list does not
    // run newest first as staffLines does.
    EXPECT_EQ(detail.at(1, "zje").toMoney(), m("-50"));
}

TEST_P(SalesAnalysesTest, StaffSummaryAndLines)
{
    lines({{"CK1", 4, "P000001", "3", "100", "2024-03-05 10:00:00", "00001", "客户1", "张三"},
           {"XT1", 5, "P000001", "-1", "100", "2024-03-06 10:00:00", "00001", "客户1", "张三"},
           {"CK2", 4, "P000002", "1", "10", "2024-03-07 10:00:00", "00001", "客户1", ""}});
    const ResultSet s = staffSummary(*db, march());
    ASSERT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.at(0, "ygmc").toString(), u("张三"));
    // 3 sold less 1 returned gives 2, while thje shows the returned 100 without its sign.
    EXPECT_EQ(s.at(0, "zsl").toMoney(), m("2"));
    EXPECT_EQ(s.at(0, "thje").toMoney(), m("100"));
    EXPECT_EQ(s.at(1, "ygmc").toString(), u("无经办人"));
    auto f = march();
    f.categories = {"00000004"};  // P000002's category
    // The category leaves only CK2, which has no employee, so the one row is the unnamed group.
    EXPECT_EQ(staffSummary(*db, f).rowCount(), 1);
    const ResultSet l = staffLines(*db, march());
    ASSERT_EQ(l.rowCount(), 3);
    EXPECT_EQ(l.at(0, "id").toString(), "CK2");
    // Row 1 is the return, −1 × (100 − 60) = −40: it takes back the profit of one piece.
    EXPECT_EQ(l.at(1, "lr").toMoney(), m("-40"));
}

// The summaries add up and the line lists name their goods away from the
// statement: a goods number in other capitals is the same goods, a line of
// goods that do not exist is left out as a join leaves it.
TEST_P(SalesAnalysesTest, GoodsMatchWithoutRegardToCapitalsAndLinesOfNoGoodsStayOut)
{
    lines({{"CK1", 4, "P000001", "2", "100", "2024-03-05 10:00:00"},
           {"CK2", 4, "p000001", "1", "100", "2024-03-06 10:00:00"},
           {"CK3", 4, "NOSUCHGOODS", "1", "10", "2024-03-07 10:00:00"}});
    // The name is read from the goods table, so the test does not depend on how the fixture words
    // it.
    const QString name = db->select("select P_Name from PartBasic where P_ID = 'P000001'").at(0, 0).toString();
    const ResultSet g = summary(*db, march(), ByGoods);
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.at(0, "spmc").toString(), name);
    EXPECT_EQ(g.at(0, "zsl").toMoney(), m("3"));
    EXPECT_EQ(g.at(0, "zje").toMoney(), m("300"));
    const ResultSet c = summary(*db, march(), ByCategory);
    ASSERT_EQ(c.rowCount(), 1);
    EXPECT_EQ(c.at(0, "zje").toMoney(), m("300"));
    // The customer view counts every line.
    EXPECT_EQ(summary(*db, march(), ByCustomer).at(0, "zje").toMoney(), m("310"));
    // The customer view above needs no goods, so it keeps the 10 of NOSUCHGOODS and reaches 310;
    // these lines do need them and drop CK3.
    const ResultSet l = staffLines(*db, march());
    ASSERT_EQ(l.rowCount(), 2);
    EXPECT_EQ(l.at(0, "id").toString(), "CK2");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(l.at(i, "P_Name").toString(), name);
    EXPECT_EQ(l.at(0, "zje").toMoney(), m("100"));
    EXPECT_EQ(l.at(1, "lr").toMoney(), m("80"));
}

// A goods' sales and returns written in other letter case are separate
// groups; the summary by goods merges them by the number as each wrote it.
TEST_P(SalesAnalysesTest, GoodsSpeltTwoWaysMergeByEachSpelling)
{
    lines({{"CK1", 4, "P000001", "2", "100", "2024-03-05 10:00:00"},
           {"XT1", 5, "p000001", "-1", "100", "2024-03-06 10:00:00"},
           {"CK2", 4, "p000001", "3", "100", "2024-03-07 10:00:00"},
           {"CK3", 4, "P000002", "1", "10", "2024-03-07 10:00:00"}});
    // By unit and kind: the sale group is spelt "P000001", the return's "p000001".
    const ResultSet g = summary(*db, march(), ByGoods);
    // Sales of both spellings fall into one group, 2 + 3 = 5, under the first spelling. The return
    // keeps its own spelling, and as the merge compares numbers exactly, the two stay separate
    // rows beside P000002.
    ASSERT_EQ(g.rowCount(), 3);
    std::map<QString, std::pair<Money, Money>> byId;
    // Assigning to the map would hide a repeated number by overwriting it; the row count checked
    // before rules that out.
    for (int i = 0; i < g.rowCount(); ++i) byId[g.at(i, "spid").toString()] = {g.at(i, "xssl").toMoney(), g.at(i, "thsl").toMoney()};
    EXPECT_EQ(byId[u("P000001")], std::make_pair(m("5"), Money()));
    EXPECT_EQ(byId[u("p000001")], std::make_pair(Money(), m("1")));
    EXPECT_EQ(byId[u("P000002")], std::make_pair(m("1"), Money()));
}

// Rows of equal amounts keep the order of their goods numbers as bytes
// compare them, past the first eight and sixteen bytes too and a shorter
// number first, in whichever order the lines come.
TEST_P(SalesAnalysesTest, EqualAmountsFollowTheGoodsNumbersOrder)
{
    // The new goods take the category of P000001, and they must exist in PartBasic, as lines of
    // unknown goods are left out of this view.
    const QString category = db->select("select P_Specifications from PartBasic where P_ID = 'P000001'").at(0, 0).toString();
    for (const char* id :
         {"G00000012", "G0000001", "G00000011", "G000000111", "G0000000000000000B", "G0000000000000000A", "G0000000000000000"})
        db->execute("insert into PartBasic(P_ID,P_Name,P_Type,P_Unit,P_Specifications) values(:v0,:v0,'T','个',:v1)", {u(id), category});
    // Each number nets to 10: G00000011 has two sales and one return, the others one sale. Amount
    // therefore never decides the order, and the lines come in an order other than the expected
    // one.
    lines({{"CK1", 4, "G00000012", "1", "10"}, {"CK2", 4, "G000000111", "1", "10"}, {"CK3", 4, "G00000011", "1", "10"},
           {"CK4", 4, "G0000001", "1", "10"}, {"XT1", 5, "G00000011", "-1", "10"}, {"CK5", 4, "G00000011", "1", "10"},
           {"CK6", 4, "G0000000000000000B", "1", "10"}, {"CK7", 4, "G0000000000000000", "1", "10"},
           {"CK8", 4, "G0000000000000000A", "1", "10"}});
    const ResultSet g = summary(*db, march(), ByGoods);
    QStringList order;
    for (int i = 0; i < g.rowCount(); ++i) order << g.at(i, "spid").toString();
    // Bytes decide, not numeric value: G000000111 precedes G00000012 because its ninth byte is 1
    // against 2. G0000001 comes before both G00000011 and G000000111, being the beginning of each.
    EXPECT_EQ(order, (QStringList{"G0000000000000000", "G0000000000000000A", "G0000000000000000B", "G0000001", "G00000011", "G000000111",
                                  "G00000012"}));
    EXPECT_EQ(g.at(4, "thsl").toMoney(), m("1"));
    EXPECT_EQ(g.at(4, "zje").toMoney(), m("10"));
}

// The amounts added up away from the statement are those of the money
// functions: each product rounded half away from zero to four decimals
// (half of the last decimal, up for a sale, down for a return), a product
// past 64 bits before its rounding, a null price, quantity or discount
// (nothing added, a null product on the line), and goods only returned.
TEST_P(SalesAnalysesTest, AmountsAreThoseOfTheMoneyFunctions)
{
    // A separate row type, because lines() parses its amounts without a way to store null.
    struct L {
        const char* id;
        int zt;
        const char* goods;
        const char* qty;  // nullptr: null
        const char* price;
        const char* dzl;
        const char* cost;
    };
    const L ls[] = {{"CK1", 4, "P000001", "0.5", "0.5", "0.0001", "0.0001"}, {"XT1", 5, "P000001", "-0.5", "0.5", "0.0001", "0.0001"},
                    {"CK2", 4, "P000001", "3", nullptr, "1", "60"},          {"CK3", 4, "P000001", nullptr, "100", "1", "60"},
                    {"CK4", 4, "P000001", "2", "100", nullptr, nullptr},     {"CK5", 4, "P000002", "2000", "900000000", "1", "1"},
                    {"XT2", 5, "P000003", "-2", "10", "1", "6"}};
    auto v = [](const char* t) { return t ? Value(m(t)) : Value(); };
    for (const L& l : ls)
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,dzl,Date_Time,W_Name,DW_Name,DW_ID,T_P_Unit,Personnel_Name)"
                    " values(:v0,:v1,'',:v2,:v3,:v4,:v5,:v6,'2024-03-05 10:00:00','仓库1','客户1','00001','个','张三')",
                    {u(l.id), l.zt, u(l.goods), v(l.price), v(l.qty), v(l.cost), v(l.dzl)});
    // Gives the expected sum from the database's own money functions. A sum over no rows is null,
    // as for returns of P000002, and coalesce turns it into zero.
    auto sql = [&](const char* expr, const QString& goods, int zt) {
        return db->scalar(QString::fromLatin1("select mvalue(coalesce(sum(%1), 0)) from StockChange where P_ID = :v0 and Zt = :v1").arg(expr),
                          {goods, zt})
            .toMoney();
    };
    const ResultSet g = summary(*db, march(), ByGoods);
    ASSERT_EQ(g.rowCount(), 3);
    for (int i = 0; i < g.rowCount(); ++i) {
        const QString id = g.at(i, "spid").toString();
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(g.at(i, "xssl").toMoney(), sql("Sl", id, 4));
        EXPECT_EQ(g.at(i, "xsje").toMoney(), sql("mmul(mmul(Sl, dzl), Dj)", id, 4));
        // Returns are stored negative but shown positive in thje, hence the minus sign.
        EXPECT_EQ(g.at(i, "thje").toMoney(), -sql("mmul(mmul(Sl, dzl), Dj)", id, 5));
        EXPECT_EQ(g.at(i, "cb").toMoney(), sql("mmul(Cb, Sl)", id, 4) + sql("mmul(Cb, Sl)", id, 5));
    }
    // Gives −1 when the goods have no row; the ASSERT_GE checks stop the test before that could be
    // used as an index.
    auto row = [&](const char* id) {
        for (int i = 0; i < g.rowCount(); ++i)
            if (g.at(i, "spid").toString() == QLatin1String(id)) return i;
        return -1;
    };
    const int a = row("P000001"), b = row("P000002"), c = row("P000003");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    // Rounding happens at each step: 0.5 × 0.0001 = 0.00005 becomes 0.0001, and times 0.5 that
    // again becomes 0.0001. Rounded once at the end, 0.000025 would give zero.
    EXPECT_EQ(g.at(a, "xsje").toMoney(), m("0.0001"));
    EXPECT_EQ(g.at(a, "thje").toMoney(), m("0.0001"));
    EXPECT_EQ(g.at(a, "zje").toMoney(), Money());
    // Counted in ten-thousandths the factors are 20,000,000 and 9,000,000,000,000. Their product
    // of 1.8 × 10^20 is beyond 64 bits, though the final amount is not.
    EXPECT_EQ(g.at(b, "zje").toMoney(), m("1800000000000"));
    EXPECT_EQ(g.at(c, "xssl").toMoney(), Money());
    EXPECT_EQ(g.at(c, "thsl").toMoney(), m("2"));
    EXPECT_EQ(g.at(c, "zje").toMoney(), m("-20"));
    EXPECT_EQ(g.at(c, "lr").toMoney(), m("-8"));
    // Every other view adds up the same lines.
    for (SummaryBy view : {ByCategory, ByCustomer, ByEmployee}) {
        Money zje;
        // The result is held in the loop's initialiser so that it lives through the whole loop and
        // the summary runs once per view.
        for (const ResultSet s = summary(*db, march(), view); int i : std::views::iota(0, s.rowCount())) zje += s.at(i, "zje").toMoney();
        EXPECT_EQ(zje, m("1800000000000") - m("20")) << view;
    }
    const ResultSet day = salesReport(*db, QDate(2024, 3, 5), QDate(2024, 3, 5), false, {});
    ASSERT_EQ(day.rowCount(), 1);
    EXPECT_EQ(day.at(0, "xsje").toMoney(), m("1800000000000") - m("20"));
    // 2000 is from CK5, 180 from CK2, whose null price does not void its cost, and −12 from XT2.
    // The costs of CK1 and XT1 cancel out.
    EXPECT_EQ(day.at(0, "xscb").toMoney(), m("2000") + m("180") - m("12"));
    // The lines: the products of the line, null where a factor is null.
    const ResultSet lines = staffLines(*db, march());
    ASSERT_EQ(lines.rowCount(), 7);
    // Lines of one time come newest first by their number, sales and
    // returns mixed.
    QStringList ids;
    for (int i = 0; i < lines.rowCount(); ++i) ids << lines.at(i, "id").toString();
    // This is the order of insertion reversed, not an order of document numbers: by text XT1 would
    // stand next to XT2.
    EXPECT_EQ(ids, (QStringList{"XT2", "CK5", "CK4", "CK3", "CK2", "XT1", "CK1"}));
    for (int i = 0; i < lines.rowCount(); ++i) {
        const QString id = lines.at(i, "id").toString();
        SCOPED_TRACE(id.toStdString());
        const ResultSet want = db->select("select mmul(mmul(Dj, Sl), dzl), mmul(mmul(Dj, dzl) - Cb, Sl) from StockChange where id = :v0", {id});
        // Values are compared without toMoney so that null must equal null. A line multiplies
        // price by quantity first, and with rounding the order matters: CK1 gives 0.25 × 0.0001 =
        // 0.000025, shown as 0, where the summary above has 0.0001.
        EXPECT_EQ(lines.at(i, "zje"), want.at(0, 0));
        EXPECT_EQ(lines.at(i, "lr"), want.at(0, 1));
    }
}

// The whole database is dumped before and after, and the results of the calls are discarded. A new
// analysis is covered once its call is added to this list.
TEST_P(SalesAnalysesTest, NoAnalysisWritesAnything)
{
    lines({{"CK1", 4, "P000001", "3", "100"}});
    docs({{"CK1", 1, "2024-03-05 10:00:00", "300", "300"}});
    staff("01", "张三", Commission::StaffTcProfitPercent, "5");
    const QString before = dump();
    for (SummaryBy v : {ByGoods, ByCategory, ByCustomer, ByEmployee}) {
        summary(*db, march(), v);
        // One key serves for all views; for the customer and employee views it names no one, but
        // the query still runs, which is what counts here.
        summaryLines(*db, march(), v, "P000001");
    }
    rankingByCustomer(*db, march());
    rankingByType(*db, march());
    rankingLines(*db, march());
    trackingList(*db);
    events(*db, march(), 0);
    salesReport(*db, march().from, march().to, false, QString());
    salesReport(*db, march().from, march().to, true, QString());
    salesReportLines(*db, "2024-03-05");
    staffSummary(*db, march());
    staffLines(*db, march());
    Commission::earnings(*db, march().from, march().to, QString(), false);
    partnersMatching(*db, QString(), true);
    EXPECT_EQ(dump(), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesAnalysesTest, QUTOVU_ENGINES);

}  // namespace
