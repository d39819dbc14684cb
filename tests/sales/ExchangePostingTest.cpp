// The exchange direction of the posting service, on both engines: goods
// taken back and given out in one document, the difference collected or
// refunded, the shared "HH" numbers, and refusals that change nothing.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/DocumentNumbers.h"
#include "db/StockBatches.h"
#include "sales/ExchangePosting.h"
#include "sales/SaleAmounts.h"

#include <functional>

using Sales::Answers;
using Sales::ExchangeSheet;
using Sales::PostingSettings;

namespace {

// Amounts are given as text, so a test can write "2000" or "-1" exactly as a sheet line would hold
// it.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// The number is the prefix HH, the date 20240506, the "01" handed to nextDaily and a four-digit
// counter that starts at 0001. It is the first exchange number of the day these tests use, which
// is why it can be written down without asking for it.
const QString kHH1 = QStringLiteral("HH2024050601-0001");

// Every test starts from the same stock in W1: ten A at 50, one S with serial SN2 bought at 1100,
// and one F at 20. SN1, bought at 1000, has been sold on CK1 and is the one serial that can come
// back. M and V are registered but never purchased.
class ExchangePostingTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        db->execute("insert into WareBasic(id,W_Name,Chain_Name,Chain_ID) values('w1','W1','','')");
        db->execute("insert into CustomerBasic(C_id,C_Name,C_Money,C_Stop) values('C1','C1',:v0,0)", {Money()});
        // C2 starts with a balance other than zero, so a posting that wrongly touched or reset it
        // would show in the refund test.
        db->execute("insert into CustomerBasic(C_id,C_Name,C_Money,C_Stop) values('C2','C2',:v0,0)", {Money(-300)});
        // The costing names decide how a line gets its cost: A, S and V use the weighted average,
        // F first in first out, M a cost typed by hand. V alone is registered with Kc_SP 1, and
        // the tests expect it to have no stock row and no cost.
        goods("A", "个", Money(1), "加权平均法");
        goods("S", "台", Money(1), "加权平均法");
        goods("V", "次", Money(1), "加权平均法", 1);
        goods("F", "个", Money(1), "先进先出法");
        goods("M", "个", Money(1), "手工指定法");
        // The two S pieces are bought at different prices, so the cost found on a movement tells
        // which serial it was taken from.
        purchase("RK1", {line("A", "10", "50"), line("S", "1", "1000", "SN1"), line("S", "1", "1100", "SN2"), line("F", "1", "20")},
                 "W1");
        // The sale the exchanges take goods back from.
        add("CK1", "S", "1", "2000", "SN1");
        // The line for CK1 is written first, because postSale gets only the sheet head and finds
        // its lines by the document number.
        Sales::SaleSheet s;
        s.id = "CK1";
        s.date = QDate(2024, 5, 6);
        s.customerId = s.customerName = "C1";
        s.warehouse = "W1";
        s.handler = "张三";
        s.settlement = "现金";
        s.operatorName = "admin";
        s.due = s.received = Money(2000);
        const auto r = Sales::postSale(*db, s, {}, {});
        // A fatal failure in SetUp keeps the test body from running, so no exchange is tried
        // without the sale it takes goods back from.
        ASSERT_TRUE(r.posted) << r.error.toStdString();
    }

    // The first parameter serves as both code and name. Goods are set up with a retail price of
    // 100 and a minimum price of 60, and the ratio to the second unit is passed although that unit
    // is empty.
    void goods(const char* id, const char* unit, Money connec, const char* costing, int kcSp = 0)
    {
        db->execute("insert into PartBasic(P_ID,P_Name,P_Unit,P_A_Unit,Unit_Connec,P_Costing,P_RetailPrice,P_MinimumPrice,Kc_SP,tc,Tc_Money,"
                    "P_StopUse) values(:v0,:v0,:v1,'',:v2,:v3,:v4,:v5,:v6,0,:v7,0)",
                    {id, unit, connec, costing, Money(100), Money(60), kcSp, Money()});
    }

    // A line as the sheet writes it: taken back with a negative quantity.
    void add(const QString& id, const char* goods, const char* sl, const char* dj, const char* serial = "")
    {
        // The unit is read back from the goods record, so the goods must be registered before a
        // line for them can be added.
        const QString u = db->scalar("select P_Unit from PartBasic where P_ID = :v0", {goods}).toString();
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {id, goods, m(sl), m(dj), "admin", QString(), u, QString(), QString(), Money(1), QString::fromUtf8(serial), QString(),
                 QString(), 0});
    }

    // The sheet with its amounts as the amount model leaves them.
    ExchangeSheet sheet(const QString& id, const char* customer = "C1", const QString& ware = "W1")
    {
        // The totals are computed from the lines already stored under this number, so every add()
        // must come before sheet(). Both sides get the same warehouse; a test that needs them
        // apart changes returnWarehouse afterwards.
        ExchangeSheet s;
        s.id = id;
        s.date = QDate(2024, 5, 6);
        s.customerId = s.customerName = QString::fromUtf8(customer);
        s.returnWarehouse = s.outWarehouse = ware;
        s.handler = "张三";
        s.settlement = "现金";
        s.operatorName = "admin";
        Sales::ExchangeAmounts a;
        const auto t = Sales::exchangeTotals(*db, id);
        // setTotals also presets the amount received to the full difference. With 2000 back and
        // 2300 out, due and received both become 300 and nothing is owed. The amounts stay
        // positive for a refund too: 2000 back and 100 out gives a due of 1900.
        a.setTotals(t.back, t.out);
        s.due = a.due();
        s.received = a.received();
        s.owed = a.owed();
        return s;
    }

    // With the default answers no question is confirmed and no cost is typed, so a posting that
    // needs either one ends as cancelled.
    Sales::PostResult post(const ExchangeSheet& s, const PostingSettings& st = {}, const Answers& a = {})
    {
        return Sales::postExchange(*db, s, st, a);
    }
    Money money(const char* sql, const Params& args = {}) { return db->scalar(sql, args).toMoney(); }
};

}  // namespace

