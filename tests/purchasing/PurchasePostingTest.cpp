// The purchase posting service over a small shop on both engines: goods of
// every costing the posting treats differently, one supplier.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/StockBatches.h"
#include "goods/OpenSheet.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/PurchasePosting.h"

using namespace Purchasing;

namespace {

// Reads the amount from text, so a cost such as 6.8 or 2.3333 can be written with its exact
// decimals. The text is taken as Latin-1, so it must be plain digits, sign and point.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// Holds the shop and the helpers for receipts. A test puts lines into T_Table with add(), builds
// the header from them with sheet(), changes the header where the case needs it, and posts with
// receive(). The return tests derive from this class and so start from the same goods.
class PurchasePostingTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        // The base goes first because goods() already writes through db.
        ProcOnEngines::SetUp();
        goods("A", "加权平均法");
        goods("F", "先进先出法");
        goods("O", "个别计价");
        goods("M", "手工指定法");
        goods("S", "加权平均法", "台");
        // One 箱 of B holds twelve 个. add() passes no ratio of its own, so this is where the
        // posting's twelve comes from.
        goods("B", "加权平均法", "个", "箱", Money(12));
    }

    // The id serves as the name too, which is why messages quote the bare letter. The latest
    // purchase price starts at 5: the price prompt compares with it, and a posted receipt replaces
    // it.
    void goods(const char* id, const char* costing, const char* unit = "个", const char* aux = "", Money connec = Money(1))
    {
        db->execute("insert into PartBasic(P_ID,P_Name,P_Unit,P_A_Unit,Unit_Connec,P_Costing,P_RetailPrice,Kc_SP,P_StopUse,"
                    "Lately_PurchasePrice) values(:v0,:v0,:v1,:v2,:v3,:v4,:v5,0,0,:v6)",
                    {id, unit, aux, connec, costing, Money(100), Money(5)});
    }
    // Gives 仓库1 a stock row with quantity sl at unit cost cb. This leaves no row in StockChange,
    // so a test that posts one line afterwards finds exactly one movement.
    void stock(const char* goods, const char* sl, const char* cb)
    {
        db->run("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库1", goods, m(sl), m(cb)});
    }
    // Adds one line to the open sheet with this id. Without a unit the goods' own base unit is
    // looked up, so the goods must be on file. The dzl argument is 1 even for a line in boxes.
    void add(const QString& id, const char* goods, const char* sl, const char* dj, const char* serial = "", const char* unit = nullptr)
    {
        const QString u = unit ? QString::fromUtf8(unit) : db->scalar("select P_Unit from PartBasic where P_ID = :v0", {goods}).toString();
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {id, goods, m(sl), m(dj), "admin", QString(), u, QString(), QString(), Money(1), QString::fromUtf8(serial), QString(),
                 QString(), 0});
    }
    // Builds a header that is paid in full. The amount is summed from the lines now in T_Table, so
    // the lines must be added first, and a header built earlier does not follow later changes to
    // them. Tests of debt, discount or deduction overwrite paid afterwards.
    PurchaseSheet sheet(const QString& id)
    {
        PurchaseSheet s;
        s.id = id;
        s.date = QDate(2024, 5, 6);
        s.time = "10:00:00";
        s.supplierId = "00001";
        s.supplierName = "供货商1";
        s.warehouse = "仓库1";
        s.handler = "张三";
        s.settlement = "现金";
        s.operatorName = "admin";
        s.payable = s.paid = db->scalar("select mvalue(sum(mmul(DJ,SL))) from T_Table where id = :v0", {id}).toMoney();
        return s;
    }
    // The default Answers confirm nothing and supply no cost, so a sheet that raises a prompt
    // comes back unposted unless the caller passes answers.
    PostResult receive(const PurchaseSheet& s, Answers a = {}, ReceiptSettings st = {}) { return postReceipt(*db, s, st, a); }
    // A receipt posted through the service.
    void received(const QString& id, std::function<void()> lines)
    {
        // The lines have to be in T_Table before sheet() sums them, hence the callback instead of
        // a finished header. A failed assertion leaves this helper only; the caller runs on.
        lines();
        const auto r = receive(sheet(id));
        ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    }
    Money stockSl(const char* g) { return db->scalar("select Part_SL from Stock where P_ID = :v0 and W_Name = '仓库1'", {g}).toMoney(); }
    Money stockCb(const char* g) { return db->scalar("select Part_CB from Stock where P_ID = :v0 and W_Name = '仓库1'", {g}).toMoney(); }
    // Above zero we owe the supplier, below zero we have paid ahead: a receipt of 20 with nothing
    // paid brings it from 0 to 20.
    Money balance() { return db->scalar("select Provide_Money from ProvideBasic where Provide_id = '00001'").toMoney(); }
};

}  // namespace

