// The stock sheets' posting service on both engines: transfer, damage and
// overage over a small shop with two warehouses W1 and W2.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/StockBatches.h"
#include "kit/SheetLines.h"
#include "inventory/StockCheck.h"
#include "inventory/StockPosting.h"

#include <functional>

using Inventory::Answers;
using Inventory::PostingSettings;
using Inventory::SheetKind;
using Inventory::StockSheet;

namespace {

// Posts transfer, damage and overage sheets over two warehouses and checks the stock rows, ledger
// rows and remaining batches they leave. SetUp creates goods that differ in costing method and
// units, buy books stock for them, and add stores the lines of a sheet under its id. sheet then
// builds the header, and Inventory::post finds the lines through that id, so add must run first
// with the same id. prepare is called alone where a test looks at refusals, questions or costs to
// ask for. Refused, cancelled and failed postings are checked by comparing dump() before and
// after.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

class StockPostingTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        for (const char* w : {"W1", "W2"})
            db->execute("insert into WareBasic(id,W_Name,Chain_Name,Chain_ID) values(:v0,:v0,'','')", {w});
        goods("A", "个", "", Money(1), "加权平均法");
        goods("S", "台", "", Money(1), "加权平均法");
        goods("S2", "台", "", Money(1), "加权平均法");
        goods("F", "个", "", Money(1), "先进先出法");
        goods("M", "个", "", Money(1), "手工指定法");
        // B is the one with an auxiliary unit: 1 盒 is 10 个, so tests on B show which figures are
        // in which unit.
        goods("B", "个", "盒", Money(10), "加权平均法");
        // 77 matches none of the prices the tests use, so an overage that wrote this field would
        // show up at once.
        db->execute("update PartBasic set Lately_PurchasePrice = :v0 where P_ID in ('A','S','M')", {Money(77)});
    }

    // The id doubles as the name, and connec is the number of base units in one auxiliary unit.
    // The costing text picks how cost is found: weighted average, first in first out, or set by
    // hand.
    void goods(const char* id, const char* unit, const char* aux, Money connec, const char* costing)
    {
        db->execute("insert into PartBasic(P_ID,P_Name,P_Unit,P_A_Unit,Unit_Connec,P_Costing,P_RetailPrice,P_MinimumPrice,Kc_SP,tc,"
                    "Tc_Money,P_StopUse,P_Brand,P_Type) values(:v0,:v0,:v1,:v2,:v3,:v4,:v5,:v6,0,0,:v7,0,'牌','型')",
                    {id, unit, aux, connec, costing, Money(100), Money(60), Money()});
    }

    // Written directly: the fixtures hold one serial text on two goods,
    // which a receipt through the purchase service refuses.
    void buy(const QString& id, std::vector<ShopHistory::Line> lines, const char* ware = "W1")
    {
        purchaseDirect(id, std::move(lines), QString::fromLatin1(ware));
    }

    // Without a unit the line takes the goods' base unit; with "盒", sl and dj count per 盒. The
    // line waits under id until a posting uses it or clearLines removes it.
    void add(const QString& id, const char* goods, const char* sl, const char* dj, const char* serial = "", const char* unit = nullptr)
    {
        const QString u = unit ? QString::fromUtf8(unit) : db->scalar("select P_Unit from PartBasic where P_ID = :v0", {goods}).toString();
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {id, goods, m(sl), m(dj), "admin", QString(), u, QString(), QString(), Money(1), QString::fromUtf8(serial), QString(),
                 QString(), 0});
    }

    StockSheet sheet(SheetKind k, const QString& id, const char* ware = "W1", const char* to = "W2")
    {
        StockSheet s;
        s.kind = k;
        s.id = id;
        s.date = QDate(2024, 5, 6);
        s.time = "10:11:12";
        s.warehouse = QString::fromLatin1(ware);
        if (k == SheetKind::Transfer) s.toWarehouse = QString::fromLatin1(to);
        s.handler = "张三";
        s.note = "备注";
        s.operatorName = "admin";
        return s;
    }

    // The default settings have Fkc off, as the refusal cases rely on, and without answers a
    // question counts as No.
    Inventory::PostResult post(const StockSheet& s, PostingSettings st = {}, Answers a = {}) { return Inventory::post(*db, s, st, a); }

    Money stock(const char* goods, const char* ware = "W1") { return stockOf(goods, QString::fromLatin1(ware)); }
    Money cost(const char* goods, const char* ware)
    {
        return db->scalar("select Part_CB from Stock where P_ID = :v0 and W_Name = :v1", {goods, ware}).toMoney();
    }
    // Reads one T_SL value, so the document should hold a single line of the goods, as the tests
    // that call it arrange.
    Money remaining(const QString& doc, const char* goods)
    {
        return db->scalar("select T_SL from StockChange where id = :v0 and P_ID = :v1", {doc, goods}).toMoney();
    }
    // The goods are part of the key because SN1 is held by both S and S2.
    bool inStock(const char* serial, const char* goods, const char* ware)
    {
        return StockBatches::serialInStock(*db, serial, goods, ware).has_value();
    }
    // Every stock row equals what its batches hold.
    void expectBatchesMatchStock()
    {
        const ResultSet rs = db->select("select P_ID, W_Name, Part_SL from Stock order by P_ID, W_Name");
        for (int r = 0; r < rs.rowCount(); ++r)
            EXPECT_EQ(StockBatches::batchTotal(*db, rs.at(r, 0).toString(), rs.at(r, 1).toString()), rs.at(r, 2).toMoney())
                << rs.at(r, 0).toString().toStdString() << " in " << rs.at(r, 1).toString().toStdString();
    }
    int count(const char* sql) { return int(db->scalar(sql).toInt()); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, StockPostingTest, QUTOVU_ENGINES);