// Each TEST_P of this suite runs once per engine in the list. The plain TEST on the amounts at the
// end needs no database and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, ExchangePostingTest, QUTOVU_ENGINES);

// A dearer serial goes out for a cheaper one: 2300 less 2000 leaves 300 to collect, while the
// goods cost 1100 going out and 1000 coming back. The test follows these figures through the
// movements, the header, the payment and the leftovers.
TEST_P(ExchangePostingTest, ASerialBackAndAnotherOutCollectsTheDifference)
{
    const QString id = DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::Exchange, QDate(2024, 5, 6), "01", "admin");
    ASSERT_EQ(id, kHH1);
    add(id, "S", "-1", "2000", "SN1");
    add(id, "S", "1", "2300", "SN2");
    // The balance is read after the setup sale and before the exchange, so the later comparison
    // sees the effect of the exchange alone.
    const Money balance = money("select C_Money from CustomerBasic where C_id='C1'");
    auto s = sheet(id);
    ASSERT_EQ(s.due, Money(300));
    ASSERT_EQ(s.received, Money(300));
    const auto r = post(s);
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    EXPECT_TRUE(r.useLog.isEmpty());

    // Zt 5 marks the side taken back and Zt 4 the side given out. The returned row keeps the sign
    // of the sheet line in Sl, here -1, and holds the piece as a positive 1 in T_SL. Its cost is
    // the 1000 SN1 was bought for, not the 2000 it was sold at.
    const ResultSet back = db->select("select Ztsm, Cb, T_SL, Sl, W_Name from StockChange where id=:v0 and Zt=5", {id});
    ASSERT_EQ(back.rowCount(), 1);
    EXPECT_EQ(back.at(0, "Ztsm").toString(), "销售换货退回");
    EXPECT_EQ(back.at(0, "Cb").toMoney(), Money(1000));
    EXPECT_EQ(back.at(0, "T_SL").toMoney(), Money(1));
    EXPECT_EQ(back.at(0, "Sl").toMoney(), Money(-1));
    // The row of the original sale must be drawn down as well: its one piece has come back, so
    // T_SL there is 0.
    EXPECT_EQ(money("select T_SL from StockChange where id='CK1' and ch='SN1'"), Money(0));
    const ResultSet out = db->select("select Ztsm, Cb, Sl from StockChange where id=:v0 and Zt=4", {id});
    ASSERT_EQ(out.rowCount(), 1);
    EXPECT_EQ(out.at(0, "Ztsm").toString(), "销售换货换出");
    EXPECT_EQ(out.at(0, "Cb").toMoney(), Money(1100));
    EXPECT_FALSE(StockBatches::serialInStock(*db, "SN2", "S", "W1"));
    EXPECT_TRUE(StockBatches::serialInStock(*db, "SN1", "S", "W1"));
    // The count of S stays at 1, with SN1 back in and SN2 gone. The count alone could not show the
    // swap, so both serials are checked too.
    EXPECT_EQ(stockOf("S", "W1"), Money(1));

    const ResultSet h = db->select("select dj_zt, YS_je, SS_je, XS_CB, sm, YFK_JE from PJ_CK where id=:v0", {id});
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.at(0, "dj_zt").toInt(), 1);
    EXPECT_EQ(h.at(0, "YS_je").toMoney(), Money(300));
    EXPECT_EQ(h.at(0, "SS_je").toMoney(), Money(300));
    // The cost of the document is the net of both sides, 1100 out less 1000 back.
    EXPECT_EQ(h.at(0, "XS_CB").toMoney(), Money(100));
    EXPECT_EQ(h.at(0, "sm").toString(), "销售换货:[现金]收款于[C1]300.00元");
    const ResultSet fk = db->select("select Fk_je, zt from KhFk where FkTo_ID=:v0", {id});
    ASSERT_EQ(fk.rowCount(), 1);
    EXPECT_EQ(fk.at(0, "Fk_je").toMoney(), Money(300));
    EXPECT_EQ(fk.at(0, "zt").toInt(), 1);
    // The difference is paid in full on the spot, so the customer's balance must not move although
    // a payment row was written.
    EXPECT_EQ(money("select C_Money from CustomerBasic where C_id='C1'"), balance);
    // Posting uses up the sheet lines: no line may stay behind in T_Table once the document is
    // through.
    EXPECT_EQ(db->scalar("select count(*) from T_Table").toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from UseLog where Content like '%HH%'").toInt(), 0);

    // The next number of the day follows the posted header.
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::Exchange, QDate(2024, 5, 6), "01", "admin"), "HH2024050601-0002");
}