// Without this the TEST_P bodies would have no engine to run on. It covers the tests declared on
// this fixture, not those of the class derived from it.
INSTANTIATE_TEST_SUITE_P(Engines, PurchasePostingTest, QUTOVU_ENGINES);

// Follows one receipt through every table it touches. Of 70 due, 50 is paid and 20 is discount, so
// nothing stays owed and the balance must end at 0.
TEST_P(PurchasePostingTest, AReceiptBringsStockCostMovementHeaderPaymentAndLog)
{
    stock("A", "10", "5");
    add("RK1", "A", "10", "7");
    auto s = sheet("RK1");
    // Replaces the full 70 that sheet() filled in; payable stays at 70.
    s.paid = Money(50);
    s.discount = Money(20);
    const auto r = receive(s);
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();

    EXPECT_EQ(stockSl("A"), Money(20));
    // The weighted average: (10 x 5 + 10 x 7) / 20 = 6.
    EXPECT_EQ(stockCb("A"), Money(6));
    const ResultSet mv = db->select("select Zt, Ztsm, Cb, KC_sl, T_SL, Unit_SL, Sl, Dj, dzl, DW_ID, DW_Name, Date_Time from StockChange");
    ASSERT_EQ(mv.rowCount(), 1);
    // The kind is 2 for a receipt line and 3 for a return line. The movement's Cb is the new
    // average of 6, not the price of 7, and KC_sl is the stock after the line.
    EXPECT_EQ(mv.at(0, "Zt").toInt(), 2);
    EXPECT_EQ(mv.at(0, "Ztsm").toString(), "商品进货");
    EXPECT_EQ(mv.at(0, "Cb").toMoney(), Money(6));
    EXPECT_EQ(mv.at(0, "KC_sl").toMoney(), Money(20));
    EXPECT_EQ(mv.at(0, "T_SL").toMoney(), Money(10));
    EXPECT_EQ(mv.at(0, "Unit_SL").toMoney(), Money(10));
    EXPECT_EQ(mv.at(0, "dzl").toMoney(), Money(1));
    EXPECT_EQ(mv.at(0, "DW_ID").toString(), "00001");
    EXPECT_EQ(mv.at(0, "Date_Time").toString(), "2024-05-06 10:00:00");
    const ResultSet h = db->select("select YF_je, SF_je, YH_je, dj_zt, Sm, YFK_JE from PJ_RK where id = 'RK1'");
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.at(0, "YF_je").toMoney(), Money(70));
    EXPECT_EQ(h.at(0, "SF_je").toMoney(), Money(50));
    EXPECT_EQ(h.at(0, "YH_je").toMoney(), Money(20));
    EXPECT_EQ(h.at(0, "dj_zt").toInt(), 1);
    EXPECT_EQ(h.at(0, "Sm").toString(), "进货:[现金]付款给[供货商1]50.00元");
    EXPECT_EQ(balance(), Money());
    const ResultSet fk = db->select("select Fk_je, Yh_je, zt from GhsFk");
    ASSERT_EQ(fk.rowCount(), 1);
    EXPECT_EQ(fk.at(0, "Fk_je").toMoney(), Money(50));
    EXPECT_EQ(fk.at(0, "Yh_je").toMoney(), Money(20));
    // The goods were put on file with a latest price of 5.
    EXPECT_EQ(db->scalar("select Lately_PurchasePrice from PartBasic where P_ID = 'A'").toMoney(), Money(7));
    const QString log = "操作员:admin;商品入库;单据号:RK1;商品数:1入库数量:10应付金额:70.00实付金额:50.00优惠金额:20.00";
    EXPECT_EQ(r.useLog, log);
    // The text handed back to the caller and the newest row of the log must be the same.
    EXPECT_EQ(db->scalar("select Content from UseLog order by rowid desc limit 1").toString(), log);
    // Posting uses up the sheet's lines; a refused sheet keeps them.
    EXPECT_EQ(db->scalar("select count(*) from T_Table").toInt(), 0);
}