TEST_P(StockPostingTest, ASerialTransferMovesItsBatchAndKeepsTheReceivingCost)
{
    // SN1 sits on both S and S2, so a transfer that searched by serial text alone could move the
    // wrong batch.
    buy("RK1", {line("S", "1", "1000", "SN1"), line("S2", "1", "800", "SN1"), line("A", "10", "50"), line("B", "30", "2")});
    buy("RK2", {line("S", "1", "900", "SN9")}, "W2");
    // Taken after the purchases, so the later comparison shows that the transfer itself adds no
    // log entry and no PJ_CK or PJ_RK header.
    const int logs = count("select count(*) from UseLog");
    const int headers = count("select count(*) from PJ_CK") + count("select count(*) from PJ_RK");
    // The line price is 0, so the 1000 found later can only come from the batch.
    add("DB1", "S", "1", "0", "SN1");
    add("DB1", "A", "4", "0");
    add("DB1", "B", "1", "0", "", "盒");  // 10 个
    const auto r = post(sheet(SheetKind::Transfer, "DB1"));
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();

    EXPECT_FALSE(inStock("SN1", "S", "W1"));
    EXPECT_TRUE(inStock("SN1", "S", "W2"));
    EXPECT_TRUE(inStock("SN1", "S2", "W1"));  // the same serial text on other goods stays
    // A transfer writes two rows per line, Zt 7 leaving and Zt 8 arriving.
    const ResultSet in = db->select("select Dj, Cb, Sl, T_SL, Unit_SL, KC_sl, Ztsm, InvoiceNO, Date_Time, Personnel_Name from StockChange"
                                    " where id = 'DB1' and Zt = 8 and P_ID = 'S'");
    ASSERT_EQ(in.rowCount(), 1);
    EXPECT_EQ(in.at(0, "Dj").toMoney(), Money(1000));  // the serial's batch price
    EXPECT_EQ(in.at(0, "T_SL").toMoney(), Money(1));
    EXPECT_EQ(in.at(0, "KC_sl").toMoney(), Money(2));
    EXPECT_EQ(in.at(0, "Ztsm").toString(), "调拔入库");
    EXPECT_EQ(in.at(0, "InvoiceNO").toString(), "备注");
    EXPECT_EQ(in.at(0, "Date_Time").toString(), "2024-05-06 10:11:12");
    EXPECT_EQ(in.at(0, "Personnel_Name").toString(), "张三");
    const ResultSet out = db->select("select Sl, T_SL, Unit_SL, KC_sl, Ztsm, W_Name from StockChange where id = 'DB1' and Zt = 7 and P_ID = 'A'");
    ASSERT_EQ(out.rowCount(), 1);
    // Outgoing rows carry negative quantities, while KC_sl is the stock left after the row: 10 − 4
    // = 6.
    EXPECT_EQ(out.at(0, "Sl").toMoney(), Money(-4));
    EXPECT_EQ(out.at(0, "Unit_SL").toMoney(), Money(-4));
    EXPECT_EQ(out.at(0, "KC_sl").toMoney(), Money(6));
    EXPECT_EQ(out.at(0, "W_Name").toString(), "W1");

    EXPECT_EQ(stock("S", "W2"), Money(2));
    EXPECT_EQ(cost("S", "W2"), Money(900));  // an existing row keeps its average cost
    EXPECT_EQ(stock("A", "W2"), Money(4));
    EXPECT_EQ(cost("A", "W2"), Money(50));   // a new row takes the transfer cost
    EXPECT_EQ(remaining("RK1", "A"), Money(6));
    EXPECT_EQ(stock("B", "W1"), Money(20));
    EXPECT_EQ(stock("B", "W2"), Money(10));
    EXPECT_EQ(cost("B", "W2"), Money(2));
    // Sl counts in the line's unit and Unit_SL in base units: −1 盒 is −10 个. The leaving row comes
    // first, the arriving one second, with a new batch of 10 at 2 × 10 = 20 per 盒.
    const ResultSet b = db->select("select Sl, Unit_SL, T_SL, Dj from StockChange where id = 'DB1' and P_ID = 'B' order by Auto_ID");
    ASSERT_EQ(b.rowCount(), 2);
    EXPECT_EQ(b.at(0, "Sl").toMoney(), Money(-1));
    EXPECT_EQ(b.at(0, "Unit_SL").toMoney(), Money(-10));
    EXPECT_EQ(b.at(1, "T_SL").toMoney(), Money(10));
    EXPECT_EQ(b.at(1, "Dj").toMoney(), Money(20));  // the cost of one 盒
    EXPECT_EQ(count("select count(*) from UseLog"), logs);
    EXPECT_EQ(count("select count(*) from PJ_CK") + count("select count(*) from PJ_RK"), headers);
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
    EXPECT_EQ(count("select count(distinct Date_Time) from StockChange where id = 'DB1'"), 1);
    expectBatchesMatchStock();
}