// The sheet carries a positive 1900, and the posting turns due, received and payment into -1900.
// The cost follows the same direction: 50 for the A given out less 1000 for SN1 makes -950. SN1
// was sold to C1, yet the exchange for C2 goes through.
TEST_P(ExchangePostingTest, ARefundPostsTheAmountsNegatedWithoutPrepayment)
{
    add(kHH1, "S", "-1", "2000", "SN1");
    add(kHH1, "A", "1", "100");
    auto s = sheet(kHH1, "C2");
    EXPECT_EQ(s.due, Money(1900));
    s.prepaymentUsed = Money(300);  // whatever the screen says, a refund deducts nothing
    const Money balance = money("select C_Money from CustomerBasic where C_id='C2'");
    ASSERT_TRUE(post(s).posted);
    const ResultSet h = db->select("select YS_je, SS_je, YH_je, YFK_JE, XS_CB from PJ_CK where id=:v0", {kHH1});
    EXPECT_EQ(h.at(0, "YS_je").toMoney(), Money(-1900));
    EXPECT_EQ(h.at(0, "SS_je").toMoney(), Money(-1900));
    EXPECT_EQ(h.at(0, "YFK_JE").toMoney(), Money(0));
    EXPECT_EQ(h.at(0, "XS_CB").toMoney(), Money(50 - 1000));
    EXPECT_EQ(money("select Fk_je from KhFk where FkTo_ID=:v0", {kHH1}), Money(-1900));
    EXPECT_EQ(money("select C_Money from CustomerBasic where C_id='C2'"), balance);
    EXPECT_EQ(stockOf("A", "W1"), Money(9));
}

