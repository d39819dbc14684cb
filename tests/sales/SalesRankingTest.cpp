// The sales ranking's totals over a small history, on both engines.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "sales/SalesRanking.h"

namespace {

class SalesRankingTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        purchase("RK1", {line("P000001", "10", "4"), line("P000002", "10", "5")});
        sale("CK1", {line("P000001", "3", "10")}, Money(30));
        auto back = doc("XT1");
        back.partnerId = "00001";
        back.partnerName = "客户1";
        back.lines = {line("P000001", "3", "10")};
        ShopHistory::postSaleReturn(*db, back);
        sale("LS2024030501-0001", {line("P000002", "2", "10")}, Money(20));
        sale("CK2", {line("P000002", "1", "12")}, Money(12));
        db->execute("update StockChange set Personnel_Name = '张三' where Zt = 4 or Zt = 5");
    }
    SalesRanking::GoodsFilter all() const
    {
        SalesRanking::GoodsFilter f;
        f.from = f.to = QDate(2024, 3, 5);
        return f;
    }
    static int rowOf(const ResultSet& rs, const char* column, const char* value)
    {
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.at(r, column).toString() == QString::fromUtf8(value)) return r;
        return -1;
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SalesRankingTest, QUTOVU_ENGINES);

TEST_P(SalesRankingTest, GoodsTotalsFollowTheMovementsWithTheirSign)
{
    const ResultSet g = SalesRanking::goods(*db, all());
    ASSERT_EQ(g.rowCount(), 2);
    // Sold and fully returned: all zero, the margin too.
    const int a = rowOf(g, "P_ID", "P000001");
    ASSERT_GE(a, 0);
    for (const char* c : {"xssl", "xsje", "xscb", "lr", "ll"}) EXPECT_EQ(g.at(a, c).toMoney(), Money()) << c;
    const int b = rowOf(g, "P_ID", "P000002");
    EXPECT_EQ(g.at(b, "xssl").toMoney(), Money(3));
    EXPECT_EQ(g.at(b, "xsje").toMoney(), Money(32));
    EXPECT_EQ(g.at(b, "xscb").toMoney(), Money(15));
    EXPECT_EQ(g.at(b, "lr").toMoney(), Money(17));
    EXPECT_EQ(g.at(b, "ll").toMoney(), Money::parse("53.125"));
    // The same totals as the movements of the period.
    EXPECT_EQ(db->scalar("select mvalue(sum(mmul(mmul(Sl, Dj), dzl))) from StockChange where (Zt = 4 or Zt = 5)"
                         " and Date_Time >= '2024-03-05' and Date_Time < '2024-03-06'")
                  .toMoney(),
              Money(32));

    // Returns alone keep their stored sign.
    auto f = all();
    f.kind = SalesRanking::Kind::Returns;
    const ResultSet r = SalesRanking::goods(*db, f);
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.at(0, "xssl").toMoney(), Money(-3));
    EXPECT_EQ(r.at(0, "xsje").toMoney(), Money(-30));

    // Filters: text, warehouse, handler, category, partner; a period without sales.
    f = all();
    f.goods = "000002";
    EXPECT_EQ(SalesRanking::goods(*db, f).rowCount(), 1);
    f = all();
    f.warehouse = "仓库2";
    EXPECT_EQ(SalesRanking::goods(*db, f).rowCount(), 0);
    f = all();
    f.handler = "李四";
    EXPECT_EQ(SalesRanking::goods(*db, f).rowCount(), 0);
    f = all();
    f.partner = "客户1";
    EXPECT_EQ(SalesRanking::goods(*db, f).rowCount(), 2);
    f = all();
    f.categories = {db->scalar("select P_Specifications from PartBasic where P_ID = 'P000002'").toString()};
    EXPECT_EQ(SalesRanking::goods(*db, f).rowCount(), 1);
    f = all();
    f.from = f.to = QDate(2024, 3, 6);
    EXPECT_EQ(SalesRanking::goods(*db, f).rowCount(), 0);
    const ResultSet cats = SalesRanking::goodsCategories(*db, all());
    Money total;
    for (int i = 0; i < cats.rowCount(); ++i) total += cats.at(i, "xsje").toMoney();
    EXPECT_EQ(total, Money(32));
}

TEST_P(SalesRankingTest, LSDocumentsCountForGoodsAndCustomersButNotForEmployees)
{
    SalesRanking::CustomerFilter c;
    c.from = c.to = QDate(2024, 3, 5);
    const ResultSet k = SalesRanking::customers(*db, c);
    ASSERT_EQ(k.rowCount(), 1);
    EXPECT_EQ(k.at(0, "DW_ID").toString(), "00001");
    EXPECT_EQ(k.at(0, "xssl").toMoney(), Money(3));
    c.text = "没有";
    EXPECT_EQ(SalesRanking::customers(*db, c).rowCount(), 0);

    const ResultSet e = SalesRanking::employees(*db, c.from, c.to, "");
    ASSERT_EQ(e.rowCount(), 1);
    EXPECT_EQ(e.at(0, "Personnel_Name").toString(), "张三");
    EXPECT_EQ(e.at(0, "xssl").toMoney(), Money(1));
    EXPECT_EQ(e.at(0, "xsje").toMoney(), Money(12));
    EXPECT_EQ(SalesRanking::employees(*db, c.from, c.to, "没有这个人").rowCount(), 0);
}
