// The goods analyses: the year by month, the slow movers and the goods not
// sold after their last purchase, over small fixtures on both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "analyses/GoodsAnalyses.h"

#include <algorithm>
#include <cstring>

using namespace GoodsAnalyses;

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }
QString u(const char* t) { return QString::fromUtf8(t); }

struct Line {
    const char* id;
    int zt;
    const char* goods;
    const char* qty;  // signed as stored: returns negative
    const char* price;
    const char* when;
    const char* partner = "客户1";
    const char* ware = "仓库1";
    const char* dzl = "1";
};

class GoodsAnalysesTest : public ProcOnEngines {
protected:
    void lines(std::initializer_list<Line> ls)
    {
        for (const Line& l : ls)
            db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,T_P_Unit,dzl,ch,ys)"
                        " values(:v0,:v1,'',:v2,:v3,:v4,0,:v5,'admin',:v6,:v7,'',:v8,:v9,'','')",
                        {u(l.id), l.zt, u(l.goods), m(l.price), m(l.qty), u(l.when), u(l.ware), u(l.partner), u("个"), m(l.dzl)});
    }
    void stock(const char* goods, const char* qty, const char* ware = "仓库1")
    {
        db->execute("insert into Stock(P_ID,W_Name,Part_SL,Part_CB) values(:v0,:v1,:v2,0)", {u(goods), u(ware), m(qty)});
    }
    static int rowOf(const ResultSet& rs, const char* field, const char* value)
    {
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.at(r, QString::fromLatin1(field)).toString() == u(value)) return r;
        return -1;
    }
};

TEST_P(GoodsAnalysesTest, MonthlySalesNetReturnsByMonthWithinTheYear)
{
    lines({{"CK1", 4, "P000001", "5", "10", "2024-01-31 23:59:59"},
           {"CK2", 4, "P000001", "3", "10", "2024-03-02 10:00:00", "客户1", "仓库1", "0.5"},
           {"XT1", 5, "p000001", "-1", "10", "2024-04-01 09:00:00"},  // the code in other letter case: the same goods
           {"CK3", 4, "P000001", "7", "10", "2023-12-31 23:00:00"},   // another year
           {"CK4", 4, "P000001", "9", "10", "2025-01-01 00:00:00"},   // another year
           {"RK1", 2, "P000001", "50", "6", "2024-01-05 10:00:00"},   // not a sale
           {"CK5", 4, "P000002", "2", "20", "2024-02-10 10:00:00", "客户2", "仓库2"}});
    ReportFilter f;
    const ResultSet all = monthlySales(*db, f, 2024);
    ASSERT_EQ(all.rowCount(), 2);
    const int r = rowOf(all, "spid", "P000001");
    ASSERT_GE(r, 0);
    EXPECT_EQ(all.at(r, "sl1").toMoney(), m("5"));
    EXPECT_EQ(all.at(r, "je1").toMoney(), m("50"));
    EXPECT_EQ(all.at(r, "sl3").toMoney(), m("3"));
    EXPECT_EQ(all.at(r, "je3").toMoney(), m("15"));
    EXPECT_EQ(all.at(r, "sl4").toMoney(), m("-1"));
    EXPECT_EQ(all.at(r, "je4").toMoney(), m("-10"));
    EXPECT_EQ(all.at(r, "sl12").toMoney(), Money());
    EXPECT_EQ(all.at(r, "zsl").toMoney(), m("7"));
    EXPECT_EQ(all.at(r, "zje").toMoney(), m("55"));
    const auto field = [&](const QString& f) { return all.at(r, f).toMoney(); };
    const auto points = monthPoints(field, true);
    ASSERT_EQ(points.size(), 12u);
    EXPECT_EQ(points[0].label, u("一月"));
    EXPECT_EQ(points[11].label, u("十二月"));
    EXPECT_EQ(points[3].value, m("-1"));
    EXPECT_EQ(points[1].value, Money());
    EXPECT_EQ(monthPoints(field, false)[2].value, m("15"));

    // Warehouse, whole customer name and goods text (a quote is text).
    f.warehouse = u("仓库2");
    EXPECT_EQ(monthlySales(*db, f, 2024).rowCount(), 1);
    f.warehouse.clear();
    f.partner = u("客户");
    EXPECT_EQ(monthlySales(*db, f, 2024).rowCount(), 0);
    f.partner = u("客户2");
    EXPECT_EQ(monthlySales(*db, f, 2024).rowCount(), 1);
    f.partner.clear();
    f.text = u("'");
    EXPECT_EQ(monthlySales(*db, f, 2024).rowCount(), 0);
    f.text.clear();
    f.categories = {u("no-such")};
    EXPECT_EQ(monthlySales(*db, f, 2024).rowCount(), 0);
    EXPECT_EQ(monthlySales(*db, ReportFilter(), 2022).rowCount(), 0);
}