// Runs each costing through prepareReceipt and then postReceipt. The cases start with an empty
// Stock table, so the expected quantity and cost come from the case's own row and lines.
TEST_P(PurchasePostingTest, CostByCostingMethod)
{
    // One costing case: the stock row before, the lines as quantity and price, the quantity and
    // cost expected after, and how many costs the preparation must ask the user for.
    struct Case {
        const char* name;
        const char* goods;
        const char* before[2];  // stock row (none when null)
        std::vector<std::pair<const char*, const char*>> lines;
        const char* sl;
        const char* cb;
        int asked;
    };
    // In the first case -4 counts as 4, so the cost is (4 x 5 + 6 x 8) / 10 = 6.8 while the
    // quantity is still -4 + 6 = 2. With two lines the first sets the cost to 5 and the second
    // averages with it: (50 + 70) / 20 = 6. The last case would divide 0 by 0 and must give 0.
    const std::vector<Case> cases = {
        {"negative stock counts as positive", "A", {"-4", "5"}, {{"6", "8"}}, "2", "6.8", 0},
        {"first in first out takes the price", "F", {"10", "5"}, {{"10", "7"}}, "20", "7", 0},
        {"any other costing takes the price", "O", {"10", "5"}, {{"10", "7"}}, "20", "7", 0},
        {"manual with a row keeps its cost", "M", {"0", "5"}, {{"3", "9"}}, "3", "5", 0},
        {"manual without a row asks once", "M", {nullptr, nullptr}, {{"3", "9"}, {"2", "8"}}, "5", "4", 1},
        {"two lines see each other", "A", {nullptr, nullptr}, {{"10", "5"}, {"10", "7"}}, "20", "6", 0},
        {"no units at all costs 0", "A", {"0", "5"}, {{"0", "7"}}, "0", "0", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases use the same goods, and whether a row exists decides whether manual
        // costing asks.
        db->execute("delete from Stock");
        // The headers of earlier cases stay in the database, so each case needs a number of its
        // own.
        const QString id = QStringLiteral("RK%1").arg(++n);
        if (c.before[0]) stock(c.goods, c.before[0], c.before[1]);
        for (const auto& [sl, dj] : c.lines) add(id, c.goods, sl, dj);
        // Preparing only looks: the lines are still there for the posting below, which builds its
        // header from them again.
        const auto p = prepareReceipt(*db, sheet(id), {});
        ASSERT_TRUE(p.ok());
        ASSERT_EQ(int(p.costs.size()), c.asked);
        Answers a;
        if (c.asked) {
            // The proposal is the price of the goods' first line, 9, not the 8 of the second. The
            // answer of 4 equals neither price, so a stock cost of 4 can have come from the answer
            // alone.
            EXPECT_EQ(p.costs[0].proposed, Money(9));
            a.costs.insert(c.goods, Money(4));
        }
        const auto r = receive(sheet(id), a);
        ASSERT_TRUE(r.posted) << r.error.toStdString();
        EXPECT_EQ(stockSl(c.goods), m(c.sl));
        EXPECT_EQ(stockCb(c.goods), m(c.cb));
    }
}

// Two boxes at 36 are 24 pieces for 72, or 3 a piece. Stock and its cost are kept per piece, while
// the movement also keeps the quantity in the line's own unit.
TEST_P(PurchasePostingTest, AuxiliaryUnitsMoveBaseUnitsAndCostPerBaseUnit)
{
    stock("B", "12", "1");
    add("RK1", "B", "2", "36", "", "箱");  // 24 pieces at 1.5
    ASSERT_TRUE(receive(sheet("RK1")).posted);
    EXPECT_EQ(stockSl("B"), Money(36));
    // (12 x 1 + 72) / 36
    EXPECT_EQ(stockCb("B"), m("2.3333"));
    const ResultSet mv = db->select("select Sl, T_SL, Unit_SL, KC_sl, Cb from StockChange");
    // Sl stays in boxes; T_SL, Unit_SL and KC_sl are in pieces.
    EXPECT_EQ(mv.at(0, "Sl").toMoney(), Money(2));
    EXPECT_EQ(mv.at(0, "T_SL").toMoney(), Money(24));
    EXPECT_EQ(mv.at(0, "Unit_SL").toMoney(), Money(24));
    EXPECT_EQ(mv.at(0, "KC_sl").toMoney(), Money(36));
    // The movement's cost is per box and is built from the rounded piece cost, so it is 2.3333 x
    // 12 = 27.9996 and not 28.
    EXPECT_EQ(mv.at(0, "Cb").toMoney(), m("2.3333") * Money(12));
}

// Checks what reaches the supplier's balance and the payment table when no money changes hands.
TEST_P(PurchasePostingTest, PaymentVariants)
{
    // Nothing paid: no payment record, all owed.
    add("RK1", "A", "2", "10");
    // The full payment that sheet() assumes is taken back, so the whole 20 is owed.
    auto s = sheet("RK1");
    s.paid = Money();
    ASSERT_TRUE(receive(s).posted);
    EXPECT_EQ(db->scalar("select count(*) from GhsFk").toInt(), 0);
    EXPECT_EQ(balance(), Money(20));

    // A deduction from the prepayment changes the balance as owing does,
    // and is kept in the header.
    db->execute("update ProvideBasic set Provide_Money = :v0 where Provide_id = '00001'", {Money(-100)});
    add("RK2", "A", "3", "10");
    // A fresh header is needed, as the amount due is now that of RK2's lines, 3 x 10 = 30.
    s = sheet("RK2");
    s.paid = Money();
    // The deduction covers the whole 30, and the balance goes from -100 to -70.
    s.deduction = Money(30);
    ASSERT_TRUE(receive(s).posted);
    EXPECT_EQ(balance(), Money(-70));
    EXPECT_EQ(db->scalar("select YFK_JE from PJ_RK where id = 'RK2'").toMoney(), Money(30));
}

// Goes through the ways a receipt is turned down and compares a dump of the database before and
// after each one.
TEST_P(PurchasePostingTest, RefusalsChangeNothing)
{
    // Posts a sheet that must not go through. The expected text may arrive as a refusal or as an
    // error, so both are searched together; an empty text stands for a cancelled prompt.
    auto refused = [&](const QString& id, const char* expect, Answers a = {}, ReceiptSettings st = {}) {
        const QString before = dump();
        const auto r = receive(sheet(id), a, st);
        EXPECT_FALSE(r.posted);
        const QString said = r.refusal + r.error;
        EXPECT_TRUE(said.contains(QString::fromUtf8(expect)) || (r.cancelled && !*expect)) << said.toStdString();
        EXPECT_EQ(dump(), before);
        // A refusal leaves the lines in T_Table, and they would otherwise still be there for the
        // next step.
        db->execute("delete from T_Table");
    };
    add("RK1", "S", "1", "900", "SN1");
    add("RK1", "S", "1", "900", "SN1");
    // The preparation is called directly to see the whole message; the helper below looks for a
    // part of it.
    const auto p = prepareReceipt(*db, sheet("RK1"), {});
    EXPECT_EQ(p.refusal, "下列商品串号出现重复，请重新输入。\rSN1\r");
    EXPECT_EQ(p.refusalLine, 0);
    refused("RK1", "串号出现重复");

    // A serial in stock from every batch kind is refused.
    for (int zt : {1, 2, 5, 8, 10, 12, 16}) {
        SCOPED_TRACE(zt);
        // The serial lies in 仓库2 while the receipt goes to 仓库1, so the check has to look across
        // warehouses. T_SL is 1: the batch still holds the piece.
        db->execute("insert into StockChange(id,Zt,P_ID,Sl,T_SL,W_Name,ch) values('X',:v0,'S',:v1,:v1,'仓库2','SN9')", {zt, Money(1)});
        add("RK2", "S", "1", "900", "SN9");
        refused("RK2", "下列串号已经存在，请重新输入：\rSN9\r");
        // If this batch stayed, it would cause the next refusal by itself and hide a kind that the
        // check misses.
        db->execute("delete from StockChange");
    }
    // A sold one comes in again.
    db->execute("insert into StockChange(id,Zt,P_ID,Sl,T_SL,W_Name,ch) values('X',2,'S',:v0,:v1,'仓库1','SN9')", {Money(1), Money()});
    // The batch was received with 1 but has T_SL 0, so nothing of it is left and the serial is
    // free again.
    add("RK3", "S", "1", "900", "SN9");
    ASSERT_TRUE(receive(sheet("RK3")).posted);

    // No to the price prompt.
    add("RK4", "A", "1", "7");
    // The setting is the tolerated price difference. The latest price is 5 and this one 7; the
    // difference of 2 is more than 1, so the question is asked.
    const auto q = prepareReceipt(*db, sheet("RK4"), {Money(1)});
    ASSERT_EQ(q.questions.size(), 1);
    EXPECT_EQ(q.questions[0], "下列商品进货价出现异常，请确认是否继续过帐？\r商品名称：A  最近进价：5元  本次进价：7元\r");
    EXPECT_TRUE(prepareReceipt(*db, sheet("RK4"), {Money(2)}).questions.isEmpty());  // a difference equal to the tolerance
    // The default Answers count as a No to that question.
    refused("RK4", "", {}, {Money(1)});

    // A cancelled manual cost.
    add("RK5", "M", "1", "7");
    // M has no stock row here and no cost is supplied, which the posting treats as the user having
    // cancelled.
    refused("RK5", "用户取消操作！");
}

// Fails the first statement of the posting, then the second, and so on until the posting gets
// through. After each failure the dump must equal the one taken before, so no step may be left
// half done.
TEST_P(PurchasePostingTest, EachStatementFailedInTurnLeavesTheDatabaseAsItWas)
{
    stock("A", "10", "5");
    // The three lines take different paths: goods with a stock row, goods with a serial and no
    // row, and goods received in boxes. Paying 100 of the 994 due brings in both a payment record
    // and a debt.
    add("RK1", "A", "10", "7");
    add("RK1", "S", "1", "900", "SN1");
    add("RK1", "B", "1", "24", "", "箱");
    // Built once, before any failure is armed, because sheet() runs a query itself. It stays valid
    // through the loop since each failed attempt must leave the lines alone.
    auto s = sheet("RK1");
    s.paid = Money(100);
    const QString before = dump();
    int failed = 0;
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = receive(s);
        // Disarmed before dump(), whose own statements must not fail.
        db->failAtStatement(0);
        // The posting finished before reaching statement n, so all its statements have had their
        // turn.
        if (r.posted) break;
        ++failed;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << "statement " << n;
        // Keeps the loop from running forever if the posting never succeeds.
        ASSERT_LT(n, 300);
    }
    // A posting that succeeded at once would pass the loop with nothing checked.
    EXPECT_GT(failed, 10);
}