// The lending return exists only as a movement row with Zt 16 and has no header in PJ_CK, while an
// exchange has one. The next number must therefore take account of both kinds, whichever sequence
// is asked.
TEST_P(ExchangePostingTest, ExchangesAndLendingReturnsShareTheHHNumbers)
{
    // A return of lent goods of that day and operator.
    db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Date_Time,U_Name,W_Name,T_SL) values(:v0,16,'借货还回','A',"
                "'2024-05-06 09:00:00','admin','W1',:v1)",
                {kHH1, Money()});
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::Exchange, QDate(2024, 5, 6), "01", "admin"), "HH2024050601-0002");
    // Asking for one sequence does not use the number up: both get 0002 until something is posted
    // under it.
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::LoanReturn, QDate(2024, 5, 6), "01", "admin"),
              "HH2024050601-0002");
    const QString id = "HH2024050601-0002";
    add(id, "A", "1", "100");
    ASSERT_TRUE(post(sheet(id)).posted);
    // A lending return after the exchange follows it as well.
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::LoanReturn, QDate(2024, 5, 6), "01", "admin"),
              "HH2024050601-0003");
    // The counter belongs to the day, so the next date starts again at 0001.
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::Exchange, QDate(2024, 5, 7), "01", "admin"), "HH2024050701-0001");
}

// The row is inserted directly, past the reservation, the way a program that knows nothing of it
// would write.
TEST_P(ExchangePostingTest, ANumberPostedByAnotherCounterIsRefusedInsideTheUnitOfWork)
{
    // Another program posted a return of lent goods under the number this
    // exchange reserved: the exchange is refused and writes nothing.
    const QString id = DocumentNumbers::reserve(*db, DocumentNumbers::Sequence::Exchange, QDate(2024, 5, 6), "01", "admin");
    ASSERT_EQ(id, "HH2024050601-0001");
    add(id, "A", "1", "100");
    db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Date_Time,U_Name,W_Name,T_SL) values(:v0,16,'借货还回','A',"
                "'2024-05-06 09:00:00','admin','W1',:v1)",
                {id, Money()});
    // The stock is noted after the foreign row went in, so the comparison covers only what the
    // refused exchange might have done.
    const Money before = stockOf("A", "W1");
    const Sales::PostResult r = post(sheet(id));
    EXPECT_FALSE(r.posted);
    // A number already taken is reported through error, not refusal, with the text that
    // numberTakenText builds for it.
    EXPECT_TRUE(r.error.contains(DocumentNumbers::numberTakenText(id))) << r.error.toStdString();
    EXPECT_EQ(db->scalar("select count(*) from PJ_CK where id = :v0", {id}).toInt(), 0);
    EXPECT_EQ(stockOf("A", "W1"), before);
    // The next reservation passes over it.
    EXPECT_EQ(DocumentNumbers::reserve(*db, DocumentNumbers::Sequence::LoanReturn, QDate(2024, 5, 6), "01", "admin"),
              "HH2024050601-0002");
    // Both numbers reserved here are given back by hand, the first one too, although its posting
    // did not go through.
    DocumentNumbers::release(id);
    DocumentNumbers::release("HH2024050601-0002");
}

// 10 in stock plus 2 back less 12 out leaves exactly 0, which is allowed only because both sides
// use W1. The refusal table below sends the same return to another warehouse and is turned down. A
// was never sold before, so goods without a serial can come back without an earlier sale.
TEST_P(ExchangePostingTest, SidesOfOneWarehouseNetAndGoodsWithoutStockCostNothing)
{
    // Ten in stock, two back and twelve out of the same warehouse.
    add(kHH1, "A", "-2", "100");
    add(kHH1, "A", "12", "100");
    add(kHH1, "V", "1", "30");
    const auto r = post(sheet(kHH1));
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    EXPECT_EQ(stockOf("A", "W1"), Money(0));
    // V is given out without a stock row being created for it, and its movement costs 0. It still
    // counts in the price: 1200 for A plus 30 for V less 200 back makes 1030.
    EXPECT_EQ(db->scalar("select count(*) from Stock where P_ID='V'").toInt(), 0);
    EXPECT_EQ(money("select Cb from StockChange where id=:v0 and P_ID='V'", {kHH1}), Money(0));
    EXPECT_EQ(money("select YS_je from PJ_CK where id=:v0", {kHH1}), Money(1030));
    // A side alone posts only its movements.
    const QString id2 = "HH2024050601-0002";
    // With nothing given out there must be a single movement, and the whole 100 becomes a refund.
    add(id2, "A", "-1", "100");
    ASSERT_TRUE(post(sheet(id2)).posted);
    EXPECT_EQ(db->scalar("select count(*) from StockChange where id=:v0", {id2}).toInt(), 1);
    EXPECT_EQ(money("select YS_je from PJ_CK where id=:v0", {id2}), Money(-100));
}

