// Split and bundle postings on both engines, over the small shop of the
// procedure fixture (仓库1, 仓库2).

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "BooksCheck.h"
#include "inventory/SplitBundle.h"

using namespace SplitBundle;

namespace {

// Posts split and bundle documents and compares stock, costs, ledger rows, batches and recipes
// with hand-worked figures. Documents are built in memory and draw on stock that purchase() books
// first, while Posting::Answers supplies what the cost dialog would return. A posting goes from
// Document through prepare, which reports refusals and costs to ask for, to post, which writes.
// Where a refusal, cancel or injected failure is expected, dump() taken before and after must be
// equal.
class SplitBundleTest : public ProcOnEngines {
protected:
    // The date is fixed because the bundle test expects it inside the next document number.
    // saveRecipe is left alone, so a test that wants the recipe stored sets it afterwards.
    Document doc(Kind k, const char* id, const char* goods, const char* qty, std::vector<Line> lines)
    {
        Document d;
        d.kind = k;
        d.id = QString::fromLatin1(id);
        d.date = QDate(2024, 3, 5);
        d.time = "11:00:00";
        d.goods = QString::fromLatin1(goods);
        d.quantity = Money::parse(qty);
        d.fromWarehouse = "仓库1";
        d.toWarehouse = "仓库2";
        d.lines = std::move(lines);
        d.operatorName = "admin";
        return d;
    }
    // The second value is a coefficient per unit of the whole item: coefficient 4 in a split of
    // 1.5 gives 6.
    static Line part(const char* goods, const char* k) { return {QString::fromLatin1(goods), Money::parse(k), Money()}; }
    Money cost(const char* goods, const char* ware)
    {
        return db->scalar("select Part_CB from Stock where P_ID = :v0 and W_Name = :v1", {goods, ware}).toMoney();
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SplitBundleTest, QUTOVU_ENGINES);

TEST_P(SplitBundleTest, ASplitOfOneAndAHalfPostsTheCoefficientsTimesOneAndAHalf)
{
    purchase("RK1", {line("P000001", "2", "10"), line("P000001", "3", "12")});
    // P000002 already has a row in the receiving warehouse, which is why no cost is asked for it
    // and why 4 + 1.5 × 2 ends at 7.
    purchase("RK2", {line("P000002", "4", "1")}, "仓库2");
    db->execute("insert into CfKb(P_ID_1,P_ID_2,sl,ZT) values('P000001','P000002',:v0,1),('P000001','P000003',:v1,1)", {Money(2), Money(4)});
    Document d = doc(Kind::Split, "CF1", "P000001", "1.5", recipe(*db, Kind::Split, "P000001"));
    ASSERT_EQ(d.lines.size(), 2u);
    const auto p = prepare(*db, d, {});
    ASSERT_TRUE(p.ok()) << p.refusal.toStdString();
    ASSERT_EQ(p.costs.size(), 1u);  // P000003 is new to 仓库2
    EXPECT_EQ(p.costs[0].goods, "P000003");
    // The cost dialog cancelled: nothing posted.
    const QString before = dump();
    EXPECT_FALSE(post(*db, d, {}, {}).posted);
    EXPECT_EQ(dump(), before);

    d.lines.push_back(part("P000004", "1"));  // by hand, not saved: the box is unticked
    Posting::Answers a;
    a.costs.insert("P000003", Money(3));
    a.costs.insert("P000004", Money(5));
    const auto r = post(*db, d, {}, a);
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    EXPECT_EQ(stockOf("P000001"), Money::parse("3.5"));
    EXPECT_EQ(stockOf("P000002", "仓库2"), Money(7));
    EXPECT_EQ(stockOf("P000003", "仓库2"), Money(6));
    EXPECT_EQ(stockOf("P000004", "仓库2"), Money::parse("1.5"));
    EXPECT_EQ(cost("P000003", "仓库2"), Money(3));
    EXPECT_EQ(cost("P000002", "仓库2"), Money(1));  // an existing row keeps its cost
    const ResultSet out = db->select("select Zt, Ztsm, Sl, KC_sl, bz from StockChange where id = 'CF1' order by Auto_ID");
    // One row for the whole item, then one per component in line order, which the indexes below
    // rely on.
    ASSERT_EQ(out.rowCount(), 4);
    EXPECT_EQ(out.at(0, "Zt").toInt(), 11);
    EXPECT_EQ(out.at(0, "Sl").toMoney(), Money::parse("1.5"));
    EXPECT_EQ(out.at(0, "KC_sl").toMoney(), Money::parse("3.5"));
    EXPECT_EQ(out.at(1, "Ztsm").toString(), "拆分增加");
    EXPECT_EQ(out.at(1, "Sl").toMoney(), Money(3));
    EXPECT_EQ(out.at(1, "KC_sl").toMoney(), Money(7));
    // The oldest batch of the whole item went first.
    EXPECT_EQ(db->scalar("select mvalue(sum(T_SL)) from StockChange where id = 'RK1' and P_ID = 'P000001'").toMoney(), Money::parse("3.5"));
    EXPECT_EQ(recipe(*db, Kind::Split, "P000001").size(), 2u);  // unchanged
    expectBooksWhole(*db, "split");

    // Ticked: the recipe becomes the lines of the split.
    Document again = doc(Kind::Split, "CF2", "P000001", "1", {part("P000002", "5")});
    again.saveRecipe = true;
    // Failed at each statement: nothing is kept until the split itself
    // commits. The recipe is written after that commit, so the first run that
    // posts is the one whose failure fell on the recipe: the split stands, the
    // old recipe stays and the failure is reported.
    const QString beforeAgain = dump();
    Posting::PostResult r2;
    int failed = 0;
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        // No answers are needed: P000002, the one component, already has its row in 仓库2.
        r2 = post(*db, again, {}, {});
        // Switched off before dump() so that the injected failure cannot hit the test's own
        // queries.
        db->failAtStatement(0);
        if (r2.posted) break;
        ++failed;
        ASSERT_FALSE(r2.error.isEmpty()) << n;
        ASSERT_EQ(dump(), beforeAgain) << n;
        ASSERT_LT(n, 200);
    }
    EXPECT_GT(failed, 5);
    // posted is true although the recipe failed, so detail is where the caller learns of it.
    EXPECT_FALSE(r2.detail.isEmpty());
    EXPECT_EQ(recipe(*db, Kind::Split, "P000001").size(), 2u);
    // CF2 is already posted, so the next split needs a new number. Stock suffices: 3.5 less 1 for
    // CF2 and 1 for CF3 leaves 1.5.
    again.id = "CF3";
    ASSERT_TRUE(post(*db, again, {}, {}).posted);
    const auto saved = recipe(*db, Kind::Split, "P000001");
    // One line instead of two shows that saving replaces the old recipe rather than adding to it.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].coefficient, Money(5));
    expectBooksWhole(*db, "second split");
}

TEST_P(SplitBundleTest, RefusalsChangeNothing)
{
    purchase("RK1", {line("P000001", "2", "10"), line("P000002", "3", "1"), line("P000000", "1", "900", "SN1")});
    struct Case {
        const char* what;
        Document d;
        Settings s;
        const char* refusal;
    };
    Document noWare = doc(Kind::Split, "CF1", "P000001", "1", {part("P000002", "1")});
    noWare.fromWarehouse.clear();
    // The serial case would leave 0 pieces against 1 serial in stock, and is refused though its
    // setting permits negative stock. In the last case the lines ask 2 + 2 = 4 of 3, so the
    // shortage shows up only when lines of the same goods are summed. The case before it has that
    // same shortage, yet P000009 without stock decides the refusal, so that check comes first.
    const std::vector<Case> cases{
        {"no warehouse", noWare, {}, "请选择拆分仓库！"},
        {"no lines", doc(Kind::Split, "CF1", "P000001", "1", {}), {}, "请选择拆分成的商品！"},
        {"quantity 0", doc(Kind::Split, "CF1", "P000001", "0", {part("P000002", "1")}), {}, "拆分数量必须大于0！"},
        {"negative coefficient", doc(Kind::Split, "CF1", "P000001", "1", {part("P000002", "-1")}), {}, "拆分系数不能为0！"},
        {"itself", doc(Kind::Split, "CF1", "P000001", "1", {part("P000001", "1")}), {}, "拆分商品与被拆商品不能相同！"},
        {"beyond stock", doc(Kind::Split, "CF1", "P000001", "3", {part("P000002", "1")}), {}, "该商品的库存数量为：2，拆分数量大于库存数量不能拆分！"},
        {"no stock", doc(Kind::Split, "CF1", "P000003", "1", {part("P000002", "1")}), {}, "要拆分商品的库存数量为0或小于0，不能拆分！"},
        {"serials left without stock", doc(Kind::Split, "CF1", "P000000", "1", {part("P000002", "1")}), {true},
         "下列商品有串号库存，请先报损缺少的串号：\r商品编码：P000000  在库串号：1  剩余数量：0\r"},
        {"a component without stock", doc(Kind::Bundle, "KB1", "P000005", "1", {part("P000002", "2"), part("P000002", "2"), part("P000009", "0.5")}), {},
         "该商品的库存数量为：0，捆绑系数大于库存数量不能捆绑！"},
        {"bundle shortage of two lines", doc(Kind::Bundle, "KB1", "P000005", "1", {part("P000002", "2"), part("P000002", "2")}), {},
         "下列商品库存数量小于所需数量。\r商品编码：P000002  库存数量：3  所需数量：4\r"},
    };
    const QString before = dump();
    for (const Case& c : cases) {
        const auto r = post(*db, c.d, c.s, {});
        EXPECT_FALSE(r.posted) << c.what;
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal)) << c.what;
        EXPECT_EQ(dump(), before) << c.what;
    }
}

