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
    // A sale (4) or return (5) line of 2024-03-06 written straight to the
    // movements, with what postings never write: codes in other letter
    // case, null and fractional factors, goods and customers not on file.
    void addLine(int zt, const char* goods, const char* unit, Value sl, Value dj, Value dzl, Value cb, const char* customerId = "00001",
                 const char* customerName = "客户1")
    {
        db->execute("insert into StockChange (id, Zt, P_ID, T_P_Unit, Sl, Dj, dzl, Cb, Date_Time, W_Name, DW_ID, DW_Name)"
                    " values ('CK9', :v0, :v1, :v2, :v3, :v4, :v5, :v6, '2024-03-06 10:00:00', '仓库1', :v7, :v8)",
                    {zt, goods, unit, sl, dj, dzl, cb, customerId, customerName});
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

TEST_P(SalesRankingTest, LinesAddUpAsTheTablesCompareKeysAndAsTheMoneyFunctionsRound)
{
    // Two lines of one goods and unit spelt in other letter case, each
    // price × quantity × discount a half of the last decimal (rounded away
    // from zero line by line: 2 units, where the sum first would give 1).
    const Money half = Money::fromRaw(5000), tiny = Money::fromRaw(1);
    addLine(4, "P000001", "PCS", Money(1), tiny, half, Money());
    addLine(4, "p000001", "pcs", Money(1), tiny, half, Money());
    // A return without a price: its amounts and the margin are null.
    addLine(5, "P000002", "PCS", Money(-1), Value(), Money(1), Money(5), "00001", "客户1改名");
    // Goods and a customer no longer on file are left out.
    addLine(4, "GONE", "PCS", Money(7), Money(1), Money(1), Money(1));
    addLine(4, "P000002", "PCS", Money(9), Money(1), Money(1), Money(1), "NOBODY", "无名");
    db->execute("update CustomerBasic set C_Tel = '13900000001' where C_id = '00001'");
    // Two category rows of one code, which P000002 names in other letter
    // case: its lines count under each name.
    db->execute("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values ('0', 'T2', '甲类', 0, 0), ('0', 'T2', '乙类', 0, 0)");
    db->execute("update PartBasic set P_Specifications = 't2' where P_ID = 'P000002'");
    db->execute("update PartBasic set P_Specifications = '00000001' where P_ID = 'P000001'");
    // Goods without a category code are left out, though a category row
    // has no code either.
    ASSERT_EQ(db->scalar("select count(*) from PartBasic where P_ID = 'P000003'").toInt(), 1);
    db->execute("update PartBasic set P_Specifications = null where P_ID = 'P000003'");
    db->execute("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values ('0', null, '无代码', 0, 0)");
    addLine(4, "P000003", "PCS", Money(5), Money(1), Money(1), Money(1));

    auto f = all();
    f.from = f.to = QDate(2024, 3, 6);
    f.partner = "客户1";  // not the one without a customer
    const ResultSet g = SalesRanking::goods(*db, f);
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.at(0, "P_ID").toString().toUpper(), "P000001");
    EXPECT_EQ(g.at(0, "T_P_Unit").toString().toUpper(), "PCS");
    EXPECT_EQ(g.at(0, "xssl").toMoney(), Money(2));
    EXPECT_EQ(g.at(0, "xsje").toMoney(), Money::fromRaw(2));
    EXPECT_EQ(g.at(0, "xscb").toMoney(), Money());
    EXPECT_EQ(g.at(0, "lr").toMoney(), Money::fromRaw(2));
    EXPECT_EQ(g.at(0, "ll").toMoney(), Money(100));

    f.partner.clear();
    f.kind = SalesRanking::Kind::Returns;
    const ResultSet r = SalesRanking::goods(*db, f);
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.at(0, "NoteName").toString(), "乙类");  // in the names' order
    EXPECT_EQ(r.at(1, "NoteName").toString(), "甲类");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.at(i, "xssl").toMoney(), Money(-1));
        EXPECT_EQ(r.at(i, "xscb").toMoney(), Money(-5));
        for (const char* c : {"xsje", "lr", "ll"}) EXPECT_TRUE(r.at(i, c).isNull()) << c;
    }
    // All kinds by category (P000002's sale without a customer counts).
    f.kind = SalesRanking::Kind::All;
    const ResultSet cats = SalesRanking::goodsCategories(*db, f);
    ASSERT_EQ(cats.rowCount(), 3);
    const char* const names[] = {"所有类型", "乙类", "甲类"};
    const Money sold[] = {Money(2), Money(8), Money(8)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cats.at(i, "NoteName").toString(), names[i]);
        EXPECT_EQ(cats.at(i, "xssl").toMoney(), sold[i]);
    }
    EXPECT_EQ(cats.at(2, "P_Specifications").toString(), "t2");

    // Customers: the renamed one apart, in name order; types filter and
    // text (the phone of the customer, the name on the line).
    SalesRanking::CustomerFilter c;
    c.from = c.to = QDate(2024, 3, 6);
    const ResultSet k = SalesRanking::customers(*db, c);
    ASSERT_EQ(k.rowCount(), 2);
    EXPECT_EQ(k.at(0, "DW_Name").toString(), "客户1");
    EXPECT_EQ(k.at(0, "xssl").toMoney(), Money(14));  // 1 + 1 + 7 + 5 (every goods counts here)
    EXPECT_EQ(k.at(1, "DW_Name").toString(), "客户1改名");
    EXPECT_TRUE(k.at(1, "xsje").isNull());
    c.text = "13900000";
    EXPECT_EQ(SalesRanking::customers(*db, c).rowCount(), 2);
    c.text = "改名";
    EXPECT_EQ(SalesRanking::customers(*db, c).rowCount(), 1);
    c.text.clear();
    const ResultSet t = SalesRanking::customerTypes(*db, c);
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.at(0, "xssl").toMoney(), Money(13));
    EXPECT_EQ(t.at(0, "xsje").toMoney(), Money(12) + Money::fromRaw(2));
    c.types = {t.at(0, "C_Type").toString()};
    EXPECT_EQ(SalesRanking::customerTypes(*db, c).rowCount(), 1);
    c.types = {"没有的类型"};
    EXPECT_EQ(SalesRanking::customerTypes(*db, c).rowCount(), 0);
    EXPECT_EQ(SalesRanking::customers(*db, c).rowCount(), 0);
}