namespace {

// Returns over a shop that received 5 A at 10 and the handset SN1 at 900.
class PurchaseReturnTest : public PurchasePostingTest {
protected:
    void SetUp() override
    {
        PurchasePostingTest::SetUp();
        // Goes through the real posting, so the returns find genuine batches, stock rows and a
        // receipt header to work against.
        received("RK1", [&] {
            add("RK1", "A", "5", "10");
            add("RK1", "S", "1", "900", "SN1");
            add("RK1", "F", "2", "3");
        });
        // Gives the balance a known start, so the tests can expect plain figures.
        db->execute("update ProvideBasic set Provide_Money = :v0 where Provide_id = '00001'", {Money()});
    }
    // The settings come before the answers here, the other way round from receive().
    PostResult give(const PurchaseSheet& s, ReturnSettings st = {}, Answers a = {}) { return postReturn(*db, s, st, a); }
};

}  // namespace

// A derived fixture is a suite of its own and needs its own instantiation.
INSTANTIATE_TEST_SUITE_P(Engines, PurchaseReturnTest, QUTOVU_ENGINES);

// The return is worth 2 x 10 + 900 = 920. With 600 received and 20 given up as discount, the
// supplier still owes 300, which shows as a balance of -300.
TEST_P(PurchaseReturnTest, AReturnTakesStockAndBatchesOutAndCreditsTheSupplier)
{
    add("CT1", "A", "2", "10");
    add("CT1", "S", "1", "900", "SN1");
    auto s = sheet("CT1");
    s.paid = Money(600);
    s.discount = Money(20);
    // Names the receipt the goods came from; posting then sets TH_Zt on RK1.
    s.receiptOf = "RK1";
    const auto r = give(s);
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    EXPECT_EQ(stockSl("A"), Money(3));
    EXPECT_EQ(stockCb("A"), Money(10));
    EXPECT_EQ(stockSl("S"), Money());
    EXPECT_FALSE(StockBatches::serialInStock(*db, "SN1", "S", "仓库1"));
    // The receipt's batch of A gives up what went back.
    EXPECT_EQ(StockBatches::batchTotal(*db, "A", "仓库1"), Money(3));
    // Auto_ID follows the order of entry, so row 0 is A and row 1 the handset.
    const ResultSet mv = db->select("select Zt, Ztsm, Sl, Unit_SL, T_SL, KC_sl, Cb from StockChange where id = 'CT1' order by Auto_ID");
    ASSERT_EQ(mv.rowCount(), 2);
    EXPECT_EQ(mv.at(0, "Zt").toInt(), 3);
    EXPECT_EQ(mv.at(0, "Ztsm").toString(), "商品退货");
    EXPECT_EQ(mv.at(0, "Sl").toMoney(), Money(-2));
    EXPECT_EQ(mv.at(0, "Unit_SL").toMoney(), Money(-2));
    // Sl and Unit_SL carry the minus sign of a return, but T_SL is stored as a plain 2.
    EXPECT_EQ(mv.at(0, "T_SL").toMoney(), Money(2));
    EXPECT_EQ(mv.at(0, "KC_sl").toMoney(), Money(3));
    EXPECT_EQ(mv.at(1, "Cb").toMoney(), Money(900));
    const ResultSet h = db->select("select YF_je, SF_je, YH_je, dj_zt, Sm from PJ_RK where id = 'CT1'");
    // The header holds the full amount before discount. The header and the payment record are
    // negative, while the texts in Sm and the log show positive amounts.
    EXPECT_EQ(h.at(0, "YF_je").toMoney(), Money(-920));
    EXPECT_EQ(h.at(0, "SF_je").toMoney(), Money(-600));
    EXPECT_EQ(h.at(0, "dj_zt").toInt(), 2);
    EXPECT_EQ(h.at(0, "Sm").toString(), "退货:[现金]收款于[供货商1]600.00元");
    EXPECT_EQ(balance(), Money(-300));
    EXPECT_EQ(db->scalar("select Fk_je from GhsFk where Fk_ID = 'CT1'").toMoney(), Money(-600));
    EXPECT_EQ(db->scalar("select TH_Zt from PJ_RK where id = 'RK1'").toInt(), 1);
    EXPECT_EQ(r.useLog, "操作员:admin;商品退货;单据号:CT1;商品数:2退货数量:3应收金额:920.00实收金额:600.00优惠金额:20.00");

    // Received = due - discount: the balance stays, the payment is negative.
    add("CT2", "A", "1", "10");
    // Here 10 - 2 - 8 = 0, so nothing is added to the -300 left by CT1.
    s = sheet("CT2");
    s.discount = Money(2);
    s.paid = Money(8);
    ASSERT_TRUE(give(s).posted);
    EXPECT_EQ(balance(), Money(-300));
    EXPECT_EQ(db->scalar("select Fk_je from GhsFk where Fk_ID = 'CT2'").toMoney(), Money(-8));
}

