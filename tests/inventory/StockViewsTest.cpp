// The stock query's lists and its two corrections, on both engines, over
// the small shop of the procedure fixture (仓库1, 仓库2; P000000 and P000005
// handsets, the others accessories in boxes of 12).

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "BooksCheck.h"
#include "db/WorkTables.h"
#include "inventory/StockViews.h"

using namespace StockViews;

namespace {

// Sets up small stocks and checks what the stock lists, totals and movement reports make of them,
// then runs the two corrections and checks their log lines. List tests write Stock directly with
// setStock(), which leaves no movement behind; tests that end in expectBooksWhole() build their
// stock with purchase() and sale() instead. Results are looked up by key through find() and
// cell(), so most checks do not depend on row order. Corrections are compared with dump() before
// and after wherever nothing may change.
class StockViewsTest : public ProcOnEngines {
protected:
    void setStock(const char* goods, const char* ware, const char* sl, const char* cb)
    {
        // The old row goes first, so a goods and warehouse pair holds just the row given here and
        // a test can call this again for the same pair.
        db->execute("delete from Stock where P_ID = :v0 and W_Name = :v1", {goods, ware});
        db->execute("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL,Part_Costing) values(:v0,:v1,:v2,:v3,0,0)",
                    {ware, goods, Money::parse(sl), Money::parse(cb)});
    }
    // Gives the first matching row, or null when there is none. The pointer leads into the result
    // set, so keep that in a named variable for as long as the row is used.
    const ResultSet::Row* find(const ResultSet& rs, const char* column, const QString& value)
    {
        const int c = rs.indexOf(QString::fromLatin1(column));
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.at(r, c).toString() == value) return &rs.row(r);
        return nullptr;
    }
    // A missing row is recorded as a failure before zero is returned, so a check that expects
    // Money() cannot pass just because the row is absent. The column must exist, as its index is
    // used unchecked.
    Money cell(const ResultSet& rs, const char* key, const QString& value, const char* column)
    {
        const auto* row = find(rs, key, value);
        if (!row) {
            ADD_FAILURE() << "no row " << value.toStdString();
            return Money();
        }
        return (*row)[size_t(rs.indexOf(QString::fromLatin1(column)))].toMoney();
    }
    int count(const char* sql) { return int(db->scalar(sql).toInt()); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, StockViewsTest, QUTOVU_ENGINES);

TEST_P(StockViewsTest, StockPerGoodsSumsTheRowsItKeeps)
{
    setStock("P000001", "仓库1", "5", "2");
    setStock("P000001", "仓库2", "-5", "2");
    setStock("P000002", "仓库1", "0", "3");
    setStock("P000003", "仓库1", "30", "1.5");  // 2 boxes of 12 and 6
    setStock("P000004", "仓库2", "7", "1");

    StockFilter all;
    // Without a filter each goods gives one row, the one with quantity 0 included: four goods from
    // five stock rows.
    const ResultSet rs = stockByGoods(*db, all);
    EXPECT_EQ(rs.rowCount(), 4);
    StockFilter hide;
    hide.hideZero = true;
    const ResultSet hidden = stockByGoods(*db, hide);
    EXPECT_EQ(hidden.rowCount(), 3);  // the 0 row goes before the sum; +5 and -5 stay
    EXPECT_EQ(cell(hidden, "P_ID", "P000001", "zsl"), Money());
    // The quantities cancel out to 0, so there is nothing to divide the amount by; the average
    // cost must then read 0 and not fail.
    EXPECT_EQ(cell(hidden, "P_ID", "P000001", "cb"), Money());
    EXPECT_EQ(find(hidden, "P_ID", "P000002"), nullptr);
    EXPECT_EQ(cell(rs, "P_ID", "P000003", "zje"), Money(45));
    // The average is amount over quantity: 45 / 30 = 1.5.
    EXPECT_EQ(cell(rs, "P_ID", "P000003", "cb"), Money::parse("1.5"));
    EXPECT_EQ((*find(rs, "P_ID", "P000003"))[size_t(rs.indexOf("Unit_SL"))].toString(), "2箱6个");
    EXPECT_EQ((*find(rs, "P_ID", "P000003"))[size_t(rs.indexOf("NoteName"))].toString(), "类别4");

    StockFilter ware;
    // 仓库2 holds P000001 with -5 and P000004 with 7; a negative stock is listed too.
    ware.warehouse = "仓库2";
    EXPECT_EQ(stockByGoods(*db, ware).rowCount(), 2);
    StockFilter text;
    text.text = "SP3";  // the short name
    EXPECT_EQ(stockByGoods(*db, text).rowCount(), 1);
    text.text = "%";  // searched for literally
    EXPECT_EQ(stockByGoods(*db, text).rowCount(), 0);
    StockFilter cat;
    // The filter takes a ready list of quoted codes, so the caller supplies the quotes and commas.
    cat.categories = "'00000004','00000006'";
    EXPECT_EQ(stockByGoods(*db, cat).rowCount(), 2);  // P000002 and P000004

}

TEST_P(StockViewsTest, TheDistributionTableHoldsEveryGoodsPerWarehousePosition)
{
    setStock("P000001", "仓库1", "5", "2");
    setStock("P000001", "仓库2", "3", "4");
    const QStringList wares{"仓库1", "仓库2"};
    // The columns are numbered by place in the list given here, from 1: F_1_ is 仓库1 and F_2_ is
    // 仓库2.
    ResultSet rs = buildDistribution(*db, "01", wares, QString());
    EXPECT_EQ(rs.rowCount(), 10);  // never stocked goods too
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "F_1_sl"), Money(5));
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "F_2_cbzj"), Money(12));
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "F_2_xsj"), db->scalar("select P_RetailPrice from PartBasic where P_ID='P000001'").toMoney());
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "sl"), Money(8));
    // Totals add up the amounts of the warehouses: 5 × 2 + 3 × 4 = 22.
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "cbzj"), Money(22));
    // Goods without a stock row get zeros in their warehouse columns.
    EXPECT_EQ(cell(rs, "P_ID", "P000002", "F_1_sl"), Money());
    // One warehouse: its columns and totals only; a typed filter, literally.
    rs = buildDistribution(*db, "01", {"仓库2"}, "P000001");
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "sl"), Money(3));
    EXPECT_LT(rs.indexOf("F_2_sl"), 0);
    // As a wildcard the underscore would match any single character and so every code; taken
    // literally it matches none.
    EXPECT_EQ(buildDistribution(*db, "01", wares, "_").rowCount(), 0);
    // Rebuilt with fewer warehouses and read by the same search as before:
    // the rows come with the new table's columns, not the old one's.
    rs = buildDistribution(*db, "01", {"仓库2"}, QString());
    EXPECT_EQ(rs.columnCount(), 7 + 5 + 4);
    EXPECT_LT(rs.indexOf("F_2_sl"), 0);
    // 3 is the quantity of 仓库2. A 5 here would mean that the old table's first warehouse was still
    // being read.
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "F_1_sl"), Money(3));
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "sl"), Money(3));

    // More warehouses than one statement joins: the later ones and the
    // totals are filled after it.
    QStringList many;
    for (int w = 1; w <= 32; ++w) many << QStringLiteral("W%1").arg(w);
    // Only the first and the last of the 32 warehouses hold stock, so a warehouse that is dropped
    // or filled twice shows in the totals: 2 + 4 = 6 pieces and 2 × 3 + 4 × 5 = 26. The 5 and 3
    // pieces of 仓库1 and 仓库2 are still in Stock but not in the list, and must stay out.
    setStock("P000001", "W1", "2", "3");
    setStock("P000001", "W32", "4", "5");
    rs = buildDistribution(*db, "01", many, QString());
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "F_1_cbzj"), Money(6));
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "F_32_cbzj"), Money(20));
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "F_31_sl"), Money());
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "sl"), Money(6));
    EXPECT_EQ(cell(rs, "P_ID", "P000001", "cbzj"), Money(26));

    // An operator code that cannot name a table changes nothing.
    const QString before = dump();
    EXPECT_THROW(buildDistribution(*db, QString::fromUtf8("a\"b"), wares, QString()), DbError);
    EXPECT_THROW(buildDistribution(*db, QString::fromUtf8("x; drop table Stock"), wares, QString()), DbError);
    EXPECT_EQ(dump(), before);
}