TEST_P(StockPostingTest, DamageTakesBatchesOldestFirstAndAuxiliaryUnitsInBaseUnits)
{
    // Three batches of A, 3 + 5 + 4 = 12. Taking 6 empties the first, takes 3 of the second and
    // leaves 2 there, and does not reach the third.
    buy("RK1", {line("A", "3", "10")});
    buy("RK2", {line("A", "5", "11")});
    buy("RK3", {line("A", "4", "12"), line("B", "30", "2"), line("S", "1", "1000", "SN1"), line("S2", "1", "800", "SN1")});
    add("BS1", "A", "6", "15");
    add("BS1", "B", "1", "20", "", "盒");
    add("BS1", "S", "1", "100", "SN1");
    const auto r = post(sheet(SheetKind::Damage, "BS1"));
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();

    EXPECT_EQ(remaining("RK1", "A"), Money(0));
    EXPECT_EQ(remaining("RK2", "A"), Money(2));
    EXPECT_EQ(remaining("RK3", "A"), Money(4));
    EXPECT_EQ(stock("A"), Money(6));
    EXPECT_EQ(stock("B"), Money(20));  // 1 盒 of 10 个
    EXPECT_EQ(remaining("RK3", "B"), Money(20));
    EXPECT_FALSE(inStock("SN1", "S", "W1"));
    EXPECT_TRUE(inStock("SN1", "S2", "W1"));
    const ResultSet b = db->select("select Zt, Ztsm, Dj, Cb, Sl, Unit_SL, KC_sl, T_P_Unit from StockChange where id = 'BS1' and P_ID = 'B'");
    ASSERT_EQ(b.rowCount(), 1);
    EXPECT_EQ(b.at(0, "Zt").toInt(), 9);
    EXPECT_EQ(b.at(0, "Ztsm").toString(), "商品报损");
    // The ledger keeps the line's own price of 20 per 盒, and the quantities are negative as for
    // goods leaving in a transfer.
    EXPECT_EQ(b.at(0, "Dj").toMoney(), Money(20));
    EXPECT_EQ(b.at(0, "Sl").toMoney(), Money(-1));
    EXPECT_EQ(b.at(0, "Unit_SL").toMoney(), Money(-10));
    EXPECT_EQ(b.at(0, "KC_sl").toMoney(), Money(20));
    EXPECT_EQ(b.at(0, "T_P_Unit").toString(), "盒");
    EXPECT_EQ(cost("A", "W1"), db->scalar("select Part_CB from Stock where P_ID='A' and W_Name='W1'").toMoney());
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
    expectBatchesMatchStock();
}