TEST_P(GoodsAnalysesTest, SlowMoversSumIntakeSalesAndStockWithTheirRatio)
{
    lines({{"QC1", 1, "P000001", "10", "5", "2024-01-01 08:00:00"},                       // opening only
           {"RK1", 2, "P000002", "10", "5", "2024-01-02 08:00:00", "供货商1"},
           {"TH1", 3, "P000002", "-2", "5", "2024-01-03 08:00:00", "供货商1"},
           {"CK1", 4, "P000002", "4", "9", "2024-01-04 08:00:00"},
           {"XT1", 5, "p000002", "-1", "9", "2024-01-05 08:00:00"},                       // the code in other letter case
           {"DR1", 8, "P000003", "6", "5", "2024-01-02 08:00:00"},                        // transferred in
           {"CK2", 4, "P000003", "2", "9", "2024-01-06 08:00:00"},
           {"RK2", 2, "P000004", "3", "5", "2024-01-02 08:00:00", "供货商1", "仓库2"}});
    stock("P000001", "10");
    stock("P000002", "5");
    stock("P000003", "4");
    stock("P000006", "1");  // only a stock row
    const ResultSet all = slowMovers(*db, QString(), QString());
    ASSERT_EQ(all.rowCount(), 5);
    struct Want {
        const char* goods;
        const char* jhsl;
        const char* xssl;
        const char* kcsl;
        const char* bl;
    } wants[] = {{"P000001", "10", "0", "10", "0.00%"}, {"P000002", "8", "3", "5", "37.50%"}, {"P000003", "0", "2", "4", "0.00%"},
                 {"P000004", "3", "0", "0", "0.00%"},   {"P000006", "0", "0", "1", "0.00%"}};
    for (const Want& w : wants) {
        const int r = rowOf(all, "p_id", w.goods);
        ASSERT_GE(r, 0) << w.goods;
        EXPECT_EQ(all.at(r, "jhsl").toMoney(), m(w.jhsl)) << w.goods;
        EXPECT_EQ(all.at(r, "xssl").toMoney(), m(w.xssl)) << w.goods;
        EXPECT_EQ(all.at(r, "kcsl").toMoney(), m(w.kcsl)) << w.goods;
        EXPECT_EQ(all.at(r, "bl").toString(), QString::fromLatin1(w.bl)) << w.goods;
    }
    // One warehouse; the goods text.
    const ResultSet second = slowMovers(*db, u("仓库2"), QString());
    ASSERT_EQ(second.rowCount(), 1);
    EXPECT_EQ(second.at(0, "p_id").toString(), u("P000004"));
    EXPECT_EQ(slowMovers(*db, QString(), u("P000002")).rowCount(), 1);
    EXPECT_EQ(slowMovers(*db, QString(), u("P%'")).rowCount(), 0);
}

