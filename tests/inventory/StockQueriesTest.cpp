// The transfer query and the damage and overage query over posted sheets.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "inventory/StockPosting.h"
#include "inventory/StockQueries.h"

using Inventory::SheetKind;
using StockQueries::DamageType;
using StockQueries::Filter;

namespace {

// Posts real sheets and reads them back through the two report queries, over one purchase and one
// stocktaking loss written by hand. add() stages lines under a sheet id and post() turns whatever
// is staged under that id into a posted sheet, so the lines must come first. The tests then query
// with period(), whose two dates both count and whose empty warehouse or handler sets no limit.
// Each test runs once per engine in QUTOVU_ENGINES.
class StockQueriesTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        purchase("RK1", {line("P000001", "50", "4"), line("P000000", "1", "1500", "SN1")});
        // This row goes into StockChange without a posting. Its handler is 李四 while post()
        // defaults to 张三, so a handler filter can tell it from the posted sheets.
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Sl,Dj,Date_Time,U_Name,W_Name,Personnel_Name,T_SL) values"
                    "('BS20240306102345',9,'盘点报损','P000001',:v0,:v1,'2024-03-06 10:23:45','admin','仓库1','李四',:v2)",
                    {Money(-1), Money(4), Money()});
    }
    void add(const QString& id, const char* goods, const char* sl, const char* dj, const char* serial = "")
    {
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {id, goods, Money::parse(QString::fromLatin1(sl)), Money::parse(QString::fromLatin1(dj)), "admin", QString(), QString(), QString(), QString(), Money(1),
                 QString::fromLatin1(serial), QString(), QString(), 0});
    }
    // The assertion at the end leaves only this helper: after a failed posting the calling test
    // still runs on to its queries.
    void post(SheetKind k, const QString& id, const QDate& date, const char* handler = "张三", const char* to = "仓库2")
    {
        Inventory::StockSheet s;
        s.kind = k;
        s.id = id;
        s.date = date;
        s.time = "23:59:59";
        s.warehouse = "仓库1";
        if (k == SheetKind::Transfer) s.toWarehouse = QString::fromUtf8(to);
        s.handler = QString::fromUtf8(handler);
        s.operatorName = "admin";
        const auto r = Inventory::post(*db, s, {true, false});
        ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    }
    static Filter period(const QDate& from, const QDate& to, const char* ware = "", const char* handler = "")
    {
        return {from, to, QString::fromUtf8(ware), QString::fromUtf8(handler)};
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, StockQueriesTest, QUTOVU_ENGINES);

TEST_P(StockQueriesTest, TransfersShowBothSidesWithinTheInclusivePeriod)
{
    const QDate d(2024, 3, 6);
    // The lines are staged at price 0, yet the query must show 3 × 4 + 1 × 1500 = 1512: the amount
    // comes from the purchase costs, not from the staged price.
    add("DB1", "P000001", "3", "0");
    add("DB1", "P000000", "1", "0", "SN1");
    post(SheetKind::Transfer, "DB1", d);  // at 23:59:59 of the period's last day
    add("DB2", "P000001", "1", "0");
    post(SheetKind::Transfer, "DB2", d.addDays(1), "李四");

    ResultSet rs = StockQueries::transfers(*db, period(d, d));
    ASSERT_EQ(rs.rowCount(), 2);
    QStringList sides;
    for (int r = 0; r < 2; ++r) {
        sides << rs.at(r, "ztsm").toString() + "/" + rs.at(r, "W_Name").toString();
        EXPECT_EQ(rs.at(r, "zsl").toMoney(), Money(4));
        EXPECT_EQ(rs.at(r, "zje").toMoney(), Money(3 * 4 + 1500));  // at transfer cost
        EXPECT_EQ(rs.at(r, "id").toString(), "DB1");
    }
    // Row order is not part of the expectation, so the sides are sorted; 入 sorts before 出 by
    // character code.
    sides.sort();
    EXPECT_EQ(sides, QStringList({"调拔入库/仓库2", "调拔出库/仓库1"}));

    // DB1 and DB2 each have one side in 仓库2, the incoming one, so two rows remain of four.
    rs = StockQueries::transfers(*db, period(d, d.addDays(1), "仓库2"));
    ASSERT_EQ(rs.rowCount(), 2);
    for (int r = 0; r < 2; ++r) EXPECT_EQ(rs.at(r, "ztsm").toString(), "调拔入库");
    // The early start date also covers DB1, so it is the handler alone that leaves the two sides
    // of DB2.
    rs = StockQueries::transfers(*db, period(QDate(2000, 1, 1), d.addDays(1), "", "李四"));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.at(0, "id").toString(), "DB2");
    EXPECT_EQ(StockQueries::transfers(*db, period(d.addDays(2), d.addDays(9))).rowCount(), 0);
}

TEST_P(StockQueriesTest, DamagesAndOveragesByTypeWithStocktakingCorrections)
{
    const QDate d(2024, 3, 6);
    // Both lines are priced away from the purchase cost of 4, so the 28 expected below can only
    // come from the sheet's own prices.
    add("BS1", "P000001", "2", "5");
    add("BS1", "P000001", "3", "6");
    post(SheetKind::Damage, "BS1", d);
    add("BY1", "P000002", "4", "2");
    post(SheetKind::Overage, "BY1", d);

    // One row each for BS1, BY1 and the stocktaking loss of SetUp().
    ResultSet rs = StockQueries::damagesAndOverages(*db, period(d, d), DamageType::All);
    ASSERT_EQ(rs.rowCount(), 3);
    rs = StockQueries::damagesAndOverages(*db, period(d, d), DamageType::Damage);
    ASSERT_EQ(rs.rowCount(), 2);
    for (int r = 0; r < rs.rowCount(); ++r) {
        EXPECT_EQ(rs.at(r, "zt").toInt(), 9);
        if (rs.at(r, "id").toString() == "BS1") {
            EXPECT_EQ(rs.at(r, "zsl").toMoney(), Money(5));  // two lines, one row
            EXPECT_EQ(rs.at(r, "zje").toMoney(), Money(2 * 5 + 3 * 6));
            EXPECT_EQ(rs.at(r, "ztsm").toString(), "商品报损");
        } else {
            EXPECT_EQ(rs.at(r, "ztsm").toString(), "盘点报损");
        }
    }
    rs = StockQueries::damagesAndOverages(*db, period(d, d), DamageType::Overage);
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, "zt").toInt(), 10);
    EXPECT_EQ(rs.at(0, "zje").toMoney(), Money(8));
    // Only the row of SetUp() has this handler; BS1 and BY1 were posted under 张三.
    EXPECT_EQ(StockQueries::damagesAndOverages(*db, period(d, d, "仓库1", "李四"), DamageType::All).rowCount(), 1);
    EXPECT_EQ(StockQueries::damagesAndOverages(*db, period(d, d, "仓库2"), DamageType::All).rowCount(), 0);
}