// Covers the limits on returning more than is in stock: what the settings may allow, and what they
// may not.
TEST_P(PurchaseReturnTest, StockRules)
{
    // Either line alone would fit into the stock of 5. Only their sum of 6 is too much, so the
    // check must add up the lines of the same goods.
    add("CT1", "A", "2", "10");
    add("CT1", "A", "4", "10");
    // Stock may not go below zero: refused before anything with the list.
    auto p = prepareReturn(*db, sheet("CT1"), {});
    EXPECT_EQ(p.refusal, "下列商品库存数量小于退货数量。\r商品编码：A  库存数量：5  退货数量：6\r");
    QString before = dump();
    EXPECT_FALSE(give(sheet("CT1")).posted);
    EXPECT_EQ(dump(), before);

    // Allowed and warned: a No changes nothing, a Yes leaves stock at -1.
    const ReturnSettings warn{true, true};
    p = prepareReturn(*db, sheet("CT1"), warn);
    // An open question does not make the preparation fail; ok() is still true and the decision is
    // left to the answers.
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.questions.size(), 1);
    EXPECT_TRUE(p.questions[0].startsWith("下列商品库存数量小于退货数量，请确认是否继续过帐？\r"));
    EXPECT_TRUE(give(sheet("CT1"), warn).cancelled);
    EXPECT_EQ(dump(), before);
    Answers yes;
    // The same answers are passed to the first in first out returns below, where even a Yes must
    // not help.
    yes.confirmed = true;
    ASSERT_TRUE(give(sheet("CT1"), warn, yes).posted);
    EXPECT_EQ(stockSl("A"), Money(-1));

    // First in first out above stock is refused whatever Fkc says.
    for (ReturnSettings st : {ReturnSettings{true, false}, ReturnSettings{false, false}}) {
        // Two of F were received, so three is one too many under either setting.
        add("CT2", "F", "3", "3");
        before = dump();
        const auto r = give(sheet("CT2"), st, yes);
        EXPECT_FALSE(r.posted);
        EXPECT_TRUE((r.error + r.refusal).contains("库存数量小于退货数量")) << r.error.toStdString();
        EXPECT_EQ(dump(), before);
        db->execute("delete from T_Table");
    }
    // A serial no longer in the warehouse is refused.
    add("CT3", "S", "1", "900", "SN7");
    // Stock of S is 1, so the quantity alone would do, and negative stock is allowed as well. The
    // refusal can only come from the serial SN7.
    before = dump();
    EXPECT_FALSE(give(sheet("CT3"), {true, false}).posted);
    EXPECT_EQ(dump(), before);
}

