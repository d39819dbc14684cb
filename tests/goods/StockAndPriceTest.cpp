// The batch price change and the opening stock.

#include "ProcFixture.h"

#include "goods/BatchPrice.h"
#include "goods/OpeningStock.h"

namespace {

const QString kAt = QStringLiteral("2024-01-01 08:00:00");

}  // namespace

class BatchPriceTest : public ProcFixture {
protected:
    // The column name is spliced into the SQL text because a parameter can bind a value but not a
    // name, so pass only fixed column names here. The goods code is bound as :v0.
    Money price(const char* column, const char* goods)
    {
        return db->scalar(QStringLiteral("select %1 from PartBasic where P_ID = :v0").arg(QLatin1String(column)), {goods}).toMoney();
    }
};

TEST_F(BatchPriceTest, RulesApplyInLineOrderEachReadingTheEarlierOnes)
{
    db->execute("update PartBasic set P_TradePrice1 = :v0, P_PurchasePrice1 = :v1 where P_ID = 'P000001'", {Money(200), Money(150)});
    const Money retail = price("P_RetailPrice", "P000002");
    // A rule is target, source and percent. The first sets purchase price 1 to 200 x 110% = 220.
    // The second copies purchase price 1 into trade price 1 and must read that new 220, not the
    // old 150. The third takes 5% off the retail price, reading and writing the same column.
    BatchPrice::apply(*db, {"P000001", "P000002"}, {{1, 4, 110}, {4, 1, 100}, {7, 7, 95}}, "admin", kAt);
    EXPECT_EQ(price("P_PurchasePrice1", "P000001"), Money(220));
    EXPECT_EQ(price("P_TradePrice1", "P000001"), Money(220));
    EXPECT_EQ(price("P_RetailPrice", "P000002"), retail * Money::parse("0.95"));
    // Two goods times three rules give six log rows, one for each pair.
    EXPECT_EQ(db->scalar("select count(*) from UseLog").toInt(), 6);
    // Sorting by rowid picks the row written first, which belongs to the first goods and the first
    // rule.
    EXPECT_EQ(db->scalar("select Content from UseLog order by rowid limit 1").toString(), "批量调价：商品编码：[P000001]计划进价1=批发价格1X110%");
    EXPECT_EQ(BatchPrice::logText("00012", {1, 7, 90}), "批量调价：商品编码：[00012]计划进价1=零售价格X90%");
}

TEST_F(BatchPriceTest, ProductsRoundLikeTheMoneyType)
{
    db->execute("update PartBasic set P_RetailPrice = :v0 where P_ID = 'P000001'", {Money::parse("0.0005")});
    BatchPrice::apply(*db, {"P000001"}, {{8, 7, 33}}, "admin", kAt);
    // The plain product is 0.000165, finer than the price itself, so the expected value is
    // computed with Money's own multiplication and the test follows whatever rounding that type
    // applies.
    EXPECT_EQ(price("P_MinimumPrice", "P000001"), Money::parse("0.0005") * Money::parse("0.33"));
}

TEST_F(BatchPriceTest, NoRuleChosenChangesNothing)
{
    const QString before = dump();
    // A source of 0 means no rule was chosen for that target, and the percent beside it, even 50,
    // has no effect.
    BatchPrice::apply(*db, {"P000001"}, {{1, 0, 100}, {2, 0, 50}}, "admin", kAt);
    EXPECT_EQ(dump(), before);
}

TEST_F(BatchPriceTest, FailureAtAnyStatementRollsEveryGoodsAndLogRowBack)
{
    const QString before = dump();
    // A throw is expected for each n, so apply has to issue at least eight statements for two
    // goods and two rules. If it comes to need fewer, lower the bound.
    for (int n = 1; n <= 8; ++n) {
        db->failAtStatement(n);
        EXPECT_THROW(BatchPrice::apply(*db, {"P000001", "P000002"}, {{1, 7, 90}, {2, 7, 80}}, "admin", kAt), DbError) << n;
        // Disarm the failure before dumping, so that the comparison itself does not run with a
        // failure pending.
        db->failAtStatement(0);
        EXPECT_EQ(dump(), before) << "failing statement " << n;
    }
}

class OpeningStockTest : public ProcFixture {
protected:
    // Builds an entry in serial mode, even when lines is empty. Quantity and cost keep their
    // defaults; a test that wants them must clear serials first.
    OpeningStock::Entry entry(const char* goods, std::vector<OpeningStock::SerialLine> lines)
    {
        OpeningStock::Entry e;
        e.warehouse = "仓库1";
        e.goods = goods;
        e.serials = true;
        e.lines = std::move(lines);
        e.useName = "admin";
        e.at = QDateTime(QDate(2024, 1, 1), QTime(8, 0));
        return e;
    }
    Money cost(const char* goods) { return db->scalar("select Part_CB from Stock where P_ID = :v0 and W_Name = '仓库1'", {goods}).toMoney(); }
    int movements(const char* goods) { return int(db->scalar("select count(*) from StockChange where P_ID = :v0", {goods}).toInt()); }
};