TEST_P(SplitBundleTest, ABundleTakesItsComponentsAndAMissingOneGoesNegativeAtCostZero)
{
    purchase("RK1", {line("P000002", "10", "2"), line("P000003", "10", "1")});
    // Two bundles need 2 of P000002, 4 of P000003 and 2 of P000006, which has no stock at all.
    Document d = doc(Kind::Bundle, "KB1", "P000004", "2", {part("P000002", "1"), part("P000003", "2"), part("P000006", "1")});
    d.fromWarehouse = "仓库1";
    d.toWarehouse = "仓库1";
    d.saveRecipe = true;
    Posting::Answers a;
    // The typed 9 becomes the cost of the bundle; the components alone would come to 1 × 2 + 2 × 1
    // = 4.
    a.costs.insert("P000004", Money(9));
    // Without negative stock the missing component is short.
    EXPECT_EQ(post(*db, d, {}, a).refusal, "该商品的库存数量为：0，捆绑系数大于库存数量不能捆绑！");
    const Settings fkc{true};
    // Failed at each statement: nothing is kept.
    const QString before = dump();
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = post(*db, d, fkc, a);
        db->failAtStatement(0);
        if (r.posted) break;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << n;
        ASSERT_LT(n, 200);
    }
    EXPECT_EQ(stockOf("P000004"), Money(2));
    EXPECT_EQ(cost("P000004", "仓库1"), Money(9));
    EXPECT_EQ(stockOf("P000002"), Money(8));
    EXPECT_EQ(stockOf("P000003"), Money(6));
    EXPECT_EQ(stockOf("P000006"), Money(-2));  // its stock went down from nothing
    EXPECT_EQ(cost("P000006", "仓库1"), Money());
    // Zt 14 marks the component rows, so the bundle's own row is not in this count.
    EXPECT_EQ(db->scalar("select count(*) from StockChange where id = 'KB1' and Zt = 14").toInt(), 3);
    EXPECT_EQ(db->scalar("select KC_sl from StockChange where id = 'KB1' and P_ID = 'P000006'").toMoney(), Money(-2));
    // The components' batches went down with them.
    EXPECT_EQ(db->scalar("select T_SL from StockChange where id = 'RK1' and P_ID = 'P000003'").toMoney(), Money(6));
    // KB1 has the same date but not the form of prefix, date, 01 and sequence, so numbering starts
    // at 0001.
    EXPECT_EQ(nextNumber(*db, Kind::Bundle, QDate(2024, 3, 5), "01", "admin"), "KB2024030501-0001");
}