// Takes a return through being held, found again, opened under a new number and posted, which must
// mark the held sheet as used.
TEST_P(PurchaseReturnTest, AHeldReturnClosesWhenUsedUp)
{
    add("CT1", "A", "2", "10");
    // The 3 marks a held return; a held receipt uses 2. The number is made from the time given, to
    // the second.
    const QString held = holdSheet(*db, sheet("CT1"), 3, QDateTime(QDate(2024, 5, 6), QTime(9, 0, 0)));
    EXPECT_EQ(held, "T-20240506090000");
    EXPECT_EQ(db->scalar("select count(*) from T_Table").toInt(), 0);
    // The chooser keeps the held lines; they become the new sheet's.
    session().Popedom[Rights::Purchase] = QString(30, QLatin1Char('1'));
    OpenSheet::Filter f;
    const ResultSet list = OpenSheet::search(*db, OpenSheet::Tab::Held, 3, f);
    ASSERT_EQ(list.rowCount(), 1);
    // An empty text means the chooser raised no objection.
    ASSERT_EQ(OpenSheet::choose(*db, OpenSheet::Tab::Held, 3, list, 0, "admin"), "");
    openHeld(*db, "CT2", held, "admin");
    ASSERT_EQ(db->scalar("select count(*) from T_Table where id = 'CT2' and dzl = :v0", {Money(1)}).toInt(), 1);
    auto s = sheet("CT2");
    // This link lets the posting find the held sheet and set its Savezt.
    s.heldId = held;
    ASSERT_TRUE(give(s).posted);
    EXPECT_EQ(db->scalar("select Savezt from TempSheet where id = :v0", {held}).toInt(), 1);
}