TEST_F(OpeningStockTest, SerialsEnterStockAndReEntryReplacesThem)
{
    // The third serial has no cost and counts as zero, so the average is (100 + 110 + 0) / 3 = 70.
    ASSERT_EQ(OpeningStock::save(*db, entry("P000000", {{"86001", "100", "黑", ""}, {"86002", "110", "", ""}, {"86003", "", "", ""}})), "");
    EXPECT_EQ(stockOf("P000000"), Money(3));
    EXPECT_EQ(cost("P000000"), Money(70));
    EXPECT_EQ(serialHits("8600"), 3);
    EXPECT_EQ(db->scalar("select Begin_SL from Stock where P_ID = 'P000000'").toMoney(), Money(3));
    const auto lines = OpeningStock::entryLines(*db, "P000000", "仓库1");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].colour, "黑");
    EXPECT_EQ(lines[1].cost, "110.00");

    // The blank serial is dropped together with its cost of 80, which leaves quantity 1 at cost
    // 500.
    ASSERT_EQ(OpeningStock::save(*db, entry("P000000", {{"86009", "500", "", ""}, {"   ", "80", "", ""}})), "");
    // The search matches by prefix, so the single hit for 8600 is the new 86009; the three old
    // serials are gone.
    EXPECT_EQ(serialHits("8600"), 1);
    EXPECT_EQ(serialHits("86009"), 1);
    EXPECT_EQ(stockOf("P000000"), Money(1));
    EXPECT_EQ(cost("P000000"), Money(500));
    // Saving again replaces the earlier movement instead of adding a second one.
    EXPECT_EQ(movements("P000000"), 1);
}

TEST_F(OpeningStockTest, RecountCountsOnlySerialsThatAreNotBlank)
{
    // The blank serial is skipped with its 999, while the cost "x" is not a number and counts as
    // zero: (100 + 0 + 110) / 3 = 70.
    const auto c = OpeningStock::recount({{"1", "100", "", ""}, {"  ", "999", "", ""}, {"2", "x", "", ""}, {"3", "110", "", ""}});
    EXPECT_EQ(c.quantity, Money(3));
    EXPECT_EQ(c.cost, Money(70));
    EXPECT_EQ(OpeningStock::recount({}).quantity, Money());
}

TEST_F(OpeningStockTest, TickedWithoutSerialsWritesQuantityZeroAndOneMovement)
{
    ASSERT_EQ(OpeningStock::save(*db, entry("P000001", {})), "");
    EXPECT_EQ(stockOf("P000001"), Money());
    EXPECT_EQ(movements("P000001"), 1);
    EXPECT_EQ(db->scalar("select Sl from StockChange where P_ID = 'P000001'").toMoney(), Money());
}

TEST_F(OpeningStockTest, QuantityEntryWithoutSerials)
{
    auto e = entry("P000001", {});
    e.serials = false;
    e.quantity = Money(-2);
    e.cost = Money::parse("12.5");
    ASSERT_EQ(OpeningStock::save(*db, e), "");
    EXPECT_EQ(stockOf("P000001"), Money(-2));
    EXPECT_EQ(db->scalar("select T_SL from StockChange where P_ID = 'P000001' and Zt = 1").toMoney(), Money(-2));
    const ResultSet rs = OpeningStock::list(*db, "仓库1", "P000001");
    ASSERT_EQ(rs.rowCount(), 1);
    // The amount is quantity times cost, -2 x 12.5 = -25; a negative opening quantity is accepted.
    EXPECT_EQ(rs.at(0, "Part_ZJE").toMoney(), Money(-25));
    // Goods without a Stock row there are listed with empty figures; disabled
    // and non-stock goods are not listed.
    db->execute("update PartBasic set P_StopUse = 1 where P_ID = 'P000002'");
    db->execute("update PartBasic set Kc_SP = 1 where P_ID = 'P000003'");
    const ResultSet all = OpeningStock::list(*db, "仓库1", "");
    EXPECT_EQ(all.rowCount(), 8);
    EXPECT_TRUE(all.at(0, "Part_SL").isNull());
}

TEST_F(OpeningStockTest, RefusalsChangeNothing)
{
    purchase("RK1", {line("P000000", "1", "900", "86100")});
    sale("CK1", {line("P000005", "1", "900")}, Money(900));
    // Taken after the purchase and the sale, so the final comparison covers only the refused
    // saves.
    const QString before = dump();
    EXPECT_EQ(OpeningStock::save(*db, entry("P000005", {{"86200", "1", "", ""}})), "该商品已经发生过业务，不能期初建帐！");
    EXPECT_EQ(OpeningStock::save(*db, entry("P000000", {{"86300", "1", "", ""}})), "该商品已经发生过业务，不能期初建帐！");
    auto other = entry("P000000", {{"86100", "1", "", ""}});
    // Business is checked per goods and warehouse, so moving to 仓库2 gets past that check and
    // reaches the one for serials. That one looks beyond the entry's own warehouse, since 86100 is
    // still found.
    other.warehouse = "仓库2";
    EXPECT_EQ(OpeningStock::save(*db, other), "串号[86100]已经在库存中，请重新输入！");
    // Serials are compared without surrounding blanks, so " 86400 " repeats 86400.
    other.lines = {{"86400", "1", "", ""}, {" 86400 ", "1", "", ""}};
    EXPECT_EQ(OpeningStock::save(*db, other), "该串号已经录入过了，请重新输入！");
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(OpeningStock::hasBusiness(*db, "P000005", "仓库1"));
    EXPECT_FALSE(OpeningStock::hasBusiness(*db, "P000005", "仓库2"));
}

TEST_F(OpeningStockTest, FailedSaveLeavesEverythingAsBefore)
{
    // Gives the failing saves existing stock to replace, so a rollback must also bring back the
    // old serial.
    ASSERT_EQ(OpeningStock::save(*db, entry("P000000", {{"86001", "100", "", ""}})), "");
    const QString before = dump();
    for (int n = 1; n <= 6; ++n) {
        db->failAtStatement(n);
        EXPECT_THROW(OpeningStock::save(*db, entry("P000000", {{"86002", "100", "", ""}, {"86003", "100", "", ""}})), DbError) << n;
        db->failAtStatement(0);
        EXPECT_EQ(dump(), before) << n;
    }
}