TEST_P(GoodsAnalysesTest, UnsoldAfterPurchaseJudgesEachSuppliersLastPurchase)
{
    lines({// P000001: sold two days after its purchase.
           {"RK1", 2, "P000001", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"CK1", 4, "P000001", "1", "9", "2024-03-03 09:00:00"},
           // P000002: sold only twenty days after.
           {"RK2", 2, "P000002", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"CK2", 4, "P000002", "1", "9", "2024-03-21 10:00:00"},
           // P000003: sold before its last purchase, not since.
           {"CK3", 4, "P000003", "1", "9", "2024-02-01 10:00:00"},
           {"RK3", 2, "P000003", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           // P000004: never sold, bought from two suppliers.
           {"RK4", 2, "P000004", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"RK5", 2, "P000004", "5", "5", "2024-03-05 10:00:00", "供货商2"},
           // P000006: sold, never bought (an opening only).
           {"QC1", 1, "P000006", "5", "5", "2024-01-01 10:00:00"},
           {"CK6", 4, "P000006", "1", "9", "2024-01-02 10:00:00"},
           // P000007: bought and never sold, but without a stock row.
           {"RK7", 2, "P000007", "5", "5", "2024-03-01 10:00:00", "供货商1"}});
    for (const char* g : {"P000001", "P000002", "P000003", "P000004", "P000006"}) stock(g, "4");
    const auto listed = [](const ResultSet& rs) {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, "p_id").toString() + QLatin1Char('/') + rs.at(r, "dwname").toString();
        return out.join(QLatin1Char(' '));
    };
    struct Case {
        Unsold mode;
        int days;
        const char* want;
    } cases[] = {
        {Unsold::WithinDays, 10, "P000002/供货商1 P000003/供货商1 P000004/供货商1 P000004/供货商2"},
        {Unsold::WithinDays, 0, "P000001/供货商1 P000002/供货商1 P000003/供货商1 P000004/供货商1 P000004/供货商2"},
        {Unsold::WithinDays, 30, "P000003/供货商1 P000004/供货商1 P000004/供货商2"},
        {Unsold::SincePurchase, 0, "P000003/供货商1 P000004/供货商1 P000004/供货商2"},
    };
    for (const Case& c : cases) EXPECT_EQ(listed(unsoldAfterPurchase(*db, c.mode, c.days)), u(c.want)) << c.days;
    const ResultSet rs = unsoldAfterPurchase(*db, Unsold::SincePurchase, 0);
    const int p3 = rowOf(rs, "p_id", "P000003");
    EXPECT_EQ(rs.at(p3, "jhrq").toString(), u("2024-03-01 10:00:00"));
    EXPECT_EQ(rs.at(p3, "xsrq").toString(), u("2024-02-01 10:00:00"));
    EXPECT_EQ(rs.at(p3, "kcsl").toMoney(), m("4"));
    const int p4 = rowOf(rs, "p_id", "P000004");
    EXPECT_EQ(rs.at(p4, "xsrq").toString(), QString());
}

TEST_P(GoodsAnalysesTest, UnsoldAfterPurchaseGoesByTimeAndNamesSuppliersWithoutRegardToCase)
{
    lines({// P000008: the last purchase by time was stored first; a sale in its very second follows it.
           {"RK1", 2, "P000008", "5", "5", "2024-03-10 10:00:00", "供货商1"},
           {"CK1", 4, "P000008", "1", "9", "2024-03-10 10:00:00"},
           {"RK2", 2, "P000008", "5", "5", "2024-02-01 10:00:00", "供货商1"},
           // P000009: "A厂" and "a厂" are one supplier, listed before "b厂"; its one
           // sale, a day or more after every purchase, names the code in other letter case.
           {"RK3", 2, "P000009", "5", "5", "2024-03-01 10:00:00", "b厂"},
           {"RK4", 2, "P000009", "5", "5", "2024-03-02 10:00:00", "A厂"},
           {"RK5", 2, "P000009", "5", "5", "2024-03-03 10:00:00", "a厂"},
           {"CK2", 4, "p000009", "1", "9", "2024-03-04 10:00:01"}});
    stock("P000008", "9");
    stock("P000009", "15");
    const ResultSet rs = unsoldAfterPurchase(*db, Unsold::WithinDays, 0);
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.at(0, "dwname").toString(), u("a厂"));
    EXPECT_EQ(rs.at(0, "jhrq").toString(), u("2024-03-03 10:00:00"));
    EXPECT_EQ(rs.at(1, "dwname").toString(), u("b厂"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        EXPECT_EQ(rs.at(r, "p_id").toString(), u("P000009"));
        EXPECT_EQ(rs.at(r, "xsrq").toString(), u("2024-03-04 10:00:01"));
    }
    EXPECT_EQ(unsoldAfterPurchase(*db, Unsold::SincePurchase, 0).rowCount(), 0);
}