TEST_P(StockViewsTest, WarehouseAndCategoryTotals)
{
    setStock("P000001", "仓库1", "5", "2");
    setStock("P000021", "仓库1", "1", "1");  // no such goods: not counted
    setStock("P000002", "仓库2", "2", "3");
    const ResultSet w = warehouseTotals(*db, {"仓库1"});
    ASSERT_EQ(w.rowCount(), 1);
    // With the unknown goods counted these would be 6 pieces and a cost of 11.
    EXPECT_EQ(w.at(0, "zsl").toMoney(), Money(5));
    EXPECT_EQ(w.at(0, "zcb").toMoney(), Money(10));
    // An empty warehouse list means no warehouse, whereas the empty category list further down
    // means every category.
    EXPECT_EQ(warehouseTotals(*db, {}).rowCount(), 0);
    const ResultSet c = categoryTotals(*db, "'00000004'");
    ASSERT_EQ(c.rowCount(), 1);
    EXPECT_EQ(c.at(0, "zcb").toMoney(), Money(6));
    // The two known goods with stock, P000001 and P000002, fall in two categories.
    EXPECT_EQ(categoryTotals(*db, QString()).rowCount(), 2);
}

TEST_P(StockViewsTest, MovementDetailCountsEachKindInOrOut)
{
    purchase("RK1", {line("P000001", "10", "4")});
    sale("CK1", {line("P000001", "3", "9")}, Money());
    // Adds a movement row only and leaves Stock alone. Sl and Unit_SL are passed separately
    // because they can differ, as they do for JH1.
    const auto move = [&](const char* id, int zt, int sl, int unitSl, const char* ware = "仓库1") {
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Unit_SL,Date_Time,W_Name,dzl) values(:v0,:v1,'',:v2,:v3,:v4,:v5,:v6,:v7,:v8)",
                    {id, zt, "P000001", Money(4), Money(sl), Money(unitSl), "2024-03-05 11:00:00", ware, Money(1)});
    };
    move("WX1", 6, -1, -1);
    move("JH1", 15, -3, -2);  // 1 of the loan already came back
    move("HH1", 16, 1, 1);
    // Both sides of the transfer share the id DB1. cell() would find only the first of them, so
    // they are checked by row counts below.
    move("DB1", 7, -2, -2);
    move("DB1", 8, 2, 2, "仓库2");
    const QDate d(2024, 3, 5);
    ResultSet all = movementDetail(*db, QString(), "P000001", d, d, 0);
    ASSERT_EQ(all.rowCount(), 7);
    EXPECT_EQ(cell(all, "id", "RK1", "rsl"), Money(10));
    EXPECT_EQ(cell(all, "id", "CK1", "csl"), Money(3));
    // The amount of a sale is at its selling price: 3 × 9 = 27.
    EXPECT_EQ(cell(all, "id", "CK1", "zje"), Money(27));
    EXPECT_EQ(cell(all, "id", "WX1", "csl"), Money(1));
    // The report takes Unit_SL without its sign, 2, and not the 3 in Sl.
    EXPECT_EQ(cell(all, "id", "JH1", "csl"), Money(2));
    EXPECT_EQ(cell(all, "id", "HH1", "rsl"), Money(1));
    struct Case {
        int kind;
        QString ware;
        int rows;
    };
    // The kind is the report's own number and not Zt: kind 6 gives two rows although one row alone
    // has Zt 6. Limited to 仓库2 it can only be the incoming side of DB1, the one row there. An
    // empty warehouse sets no limit, and kind 0 in the calls around this loop takes all kinds.
    for (const Case& c : {Case{6, {}, 2}, Case{6, "仓库2", 1}, Case{2, {}, 1}, Case{11, {}, 1}, Case{12, {}, 1}, Case{9, {}, 0}})
        EXPECT_EQ(movementDetail(*db, c.ware, "P000001", d, d, c.kind).rowCount(), c.rows) << c.kind;
    EXPECT_EQ(movementDetail(*db, QString(), "P000001", d.addDays(1), d.addDays(2), 0).rowCount(), 0);
    // The quantity comes from the stock of the purchase and the sale, 10 - 3 = 7; the rows added
    // by move() do not count.
    EXPECT_EQ(stockQuantity(*db, "P000001", QString()), Money(7));
}