// The same loop as for receipts. Naming RK1 brings the marking of the original receipt in among
// the statements that are failed.
TEST_P(PurchaseReturnTest, EachStatementFailedInTurnLeavesTheDatabaseAsItWas)
{
    add("CT1", "A", "2", "10");
    add("CT1", "S", "1", "900", "SN1");
    auto s = sheet("CT1");
    s.receiptOf = "RK1";
    const QString before = dump();
    int failed = 0;
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = give(s);
        db->failAtStatement(0);
        if (r.posted) break;
        ++failed;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << "statement " << n;
        ASSERT_LT(n, 300);
    }
    EXPECT_GT(failed, 8);
}

TEST_P(PurchasePostingTest, TheLifeOfAnOrder)
{
    // Numbers run across operators.
    OrderSheet o;
    o.date = o.deliveryDate = QDate(2024, 3, 5);
    o.supplierId = "00001";
    o.supplierName = "供货商1";
    o.warehouse = "仓库1";
    o.handler = "张三";
    o.id = nextOrderNumber(*db, o.date, "02");
    // The number is the prefix, the date, the operator's 02 and a counter. Operator 01 later gets
    // 0002, so the counter is shared by the day's operators.
    EXPECT_EQ(o.id, "CD2024030502-0001");
    // No lines have been added under this number yet.
    EXPECT_EQ(orderFieldRefusal(*db, o), "请选择商品信息！");
    add(o.id, "A", "10", "5");
    add(o.id, "S", "1", "900", "SN1");
    o.deposit = Money(10);
    // A deposit calls for a payment method; without one the order may leave it blank.
    EXPECT_EQ(orderFieldRefusal(*db, o), "请选择付款方式！");
    o.deposit = Money();
    EXPECT_EQ(orderFieldRefusal(*db, o), "");
    EXPECT_FALSE(orderStored(*db, o.id));
    storeOrder(*db, o);
    EXPECT_TRUE(orderStored(*db, o.id));
    EXPECT_EQ(nextOrderNumber(*db, o.date, "01"), "CD2024030501-0002");
    ResultSet list = orderList(*db, "2024-03-05", "2024-03-05", QString(), false);
    ASSERT_EQ(list.rowCount(), 1);
    // 10 x 5 + 1 x 900 = 950, over 10 + 1 = 11 pieces.
    EXPECT_EQ(list.at(0, "zje").toMoney(), Money(950));
    EXPECT_EQ(list.at(0, "zsl").toMoney(), Money(11));

    // A receipt of part leaves the rest open.
    copyOrderToSheet(*db, o.id, "RK1", "admin");
    // Receives 4 of the 10 A and the whole of S, so 6 A stay open. The header must be built after
    // this change to carry the smaller amount.
    db->execute("update T_Table set SL = :v0 where id = 'RK1' and P_ID = 'A'", {Money(4)});
    auto s = sheet("RK1");
    s.orderId = o.id;
    ASSERT_TRUE(receive(s).posted);
    EXPECT_EQ(orderState(*db, o.id), 0);
    // A part of the supplier's name is enough for this list.
    list = orderList(*db, "2024-03-05", "2024-03-05", "供货", false);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.at(0, "zsl").toMoney(), Money(6));
    EXPECT_EQ(editRefusal(*db, o.id), "");
    // The rest closes it; a delivered order is hidden and cannot be edited.
    copyOrderToSheet(*db, o.id, "RK2", "admin");
    EXPECT_EQ(db->scalar("select count(*) from T_Table where id = 'RK2' and SL = 0").toInt(), 1);
    // S was already delivered in full and is copied with quantity 0; the line is dropped before
    // the rest is posted.
    db->execute("delete from T_Table where id = 'RK2' and SL = 0");
    s = sheet("RK2");
    s.orderId = o.id;
    ASSERT_TRUE(receive(s).posted);
    EXPECT_EQ(orderState(*db, o.id), 1);
    EXPECT_EQ(orderList(*db, "2024-03-05", "2024-03-05", QString(), false).rowCount(), 0);
    // The last argument brings delivered orders back into the list.
    EXPECT_EQ(orderList(*db, "2024-03-05", "2024-03-05", QString(), true).rowCount(), 1);
    EXPECT_EQ(editRefusal(*db, o.id), "该订单已经入库，不能再修改了！");

    // Holding a receipt taken from an order closes it whatever was taken.
    OrderSheet o2 = o;
    // The lines belong to an order by its number, so the copied header starts without any and
    // needs its own.
    o2.id = nextOrderNumber(*db, o.date, "01");
    add(o2.id, "A", "3", "5");
    storeOrder(*db, o2);
    copyOrderToSheet(*db, o2.id, "RK3", "admin");
    s = sheet("RK3");
    s.orderId = o2.id;
    holdSheet(*db, s, 2, QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    EXPECT_EQ(orderState(*db, o2.id), 1);
    deleteOrder(*db, o2.id);
    // The state is -1 once the order no longer exists.
    EXPECT_EQ(orderState(*db, o2.id), -1);
}