TEST_P(GoodsAnalysesTest, UnsoldAfterPurchaseJudgesEachPurchaseByTheFirstSaleAfterIt)
{
    lines({// P000005: bought under both letter cases of its code; the sale after
           // the first purchase is not its last sale.
           {"RK1", 2, "p000005", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"RK2", 2, "P000005", "5", "5", "2024-03-10 10:00:00", "供货商2"},
           {"CK1", 4, "P000005", "1", "9", "2024-03-20 10:00:00"},
           {"CK2", 4, "p000005", "1", "9", "2024-03-05 10:00:00"},
           // P000006: its sale a day after the purchase is written so that it
           // sorts after the later one as a text.
           {"RK3", 2, "P000006", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"CK3", 4, "P000006", "1", "9", "2024-03-20 10:00:00"},
           {"CK4", 4, "P000006", "1", "9", "2024/03/02 10:00:00"}});
    stock("P000006", "1");
    stock("P000005", "8");
    // P000005 from 供货商1: sold four days after, from 供货商2: ten days after;
    // P000006: a day after.
    const ResultSet rs = unsoldAfterPurchase(*db, Unsold::WithinDays, 5);
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, "dwname").toString(), u("供货商2"));
    EXPECT_EQ(rs.at(0, "jhrq").toString(), u("2024-03-10 10:00:00"));
    EXPECT_EQ(rs.at(0, "xsrq").toString(), u("2024-03-20 10:00:00"));
    EXPECT_EQ(unsoldAfterPurchase(*db, Unsold::WithinDays, 3).rowCount(), 2);
    EXPECT_EQ(unsoldAfterPurchase(*db, Unsold::WithinDays, 10).rowCount(), 0);
}

TEST_P(GoodsAnalysesTest, UnsoldAfterPurchaseShowsEachTimeAsItIsStored)
{
    lines({// P000001: the later purchase, in another form, replaces one in the usual form.
           {"RK1", 2, "P000001", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"RK2", 2, "P000001", "5", "5", "2024/03/02 10:00:00", "供货商1"},
           {"CK1", 4, "P000001", "1", "9", "2024-02-01T09:00:00"},
           // P000002: the other way round; its sale a day alone.
           {"RK3", 2, "P000002", "5", "5", "2024/03/01 10:00:00", "供货商1"},
           {"RK4", 2, "P000002", "5", "5", "2024-03-05 10:00:00", "供货商1"},
           {"CK2", 4, "P000002", "1", "9", "2024-01-31 08:00:00"},
           {"CK3", 4, "P000002", "1", "9", "2024-02-01"},
           // P000003: bought on a day alone.
           {"RK5", 2, "P000003", "5", "5", "2024-03-01", "供货商1"},
           {"CK4", 4, "P000003", "1", "9", "2024-02-01 08:00:00"}});
    for (const char* g : {"P000001", "P000002", "P000003"}) stock(g, "4");
    const ResultSet rs = unsoldAfterPurchase(*db, Unsold::SincePurchase, 0);
    ASSERT_EQ(rs.rowCount(), 3);
    const char* const want[][3] = {{"P000001", "2024/03/02 10:00:00", "2024-02-01T09:00:00"},
                                   {"P000002", "2024-03-05 10:00:00", "2024-02-01"},
                                   {"P000003", "2024-03-01", "2024-02-01 08:00:00"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(rs.at(r, "p_id").toString(), u(want[r][0]));
        EXPECT_EQ(rs.at(r, "jhrq").toString(), u(want[r][1])) << r;
        EXPECT_EQ(rs.at(r, "xsrq").toString(), u(want[r][2])) << r;
    }
}

// A goods is held when it has stock, whatever letter case the stock rows
// spell its code in (the rows show their spelling and sum); stock of a code
// of no goods lists nothing.
TEST_P(GoodsAnalysesTest, UnsoldAfterPurchaseHoldsTheStockOfACodeInAnyLetterCase)
{
    lines({{"RK1", 2, "P000001", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"RK2", 2, "Z000001", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"RK3", 2, "P000002", "5", "5", "2024-03-01 10:00:00", "供货商1"}});
    stock("p000001", "3");
    stock("p000001", "2.5", "仓库2");
    stock("Z000001", "1");
    const ResultSet rs = unsoldAfterPurchase(*db, Unsold::SincePurchase, 0);
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, "p_id").toString(), u("p000001"));
    EXPECT_EQ(rs.at(0, "kcsl").toMoney(), m("5.5"));
    EXPECT_EQ(rs.at(0, "p_name").toString(), db->scalar("select P_Name from PartBasic where P_ID = 'P000001'").toString());
    EXPECT_FALSE(rs.at(0, "p_name").toString().isEmpty());
}