TEST_P(StockViewsTest, SerialsInStockTheirAgeAndEdits)
{
    const QDate today = QDate::currentDate();
    purchase("RK1", {line("P000000", "1", "1000", "SN1"), line("P000000", "1", "1000", "SN2"), line("P000005", "1", "900", "SN3")});
    sale("CK1", {line("P000000", "1", "1500", "SN2")}, Money());
    // The purchase is moved to today so that the ages below are known. The day of purchase counts
    // as day 1, so nine days later the age is 10.
    db->execute("update StockChange set Date_Time = :v0 where id = 'RK1'", {today.toString("yyyy-MM-dd") + " 08:00:00"});

    ResultSet rs = serialsInStock(*db, QString(), QString(), QString(), today);
    ASSERT_EQ(rs.rowCount(), 2);  // the sold serial is gone
    EXPECT_EQ((*find(rs, "CH", "SN1"))[size_t(rs.indexOf("zl"))].toString(), "1");
    EXPECT_EQ(serialsInStock(*db, QString(), QString(), QString(), today.addDays(9)).at(0, "zl").toString(), "10");
    EXPECT_EQ(serialsInStock(*db, "仓库2", QString(), QString(), today).rowCount(), 0);
    // The text matches the serial or the goods, literally.
    for (const auto& [typed, rows] : std::vector<std::pair<QString, int>>{{"SN3", 1}, {"P000000", 1}, {"N", 2}, {"S_1", 0}, {"SN%", 0}})
        EXPECT_EQ(serialsInStock(*db, QString(), typed, QString(), today).rowCount(), rows) << typed.toStdString();
    EXPECT_EQ(serialMovements(*db, "S_2").rowCount(), 0);
    EXPECT_EQ(serialMovements(*db, "SN2").rowCount(), 2);  // its lines stay listed
    // An empty serial lists every serial's lines: three purchased and one sold.
    EXPECT_EQ(serialMovements(*db, QString()).rowCount(), 4);
    EXPECT_EQ(serialBatches(*db, "P000000", QString()).rowCount(), 1);

    // One line, then all the goods' serials in stock; each with its log line.
    const int64_t sn1 = db->scalar("select Auto_ID from StockChange where ch = 'SN1'").toInt();
    SerialEdit e;
    e.autoId = sn1;
    e.goods = "P000000";
    e.serial = "SN1";
    e.colour = "黑";
    e.config = "[耳机]";
    // The amount is what gets stored; the two cost texts below go into the log line word for word.
    e.cost = Money(950);
    e.oldCostText = "1000";
    e.costText = "950.00";
    e.operatorName = "admin";
    auto r = editSerialInfo(*db, e);
    ASSERT_TRUE(r.posted) << r.error.toStdString();
    EXPECT_EQ(db->scalar("select Dj from StockChange where Auto_ID = :v0", {sn1}).toMoney(), Money(950));
    // The edit went by Auto_ID, so another serial of the same goods keeps its empty colour.
    EXPECT_EQ(db->scalar("select ys from StockChange where ch = 'SN2' and Zt = 2").toString(), "");
    EXPECT_EQ(db->scalar("select Content from UseLog order by Date_Time desc limit 1").toString(),
              "[修改串号信息]串号：SN1 由1000调整至950.00元");
    // The same edit is used again with its row id and serial still set. With this flag the goods
    // decide which rows change, and the log line names the goods in place of the serial.
    e.allOfGoods = true;
    e.colour = "白";
    r = editSerialInfo(*db, e);
    ASSERT_TRUE(r.posted);
    EXPECT_EQ(r.number, "1");  // SN2 is sold: only SN1 is in stock
    EXPECT_EQ(count("select count(*) from StockChange where ys = '白'"), 1);
    EXPECT_EQ(serialEditLog(e), "[修改串号信息]商品：P000000 由1000调整至950.00元");
    expectBooksWhole(*db, "serial edits");
}