TEST_P(ExchangePostingTest, RefusalsChangeNothing)
{
    // The lines are a function and not data, because they must be written after the loop has
    // emptied T_Table. backWare replaces the return warehouse only. An empty refusal together with
    // cancelled stands for a question left unanswered.
    struct Case {
        const char* name;
        std::function<void()> lines;
        QString backWare;
        PostingSettings settings;
        QString refusal;
        bool cancelled = false;
    };
    // Without Fkc a shortage is refused outright. With it, M without stock asks for a cost, and
    // with CK_TS added, 11 of A against 10 in stock raises a question first. F is refused even
    // with Fkc, since first in first out has no batch to take the missing piece from.
    PostingSettings fkc;
    fkc.Fkc = true;
    PostingSettings ask = fkc;
    ask.CK_TS = true;
    const QString id = kHH1;
    // Refusal texts are compared in full, including the carriage returns between their parts.
    // Several rows put a valid return line before the failing one, so the unchanged dump also
    // covers whatever that first line may have caused.
    const Case cases[] = {
        {"serial back and out", [&] { add(id, "S", "-1", "2000", "SN1"); add(id, "S", "1", "2000", "SN1"); }, "W1", {},
         "下列商品串号出现重复，请重新输入。\rSN1\r"},
        {"serial not sold", [&] { add(id, "S", "-1", "2000", "SN2"); }, "W1", {}, "串号[SN2]没有销售过，不能退货！"},
        {"serial line of two", [&] { add(id, "S", "-2", "2000", "SN1"); }, "W1", {}, "[S]串号[SN1]的数量只能是1。"},
        {"short, the return going elsewhere", [&] { add(id, "A", "-2", "100"); add(id, "A", "12", "100"); }, "仓库1", {},
         "下列商品库存数量小于销售数量。\r商品编码：A  库存数量：10  销售数量：12\r"},
        {"short in the loop: no stock row", [&] { add(id, "A", "-1", "100"); add(id, "M", "1", "100"); }, "W1", {},
         "[M]库存数量小于销售数量。"},
        {"FIFO short in the loop", [&] { add(id, "S", "-1", "2000", "SN1"); add(id, "F", "2", "30"); }, "W1", fkc,
         "[F]使用的是先进先出法，库存数量小于销售数量不能继续操作。"},
        {"No to the stock question", [&] { add(id, "A", "11", "100"); }, "W1", ask, "", true},
        {"cost Cancel", [&] { add(id, "S", "-1", "2000", "SN1"); add(id, "M", "1", "100"); }, "W1", fkc, "", true},
    };
    for (const Case& c : cases) {
        // A refused posting keeps its lines, so those of the previous case must be cleared or they
        // would be posted along with the new ones under the same number.
        db->execute("delete from T_Table");
        c.lines();
        // The dump is taken once the lines are written, so the state to return to is the one just
        // before posting.
        const QString before = dump();
        auto s = sheet(id);
        s.returnWarehouse = c.backWare;
        const auto r = post(s, c.settings);
        EXPECT_FALSE(r.posted) << c.name;
        EXPECT_EQ(r.refusal, c.refusal) << c.name;
        EXPECT_TRUE(r.error.isEmpty()) << c.name << r.error.toStdString();
        EXPECT_EQ(r.cancelled, c.cancelled) << c.name;
        EXPECT_EQ(dump(), before) << c.name;
    }
    // The preparation asks for the manual cost; the typed one posts.
    const auto p = Sales::prepareExchange(*db, sheet(id), fkc);
    // This part uses the lines the last case left behind, S back and one M out. That case must
    // stay last in the table, or the preparation would find no manual cost to ask for.
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.costs.size(), 1u);
    EXPECT_EQ(p.costs[0].goods, "M");
    // Typed costs are keyed by the goods code. With 7 given for M, the document that was cancelled
    // a moment ago posts and its movement carries that 7.
    Answers typed;
    typed.costs.insert("M", Money(7));
    ASSERT_TRUE(post(sheet(id), fkc, typed).posted);
    EXPECT_EQ(money("select Cb from StockChange where id=:v0 and P_ID='M'", {id}), Money(7));
}