// Lines of one goods and supplier at one moment, written in two forms or
// with the supplier in two letter cases: the line entered first is shown,
// whichever form sorts first as a text.
TEST_P(GoodsAnalysesTest, UnsoldAfterPurchaseShowsTheFirstLineEnteredOfOneMoment)
{
    lines({{"RK1", 2, "P000001", "5", "5", "2024/03/01 10:00:00", "供货商1"},
           {"RK2", 2, "P000001", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"RK3", 2, "P000002", "5", "5", "2024/03/01 10:00:00", "A厂"},
           {"RK4", 2, "P000002", "5", "5", "2024-03-01 10:00:00", "a厂"},
           {"RK5", 2, "P000003", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"CK1", 4, "P000003", "1", "9", "2024/03/05 10:00:00"},
           {"CK2", 4, "P000003", "1", "9", "2024-03-05 10:00:00"},
           {"RK6", 2, "P000004", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"RK7", 2, "P000004", "5", "5", "2024/03/01 10:00:00", "供货商1"},
           {"RK8", 2, "P000004", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"CK3", 4, "P000004", "1", "9", "2024-03-09 10:00:00"},
           {"CK4", 4, "P000004", "1", "9", "2024-03-09 10:00:00"}});
    for (const char* g : {"P000001", "P000002", "P000003", "P000004"}) stock(g, "4");
    const ResultSet rs = unsoldAfterPurchase(*db, Unsold::WithinDays, 0);
    const char* const want[][4] = {{"P000001", "供货商1", "2024/03/01 10:00:00", ""},
                                   {"P000002", "A厂", "2024/03/01 10:00:00", ""},
                                   {"P000003", "供货商1", "2024-03-01 10:00:00", "2024/03/05 10:00:00"},
                                   {"P000004", "供货商1", "2024-03-01 10:00:00", "2024-03-09 10:00:00"}};
    ASSERT_EQ(rs.rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(rs.at(r, "p_id").toString(), u(want[r][0]));
        EXPECT_EQ(rs.at(r, "dwname").toString(), u(want[r][1])) << r;
        EXPECT_EQ(rs.at(r, "jhrq").toString(), u(want[r][2])) << r;
        EXPECT_EQ(rs.at(r, "xsrq").toString(), u(want[r][3])) << r;
    }
}

// Codes and supplier names of every length class, alike but for their
// first or last byte, and goods whose lines come between or without a stock
// row: each line goes to its own goods and its own supplier.
TEST_P(GoodsAnalysesTest, UnsoldAfterPurchaseTellsApartNamesAlikeButForOneByte)
{
    const char* const names[] = {"x", "y", "ab", "ac", "abcde1", "abcde2", "1abcde", "2abcde", "供货商1", "供货商2",
                                 "1供货商", "2供货商", "供货商10号商", "供货商10号商号", "供货商10号商号1", "供货商10号商号2",
                                 "供货商供货商供货商供货商供货商供货商1", "供货商供货商供货商供货商供货商供货商2"};
    const char* const goods[] = {"P1", "P2", "P000001", "P000002", "Q000001", "P00000000001", "P00000000002"};
    // Q000001 has no stock row; lines of each goods name every supplier, in
    // turn, the longest names on two lines each.
    for (const char* g : goods)
        for (const char* n : names) {
            lines({{"RK", 2, g, "1", "5", "2024-03-01 10:00:00", n}});
            if (std::strlen(n) > 40) lines({{"RK", 2, g, "1", "5", "2024-03-01 11:00:00", n}});
        }
    for (const char* g : goods)
        if (g[0] != 'Q') {
            if (db->scalar("select count(*) from PartBasic where P_ID = :v0", {u(g)}).toInt() == 0)
                db->execute("insert into PartBasic(P_ID,P_Name,P_Type,P_Unit) values(:v0,:v0,'T','个')", {u(g)});
            stock(g, "1");
        }
    const ResultSet rs = unsoldAfterPurchase(*db, Unsold::SincePurchase, 0);
    QStringList got, want;
    for (int r = 0; r < rs.rowCount(); ++r) got << rs.at(r, "p_id").toString() + QLatin1Char('/') + rs.at(r, "dwname").toString();
    // Both in code order (bytes, with no capitals among the names).
    const auto inOrder = [](QStringList l) {
        std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        return l;
    };
    QStringList held, suppliers;
    for (const char* g : goods)
        if (g[0] != 'Q') held << u(g);
    for (const char* n : names) suppliers << u(n);
    for (const QString& g : inOrder(held))
        for (const QString& n : inOrder(suppliers)) want << g + QLatin1Char('/') + n;
    EXPECT_EQ(got, want);
}