TEST_P(StockViewsTest, AverageCostAdjustmentWritesStockItsLogAndTheOperationLogTogether)
{
    purchase("RK1", {line("P000001", "10", "4")});
    CostChange c;
    c.goods = "P000001";
    c.warehouse = "仓库1";
    c.oldCost = Money(4);
    c.quantity = Money(10);
    // The new cost has three decimals, and both Stock and the log must hold it rounded to two, as
    // 4.57.
    c.newCost = Money::parse("4.567");
    c.oldCostLabel = "4元";
    c.newCostText = "4.57";
    c.operatorName = "admin";

    // Failed at each statement: nothing is kept.
    const QString before = dump();
    // Each round makes the next statement fail, until n is past the last one and the change goes
    // through. That single success is what the checks after the loop see.
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = changeAverageCost(*db, c);
        // The failure is switched off before dump(), which runs statements of its own.
        db->failAtStatement(0);
        if (r.posted) break;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << n;
        // Ends the loop if the change never succeeds.
        ASSERT_LT(n, 50);
    }
    EXPECT_EQ(db->scalar("select Part_CB from Stock where P_ID = 'P000001' and W_Name = '仓库1'").toMoney(), Money::parse("4.57"));
    const ResultSet log = db->select("select P_ID, W_Name, Y_CB, H_CB, SL, U_Name from CB_Change");
    // One row after all the failed rounds: none of them left a log line behind.
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.at(0, "Y_CB").toMoney(), Money(4));
    EXPECT_EQ(log.at(0, "H_CB").toMoney(), Money::parse("4.57"));
    EXPECT_EQ(log.at(0, "SL").toMoney(), Money(10));
    EXPECT_EQ(log.at(0, "W_Name").toString(), "仓库1");
    EXPECT_EQ(count("select count(*) from UseLog where Content = '[调整均价]商品编码：P000001 由4元调整至4.57元'"), 1);
    expectBooksWhole(*db, "cost adjustment");

    // An operator without the right changes nothing.
    db->execute("insert into Users(id,U_Name,U_Pass,U_Other,U_Kc) values('09','clerk','','0000000000000','00000000000000000')");
    c.operatorName = "clerk";
    const QString after = dump();
    const auto r = changeAverageCost(*db, c);
    EXPECT_FALSE(r.posted);
    // A missing right is answered with a refusal, unlike the failed statements above, which come
    // back as an error.
    EXPECT_FALSE(r.refusal.isEmpty());
    EXPECT_EQ(dump(), after);
}