// The sheet mixes goods with and without serials on both sides, so the run passes through the
// statements of either kind. It is built once and reused, which works because each failed attempt
// has to leave its lines in place.
TEST_P(ExchangePostingTest, EachStatementFailedInTurnLeavesTheDatabaseAsItWas)
{
    add(kHH1, "S", "-1", "2000", "SN1");
    add(kHH1, "A", "-1", "100");
    add(kHH1, "S", "1", "2300", "SN2");
    add(kHH1, "A", "2", "100");
    const auto s = sheet(kHH1);
    const QString before = dump();
    int failed = 0;
    // Each pass lets a later statement fail. Once n is beyond the last statement of the posting
    // nothing fails, the exchange posts and the loop ends.
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = post(s);
        // The failure is switched off before dump() runs, otherwise the reads of the dump could be
        // the ones to fail.
        db->failAtStatement(0);
        if (r.posted) break;
        ++failed;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << "statement " << n;
        // The limit ends the test if the posting never succeeds, since the loop has no other
        // bound.
        ASSERT_LT(n, 500);
    }
    // Without a lower bound the test would also pass if the failures never took effect and the
    // first attempt simply posted.
    EXPECT_GT(failed, 15);
}

// The money area of the exchange sheet.
TEST(ExchangeAmountsTest, TheDifferenceIsCollectedOrRefunded)
{
    struct Case {
        const char *back, *out;
        bool refund;
        const char* due;
    };
    // The due is the size of the difference and refund() gives its direction: 150 back against 100
    // out is 50 to refund. Equal totals count as collecting 0, not as a refund.
    for (const Case& c : {Case{"100", "150", false, "50"}, Case{"150", "100", true, "50"}, Case{"80", "80", false, "0"}}) {
        Sales::ExchangeAmounts a;
        a.setTotals(m(c.back), m(c.out));
        EXPECT_EQ(a.refund(), c.refund) << c.back;
        EXPECT_EQ(a.due(), m(c.due)) << c.back;
        EXPECT_EQ(a.received(), m(c.due)) << c.back;
        EXPECT_EQ(a.owed(), Money()) << c.back;
    }
    // Collecting from a customer with 300 prepaid: ticking deducts it.
    Sales::ExchangeAmounts a;
    // The difference here is 600 less 100, so D is 500 against a prepayment of 300.
    a.setCustomerPrepaid(Money(300));
    a.setTotals(Money(100), Money(600));
    EXPECT_TRUE(a.prepaymentEnabled());
    // Ticking compares the prepayment with D - Y - R (0 while R is D):
    // nothing is taken as received, the rest stays owed until typed.
    a.setPrepaymentTicked(true);
    EXPECT_EQ(a.prepaymentPosted(), Money(300));
    EXPECT_EQ(a.received(), Money());
    EXPECT_EQ(a.owed(), Money(200));
    // Typing the missing 200 settles the sheet: 500 less 300 prepaid less 200 received is 0, and
    // the deduction stays whole.
    a.setReceived(Money(200));
    EXPECT_EQ(a.prepaymentPosted(), Money(300));
    EXPECT_EQ(a.owed(), Money());
    // Paying more than the rest leaves the deduction at 0, never below.
    a.setReceived(Money(600));
    // 600 received already exceeds the 500 due, so nothing is left to deduct and the owed amount
    // becomes 500 less 600.
    EXPECT_EQ(a.prepaymentUsed(), Money());
    EXPECT_EQ(a.owed(), Money(-100));
    // Turning into a refund unticks and disables the box.
    a.setTotals(Money(700), Money(600));
    EXPECT_TRUE(a.refund());
    EXPECT_FALSE(a.prepaymentEnabled());
    EXPECT_FALSE(a.prepaymentTicked());
    EXPECT_EQ(a.prepaymentPosted(), Money());
    // Ticking again during a refund must have no effect, so the rule holds in the model and does
    // not depend on a disabled box.
    a.setPrepaymentTicked(true);
    EXPECT_FALSE(a.prepaymentTicked());
    EXPECT_EQ(a.received(), Money(100));
    // A discount does not lower the amount already set as received: 100 due less 10 discount less
    // 100 received gives -10.
    a.setDiscount(Money(10));
    EXPECT_EQ(a.owed(), Money(-10));
}