TEST_P(StockPostingTest, TwoDamageLinesOfOneGoodsCheckTheStockLeftByTheFirst)
{
    buy("RK1", {line("A", "5", "10")});
    // Each line fits the 5 in stock, but together they ask 6, which with Fkc off would be refused.
    add("BS1", "A", "3", "10");
    add("BS1", "A", "3", "10");
    // The sheet's check sums both lines; with Fkc on it is not run, and the
    // second line still goes below zero only where Fkc allows.
    PostingSettings st;
    st.Fkc = true;
    ASSERT_TRUE(post(sheet(SheetKind::Damage, "BS1"), st).posted);
    EXPECT_EQ(stock("A"), Money(-1));
    const ResultSet rs = db->select("select KC_sl from StockChange where id = 'BS1' order by Auto_ID");
    ASSERT_EQ(rs.rowCount(), 2);
    // The second line starts from the stock the first one left: 5 − 3 = 2, then 2 − 3 = −1.
    EXPECT_EQ(rs.at(0, 0).toMoney(), Money(2));
    EXPECT_EQ(rs.at(1, 0).toMoney(), Money(-1));
}

TEST_P(StockPostingTest, OverageBooksNewBatchesAtTheLinePriceOrTheTypedCost)
{
    buy("RK1", {line("A", "2", "50")});
    add("BY1", "A", "3", "40");           // existing row: keeps Part_CB 50
    add("BY1", "S", "1", "1200", "SN7");  // new row at the line price
    add("BY1", "M", "2", "30");           // manual cost, new to W1
    add("BY1", "M", "1", "30");           // asked once
    // 2 盒 at 20 each are 20 个 at 2, which is how the cost per base unit below comes to 2.
    add("BY1", "B", "2", "20", "", "盒");
    const StockSheet s = sheet(SheetKind::Overage, "BY1");
    const Money lately = db->scalar("select Lately_PurchasePrice from PartBasic where P_ID = 'A'").toMoney();
    const auto p = Inventory::prepare(*db, s, {});
    ASSERT_TRUE(p.ok()) << p.refusal.toStdString();
    // M alone is costed by hand. S and B are new to W1 too but take their cost from the line, and
    // the two lines of M share one question.
    ASSERT_EQ(p.costs.size(), 1u);
    EXPECT_EQ(p.costs[0].goods, "M");
    // The proposal is the line price; the answer of 25 below replaces it for both lines.
    EXPECT_EQ(p.costs[0].proposed, Money(30));
    EXPECT_EQ(p.costs[0].brandType, "牌 型");
    Answers a;
    a.costs.insert("M", Money(25));
    const auto r = post(s, {}, a);
    ASSERT_TRUE(r.posted) << r.error.toStdString();

    EXPECT_EQ(stock("A"), Money(5));
    EXPECT_EQ(cost("A", "W1"), Money(50));
    EXPECT_EQ(cost("S", "W1"), Money(1200));
    EXPECT_EQ(cost("M", "W1"), Money(25));
    EXPECT_EQ(stock("M"), Money(3));
    EXPECT_EQ(stock("B"), Money(20));
    EXPECT_EQ(cost("B", "W1"), Money(2));  // per base unit
    const ResultSet rs = db->select("select Zt, Ztsm, Dj, Cb, Sl, T_SL, Unit_SL, KC_sl from StockChange where id = 'BY1' order by Auto_ID");
    ASSERT_EQ(rs.rowCount(), 5);
    EXPECT_EQ(rs.at(0, "Zt").toInt(), 10);
    EXPECT_EQ(rs.at(0, "Ztsm").toString(), "商品报溢");
    EXPECT_EQ(rs.at(0, "T_SL").toMoney(), Money(3));
    EXPECT_EQ(rs.at(0, "KC_sl").toMoney(), Money(5));
    EXPECT_EQ(rs.at(4, "Sl").toMoney(), Money(2));
    EXPECT_EQ(rs.at(4, "T_SL").toMoney(), Money(20));
    EXPECT_EQ(db->scalar("select Lately_PurchasePrice from PartBasic where P_ID = 'A'").toMoney(), lately);
    // An overage is not a purchase: S comes in at 1200 and its last purchase price stays at 77.
    EXPECT_EQ(db->scalar("select Lately_PurchasePrice from PartBasic where P_ID = 'S'").toMoney(), Money(77));
    EXPECT_EQ(serialHits("SN7", "W1"), 1);
    expectBatchesMatchStock();
}