// Neither sheet is stored, yet the second gets the next number, so a reservation alone must block
// a number.
TEST_P(PurchasePostingTest, OpenSheetsNeverShareANumber)
{
    const QDate d(2024, 5, 6);
    const QString a = DocumentNumbers::reserve(*db, DocumentNumbers::Sequence::Purchase, d, "01", "admin");
    const QString b = DocumentNumbers::reserve(*db, DocumentNumbers::Sequence::Purchase, d, "01", "admin");
    EXPECT_EQ(a, "RK2024050601-0001");
    EXPECT_EQ(b, "RK2024050601-0002");
    // Gives both numbers back so that they do not stay reserved after the test.
    DocumentNumbers::release(a);
    DocumentNumbers::release(b);
    // The amounts are added up: -30 + 10 + 20 = 0 reads as owing 0.00, and -30 + 10 = -20 as
    // prepaid 20.00. A return is subtracted instead: 10 - 25 = -15.
    EXPECT_EQ(receiptBalanceText(Money(-30), Money(10), Money(20)), "我方欠款：0.00");
    EXPECT_EQ(receiptBalanceText(Money(-30), Money(10), Money()), "我方预付：20.00");
    EXPECT_EQ(returnBalanceText(Money(10), Money(25)), "我方预付：15.00");
}