// The listed times are texts of their own: one kept past its list, or
// changed, leaves the others as they were.
TEST_P(GoodsAnalysesTest, UnsoldAfterPurchaseTimesOutliveTheirListAndChangeAlone)
{
    lines({{"RK1", 2, "P000001", "5", "5", "2024-03-01 10:00:00", "供货商1"},
           {"RK2", 2, "P000001", "5", "5", "2024-03-02 11:00:00", "供货商2"},
           {"RK3", 2, "P000001", "5", "5", "2024-03-03 12:00:00", "供货商3"}});
    stock("P000001", "1");
    QString first, kept;
    {
        const ResultSet rs = unsoldAfterPurchase(*db, Unsold::SincePurchase, 0);
        ASSERT_EQ(rs.rowCount(), 3);
        first = rs.at(0, "jhrq").toString();
        first += u("·改");
        first[0] = QLatin1Char('X');
        EXPECT_EQ(rs.at(0, "jhrq").toString(), u("2024-03-01 10:00:00"));
        EXPECT_EQ(rs.at(1, "jhrq").toString(), u("2024-03-02 11:00:00"));
        kept = rs.at(2, "jhrq").toString();
    }
    EXPECT_EQ(first, u("X024-03-01 10:00:00·改"));
    EXPECT_EQ(kept, u("2024-03-03 12:00:00"));
    EXPECT_EQ(kept.utf16()[kept.size()], 0);
    kept.append(QLatin1Char('!'));  // the only holder now: in place, alone
    EXPECT_EQ(kept, u("2024-03-03 12:00:00!"));
}

TEST_P(GoodsAnalysesTest, UnsoldAfterPurchaseCountsDaysAcrossMonthsYearsAndLeapDays)
{
    lines({// Leap February: two days to the first of March, an hour short of them.
           {"RK1", 2, "P000001", "5", "5", "2024-02-28 10:00:00", "供货商1"},
           {"CK1", 4, "P000001", "1", "9", "2024-03-01 09:00:00"},
           // Common February: one day and an hour.
           {"RK2", 2, "P000002", "5", "5", "2023-02-28 10:00:00", "供货商1"},
           {"CK2", 4, "P000002", "1", "9", "2023-03-01 11:00:00"},
           // Across the new year: one day and half an hour.
           {"RK3", 2, "P000003", "5", "5", "2020-12-31 23:00:00", "供货商1"},
           {"CK3", 4, "P000003", "1", "9", "2021-01-01 23:30:00"},
           // 2100 is no leap year: an hour short of one day.
           {"RK4", 2, "P000004", "5", "5", "2100-02-28 10:00:00", "供货商1"},
           {"CK4", 4, "P000004", "1", "9", "2100-03-01 09:00:00"},
           // 2000 is: an hour short of two days.
           {"RK5", 2, "P000005", "5", "5", "2000-02-28 10:00:00", "供货商1"},
           {"CK5", 4, "P000005", "1", "9", "2000-03-01 09:00:00"},
           // Three days and a second over the leap day.
           {"RK6", 2, "P000006", "5", "5", "2024-02-27 10:00:00", "供货商1"},
           {"CK6", 4, "P000006", "1", "9", "2024-03-01 10:00:01"},
           // No such day in a common year: no days apart, the sale an hour
           // earlier in its day, so within any N.
           {"RK7", 2, "P000007", "5", "5", "2023-02-29 10:00:00", "供货商1"},
           {"CK7", 4, "P000007", "1", "9", "2023-03-05 09:00:00"}});
    for (const char* g : {"P000001", "P000002", "P000003", "P000004", "P000005", "P000006", "P000007"}) stock(g, "1");
    const auto listed = [](const ResultSet& rs) {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, "p_id").toString();
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(listed(unsoldAfterPurchase(*db, Unsold::WithinDays, 0)), u("P000001 P000002 P000003 P000004 P000005 P000006"));
    EXPECT_EQ(listed(unsoldAfterPurchase(*db, Unsold::WithinDays, 1)), u("P000001 P000002 P000003 P000005 P000006"));
    EXPECT_EQ(listed(unsoldAfterPurchase(*db, Unsold::WithinDays, 2)), u("P000006"));
    EXPECT_EQ(listed(unsoldAfterPurchase(*db, Unsold::WithinDays, 3)), u("P000006"));
    EXPECT_EQ(listed(unsoldAfterPurchase(*db, Unsold::WithinDays, 4)), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, GoodsAnalysesTest, QUTOVU_ENGINES);

}  // namespace