TEST_P(StockPostingTest, DailyNumbersCountOnlyTheirOwnForm)
{
    const QDate day(2024, 5, 6);
    auto next = [&](SheetKind k) { return Inventory::nextNumber(*db, k, day, "01", "admin"); };
    // Writes a ledger row directly, with zero quantity and price, so a number can be marked as
    // used without posting a sheet.
    auto move = [&](const char* id, int zt, const char* time) {
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Sl,Dj,Date_Time,U_Name,W_Name,T_SL) values(:v0,:v1,'',"
                    "'A',:v2,:v2,:v3,'admin','W1',:v2)",
                    {id, zt, Money(), time});
    };
    struct Case {
        SheetKind kind;
        const char* prefix;
        int zt;
    };
    for (const Case& c : {Case{SheetKind::Transfer, "DB", 7}, Case{SheetKind::Damage, "BS", 9}, Case{SheetKind::Overage, "BY", 10}}) {
        const QString p = QString::fromLatin1(c.prefix);
        EXPECT_EQ(next(c.kind), p + "2024050601-0001");
        // Jumping to 0007 shows that the next number follows the highest one used, not the count
        // of rows.
        move(qPrintable(p + "2024050601-0007"), c.zt, "2024-05-06 09:00:00");
        EXPECT_EQ(next(c.kind), p + "2024050601-0008");
        move(qPrintable(p + "20240506102345"), c.zt, "2024-05-06 10:23:45");  // a stocktaking correction
        EXPECT_EQ(next(c.kind), p + "2024050601-0008") << c.prefix;
        // A new day starts again at 0001, and so does another code after the date, here 02 instead
        // of 01.
        EXPECT_EQ(Inventory::nextNumber(*db, c.kind, day.addDays(1), "01", "admin"), p + "2024050701-0001");
        EXPECT_EQ(Inventory::nextNumber(*db, c.kind, day, "02", "张三"), p + "2024050602-0001");
    }
}

// The Fkc / CK_TS matrix for the two sheets that take stock out.
TEST_P(StockPostingTest, StockCheckMatrix)
{
    struct Case {
        SheetKind kind;
        bool Fkc, CK_TS, shortage;
        enum { Go, Refuse, Ask } expect;
    };
    // Without a shortage the answer is Go whatever the settings. With one, Fkc off refuses
    // regardless of CK_TS; Fkc on lets the posting pass, and CK_TS then decides whether it asks
    // first.
    const std::vector<Case> cases{
        {SheetKind::Transfer, false, false, false, Case::Go},  {SheetKind::Transfer, false, true, false, Case::Go},
        {SheetKind::Transfer, false, false, true, Case::Refuse}, {SheetKind::Transfer, false, true, true, Case::Refuse},
        {SheetKind::Transfer, true, true, true, Case::Ask},      {SheetKind::Transfer, true, true, false, Case::Go},
        {SheetKind::Transfer, true, false, true, Case::Go},      {SheetKind::Damage, false, false, false, Case::Go},
        {SheetKind::Damage, false, false, true, Case::Refuse},   {SheetKind::Damage, false, true, true, Case::Refuse},
        {SheetKind::Damage, true, true, true, Case::Ask},        {SheetKind::Damage, true, true, false, Case::Go},
        {SheetKind::Damage, true, false, true, Case::Go},
    };
    buy("RK1", {line("A", "5", "10")});
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("X%1").arg(++n);
        // Two lines of the same goods: 4 + 2 = 6 exceeds the 5 in stock although neither line does
        // alone, and 2 + 2 = 4 does not.
        add(id, "A", c.shortage ? "4" : "2", "0");
        add(id, "A", "2", "0");
        const QString word = c.kind == SheetKind::Transfer ? "调出" : "报损";
        const QString rows = "商品编码：A  库存数量：5  " + word + "数量：6\r";
        // prepare reaches the verdict without posting, so the 5 in stock hold for the whole loop.
        const auto p = Inventory::prepare(*db, sheet(c.kind, id), {c.Fkc, c.CK_TS});
        const std::string what = QStringLiteral("case %1").arg(n).toStdString();
        switch (c.expect) {
        case Case::Go:
            EXPECT_TRUE(p.ok()) << what;
            EXPECT_TRUE(p.questions.isEmpty()) << what;
            break;
        case Case::Refuse:
            EXPECT_EQ(p.refusal, "下列商品库存数量小于" + word + "数量。\r" + rows) << what;
            break;
        case Case::Ask:
            EXPECT_TRUE(p.ok()) << what;
            EXPECT_EQ(p.questions.value(0), "下列商品库存数量小于" + word + "数量，请确认是否继续过帐？\r" + rows) << what;
            // No is a cancel that writes nothing.
            const QString before = dump();
            // The question has no answer in the call, which counts as No.
            EXPECT_TRUE(post(sheet(c.kind, id), {c.Fkc, c.CK_TS}).cancelled) << what;
            EXPECT_EQ(dump(), before) << what;
            break;
        }
        // The lines were not posted, so they are removed here by hand.
        SheetLines::clearLines(*db, id);
    }
}

TEST_P(StockPostingTest, StockCheckCountsAuxiliaryUnitsAndSkipsGoodsWithoutAStockRow)
{
    buy("RK1", {line("B", "15", "2")});
    // 2 盒 are 20 个 against 15 in stock. Comparing the bare 2 with 15 would find no shortage.
    add("X1", "B", "2", "0", "", "盒");
    add("X1", "A", "9", "0");  // no stock row in W1
    const auto s = StockCheck::shortages(*db, "X1", "W1");
    // A asks for 9 and is still left out: the check looks only at goods with a Stock row in the
    // warehouse.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].goods, "B");
    EXPECT_EQ(s[0].taken, Money(20));
}

// Each refusal leaves every table as it was.
TEST_P(StockPostingTest, RefusalsChangeNothing)
{
    buy("RK1", {line("A", "5", "10"), line("F", "2", "5"), line("S", "1", "1000", "SN1")});
    // SN2 is in stock, but in W2, so sheets on W1 cannot take it and an overage cannot bring it in
    // again.
    buy("RK2", {line("S", "1", "1000", "SN2")}, "W2");
    struct Case {
        const char* what;
        SheetKind kind;
        std::function<void(StockSheet&)> setup;
        PostingSettings settings;
        QString expect;  // the refusal or error text ('' : any error)
        bool isError = false;
    };
    // The receiving warehouse "w1" equals W1, so case is ignored in that comparison. Damage of M
    // shows a second guard: the sheet's check passes over goods without a Stock row, and the line
    // itself is then refused. F is refused even with Fkc on because of its costing method. In that
    // case and the three cases about SN2 a valid line of A stands first, so nothing done for it
    // may remain either.
    const std::vector<Case> cases{
        {"no lines", SheetKind::Transfer, [](StockSheet&) {}, {}, "请选择商品信息！"},
        {"equal warehouses", SheetKind::Transfer, [&](StockSheet& s) { add(s.id, "A", "1", "0"); s.toWarehouse = "w1"; }, {},
         "发货仓库与收货仓库不能相同！"},
        {"no handler", SheetKind::Damage, [&](StockSheet& s) { add(s.id, "A", "1", "0"); s.handler.clear(); }, {}, "请选择经办人！"},
        {"repeated serial", SheetKind::Transfer, [&](StockSheet& s) { add(s.id, "S", "1", "0", "SN1"); add(s.id, "S", "1", "0", "SN1"); },
         {}, "下列商品串号出现重复，请重新输入。\rSN1\r"},
        {"serial quantity", SheetKind::Damage, [&](StockSheet& s) { add(s.id, "S", "2", "0", "SN1"); }, {}, "[S]串号[SN1]的数量只能是1。"},
        {"shortage with Fkc off", SheetKind::Transfer, [&](StockSheet& s) { add(s.id, "A", "6", "0"); }, {},
         "下列商品库存数量小于调出数量。\r商品编码：A  库存数量：5  调出数量：6\r"},
        {"damage without stock row, Fkc off", SheetKind::Damage, [&](StockSheet& s) { add(s.id, "M", "1", "0"); }, {},
         "[M]库存数量小于报损数量。"},
        {"FIFO damage above stock with Fkc on", SheetKind::Damage, [&](StockSheet& s) { add(s.id, "A", "1", "0"); add(s.id, "F", "3", "0"); },
         {true, false}, "[F]使用的是先进先出法，库存数量小于报损数量不能继续操作。"},
        {"transfer serial no longer in stock there", SheetKind::Transfer, [&](StockSheet& s) { add(s.id, "A", "1", "0"); add(s.id, "S", "1", "0", "SN2"); },
         {true, false}, "串号[SN2]不在仓库[W1]的库存中，不能调拨。", true},
        {"damage serial no longer in stock there", SheetKind::Damage, [&](StockSheet& s) { add(s.id, "A", "1", "0"); add(s.id, "S", "1", "0", "SN2"); },
         {true, false}, "", true},
        {"overage serial already in stock", SheetKind::Overage, [&](StockSheet& s) { add(s.id, "A", "1", "0"); add(s.id, "S", "1", "0", "SN2"); },
         {}, "下列串号已经存在，请重新输入：\rSN2\r"},
        {"cancelled cost", SheetKind::Overage, [&](StockSheet& s) { add(s.id, "M", "1", "3"); }, {}, "用户取消操作！", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        StockSheet s = sheet(c.kind, QStringLiteral("R%1").arg(++n));
        c.setup(s);
        // Taken after setup, so the lines added there are not mistaken for a change made by post.
        const QString before = dump();
        const auto r = post(s, c.settings);
        EXPECT_FALSE(r.posted) << c.what;
        if (c.isError) {
            EXPECT_TRUE(r.refusal.isEmpty()) << c.what;
            EXPECT_FALSE(r.error.isEmpty()) << c.what;
            if (!c.expect.isEmpty()) {
                EXPECT_EQ(r.error, c.expect) << c.what;
            }
        } else {
            EXPECT_EQ(r.refusal, c.expect) << c.what;
        }
        EXPECT_EQ(dump(), before) << c.what;
        SheetLines::clearLines(*db, s.id);
    }
}

TEST_P(StockPostingTest, EachPostingFailedAtEachStatementLeavesTheDatabaseAsItWas)
{
    buy("RK1", {line("A", "5", "10"), line("S", "1", "1000", "SN1"), line("S", "1", "1000", "SN2"), line("B", "30", "2")});
    struct Case {
        SheetKind kind;
        const char* id;
    };
    // The three sheets run one after another on the same data. The transfer takes SN1 out of W1,
    // so the damage uses SN2 and the overage brings in the new SN9.
    for (const Case& c : {Case{SheetKind::Transfer, "DB1"}, Case{SheetKind::Damage, "BS1"}, Case{SheetKind::Overage, "BY1"}}) {
        add(c.id, "A", "2", "7");
        add(c.id, "B", "1", "7", "", "盒");
        add(c.id, "S", "1", "7", c.kind == SheetKind::Overage ? "SN9" : (c.kind == SheetKind::Transfer ? "SN1" : "SN2"));
        add(c.id, "M", "1", "7");
        Answers a;
        a.costs.insert("M", Money(3));
        // Fkc must be on, as M has no stock and would otherwise be refused in the damage sheet;
        // CK_TS off avoids a question that would cancel the posting.
        PostingSettings st{true, false};
        const StockSheet s = sheet(c.kind, c.id);
        const QString before = dump();
        int failed = 0;
        for (int n = 1;; ++n) {
            db->failAtStatement(n);
            const auto r = post(s, st, a);
            db->failAtStatement(0);
            if (r.posted) break;
            ++failed;
            ASSERT_FALSE(r.error.isEmpty()) << c.id << " statement " << n;
            ASSERT_EQ(dump(), before) << c.id << " statement " << n;
            ASSERT_LT(n, 500);
        }
        EXPECT_GT(failed, 10) << c.id;
        EXPECT_EQ(count("select count(*) from T_Table"), 0);
    }
}

TEST_P(StockPostingTest, ATransferOfGoodsWithoutAStockRowPassesTheCheckAndGoesNegative)
{
    // No purchase comes before, so A has no row in either warehouse, and Fkc is off. The sheet's
    // check skips such goods, and the posting goes through: W1 ends at −2 and W2 at 2.
    add("DB1", "A", "2", "7");
    const auto r = post(sheet(SheetKind::Transfer, "DB1"));
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    EXPECT_EQ(stock("A", "W1"), Money(-2));
    EXPECT_EQ(cost("A", "W1"), Money(7));  // the line price when the sending row is new
    EXPECT_EQ(stock("A", "W2"), Money(2));
    EXPECT_EQ(cost("A", "W2"), Money(7));
}
