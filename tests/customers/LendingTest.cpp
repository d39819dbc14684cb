// Lending: loans out of a warehouse, returns of lent goods back into it and
// sales of lent goods, on both engines, with the receivables rule after each
// posting.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "customers/Customers.h"
#include "customers/Lending.h"
#include "db/DocumentNumbers.h"

using Lending::LentDocument;
using Lending::LentLine;
using Lending::Loan;
using Lending::LoanLine;

namespace {

// Runs loans, returns and sales of lent goods through Lending's post functions and checks the
// result by reading the database rows directly. A test usually lends first with lendStandard,
// finds the resulting loan rows with loanRow, wraps them with ll and lent into a return or sale
// document, and posts that. Later steps depend on earlier ones, because a return or sale refers to
// a loan row by its Auto_ID. Refusal and fault tests compare a full dump from before and after the
// call, so an unwanted write to any dumped table shows up.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// Documents are dated by this constant and the expected numbers, such as JH20240305AA-0001,
// contain the same date as text. Changing it means changing those strings and the HH and CK
// numbers too.
const QDate kDay(2024, 3, 5);

class LendingTest : public ProcOnEngines {
protected:
    // The base fixture must run first, since purchase needs the database it sets up. Each test
    // then starts with 2 pieces of P000000 and 20 of P000001, and the stock figures below are
    // counted from there.
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        // Two handsets and 20 accessories in 仓库1, bought at 1000 and 10.
        purchase("RK20240305AA-0001", {line("P000000", "1", "1000", "SN-A"), line("P000000", "1", "1000", "SN-B"),
                                       line("P000001", "20", "10")});
    }

    // Builds a line without a serial. The unit is decoded as UTF-8 because it is Chinese text,
    // while goods codes are plain ASCII. The unit matters to the result: 箱 is converted to pieces
    // when the loan is posted.
    LoanLine plain(const char* goods, const char* qty, const char* unit = "个")
    {
        LoanLine l;
        l.goods = QString::fromLatin1(goods);
        l.quantity = m(qty);
        l.unit = QString::fromUtf8(unit);
        return l;
    }
    // A serial stands for a single handset, so the quantity is fixed at 1; postLoan refuses any
    // other quantity on a serial line.
    LoanLine serial(const char* ch)
    {
        LoanLine l = plain("P000000", "1", "台");
        l.serial = QString::fromLatin1(ch);
        return l;
    }
    // Fills in a loan that passes the checks, so a refusal test can spoil one field at a time. The
    // number is worked out when the loan is built, not when it is posted, so build a second loan
    // after posting the first if both are to be stored.
    Loan loan(std::vector<LoanLine> lines)
    {
        Loan x;
        x.id = DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::Loan, kDay, QStringLiteral("AA"), QStringLiteral("admin"));
        x.date = kDay;
        x.time = QStringLiteral("11:00:00");
        x.customerId = QStringLiteral("00001");
        x.customerName = QStringLiteral("客户1");
        x.warehouse = QStringLiteral("仓库1");
        x.handler = QStringLiteral("张三");
        x.remark = QStringLiteral("试用");
        x.operatorName = QStringLiteral("admin");
        x.lines = std::move(lines);
        return x;
    }
    // The loan of the issue: two serials and 5 pieces.
    QString lendStandard()
    {
        // The order of the lines matters to the tests: they read the stored rows by Auto_ID and
        // expect SN-A, SN-B and then the pieces.
        const Loan x = loan({serial("SN-A"), serial("SN-B"), plain("P000001", "5")});
        const auto r = Lending::postLoan(*db, x, {});
        // EXPECT is needed here because the fatal ASSERT macros only work in functions that return
        // void, and this one returns the id.
        EXPECT_TRUE(r.posted) << r.refusal.toStdString() << r.error.toStdString();
        return x.id;
    }
    // Finds the Auto_ID of a loan row, the key by which returns and sales name what they settle.
    // The coalesce lets the default empty ch match rows where the column is null as well as rows
    // where it is blank, which a plain comparison with null would miss.
    int64_t loanRow(const QString& id, const char* goods, const char* ch = "")
    {
        return db->scalar("select Auto_ID from StockChange where id=:v0 and Zt=15 and P_ID=:v1 and coalesce(ch,'')=:v2", {id, goods, ch})
            .toInt();
    }
    // Builds either kind of settling document; the flag decides only where the number comes from.
    // A sale takes it with reserve, which has release as its counterpart, while a return uses
    // nextDaily just as a loan does.
    LentDocument lent(std::vector<LentLine> lines, bool sale)
    {
        LentDocument d;
        d.id = sale ? DocumentNumbers::reserve(*db, DocumentNumbers::Sequence::Sale, kDay, QStringLiteral("AA"), QStringLiteral("admin"))
                    : DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::LoanReturn, kDay, QStringLiteral("AA"), QStringLiteral("admin"));
        d.date = kDay;
        d.time = QStringLiteral("12:00:00");
        d.customerId = QStringLiteral("00001");
        d.customerName = QStringLiteral("客户1");
        d.warehouse = QStringLiteral("仓库1");
        d.handler = QStringLiteral("张三");
        d.settlement = QStringLiteral("现金");
        d.operatorName = QStringLiteral("admin");
        d.lines = std::move(lines);
        return d;
    }
    // The price may be left out for returns, because a return is valued at the current stock cost
    // and not at a price from the line. Sales pass one.
    static LentLine ll(int64_t row, const char* qty, const char* price = "0")
    {
        LentLine l;
        l.loanRow = row;
        l.quantity = m(qty);
        l.price = m(price);
        return l;
    }
    // Reads the balance stored on the customer, the figure that a sale of lent goods raises by its
    // unpaid part.
    Money cMoney() { return db->scalar("select C_Money from CustomerBasic where C_id='00001'").toMoney(); }
    // Compares the stored balance with the one Customers::headerBalance works out, so a posting
    // that updates only one side of the receivables fails here.
    void expectBalanced() { EXPECT_EQ(cMoney(), Customers::headerBalance(*db, QStringLiteral("00001"))); }
    // Every loan row keeps T_SL = -Sl >= 0.
    void expectLoanRowsSound()
    {
        // Counts the rows that break the rule, so 0 is the good result. For example, 5 lent pieces
        // are stored as Sl -5 and T_SL 5, and after 2 come back both must have moved to 3 in size.
        EXPECT_EQ(db->scalar("select count(*) from StockChange where Zt=15 and (T_SL <> -Sl or T_SL < 0)").toInt(), 0);
    }
    // Counts rows of a serial that still have a remainder. Zt 15 is left out of the list, so a
    // lent serial counts as 0 although its loan row has T_SL 1; Zt 16 is in it, so the serial
    // counts again once returned.
    int inStock(const char* ch)
    {
        return db->scalar("select count(*) from StockChange where ch=:v0 and T_SL > 0 and Zt in (1,2,5,8,10,12,16)", {ch}).toInt();
    }
};

TEST_P(LendingTest, LoanTakesSerialsFromTheirBatchesAndPiecesOldestFirst)
{
    // A second accessory batch, newer: the loan takes the older one first.
    purchase("RK20240305AA-0002", {line("P000001", "10", "12")});
    const QString id = lendStandard();
    EXPECT_EQ(id, "JH20240305AA-0001");
    EXPECT_EQ(stockOf("P000000"), m("0"));
    // 20 and 10 bought, less the 5 lent, leaves 25.
    EXPECT_EQ(stockOf("P000001"), m("25"));
    EXPECT_EQ(inStock("SN-A") + inStock("SN-B"), 0);
    // All 5 pieces come from the first batch, 20 - 5 = 15, and the next check shows the newer
    // batch still whole at 10.
    EXPECT_EQ(db->scalar("select T_SL from StockChange where id='RK20240305AA-0001' and P_ID='P000001'").toMoney(), m("15"));
    EXPECT_EQ(db->scalar("select T_SL from StockChange where id='RK20240305AA-0002'").toMoney(), m("10"));
    const ResultSet r = db->select(
        "select P_ID, ch, Sl, T_SL, Unit_SL, Dj, Cb, KC_sl, DW_ID, DW_Name, InvoiceNO, Ztsm, Personnel_Name from StockChange"
        " where id=:v0 and Zt=15 order by Auto_ID",
        {id});
    // Fatal on purpose, as the checks below read rows 0 to 2 and would go out of range on a
    // shorter result.
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.at(0, "Sl").toMoney(), m("-1"));
    EXPECT_EQ(r.at(0, "T_SL").toMoney(), m("1"));
    EXPECT_EQ(r.at(0, "Dj").toMoney(), m("1000"));  // the serial's batch price
    // Both handsets are gone by the second serial, 2 - 1 - 1 = 0.
    EXPECT_EQ(r.at(1, "KC_sl").toMoney(), m("0"));
    EXPECT_EQ(r.at(2, "Sl").toMoney(), m("-5"));
    EXPECT_EQ(r.at(2, "Unit_SL").toMoney(), m("-5"));
    EXPECT_EQ(r.at(2, "KC_sl").toMoney(), m("25"));
    EXPECT_EQ(r.at(2, "DW_ID").toString(), "00001");
    // The remark of the loan is stored in the InvoiceNO column.
    EXPECT_EQ(r.at(2, "InvoiceNO").toString(), "试用");
    EXPECT_EQ(r.at(2, "Ztsm").toString(), "借货出库");
    // No debt, no header, no log line.
    EXPECT_EQ(cMoney(), m("0"));
    EXPECT_EQ(db->scalar("select count(*) from PJ_CK").toInt(), 0);
    expectLoanRowsSound();
    // The next loan of the day continues the sequence.
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::Loan, kDay, "AA", "admin"), "JH20240305AA-0002");
}

// Covers two conversions of quantity into stock. One 箱 of P000001 is 12 pieces, so 20 - 12 = 8
// remain and the loan row stays open for 12, not for 1. P000002 has no stock at all, so lending 3
// takes it to -3.
TEST_P(LendingTest, AuxiliaryUnitCountsItsPiecesAndNoStockRowGoesNegative)
{
    LoanLine box = plain("P000001", "1", "箱");
    LoanLine none = plain("P000002", "3");
    Loan x = loan({box, none});
    // The first setting allows a shortage and the second, which would ask about it, is off, so the
    // loan posts without any answer being supplied.
    ASSERT_TRUE(Lending::postLoan(*db, x, {true, false}).posted);
    EXPECT_EQ(stockOf("P000001"), m("8"));
    EXPECT_EQ(stockOf("P000002"), m("-3"));
    EXPECT_EQ(db->scalar("select T_SL from StockChange where id=:v0 and P_ID='P000001'", {x.id}).toMoney(), m("12"));
    EXPECT_EQ(db->scalar("select KC_sl from StockChange where id=:v0 and P_ID='P000002'", {x.id}).toMoney(), m("-3"));
    EXPECT_EQ(db->scalar("select Part_CB from Stock where P_ID='P000002' and W_Name='仓库1'").toMoney(), m("0"));
    expectLoanRowsSound();
}

TEST_P(LendingTest, LoanRefusalsChangeNothing)
{
    // The dump is taken before the loans are built, so it also proves that fetching a loan number
    // writes nothing to the dumped tables.
    const QString before = dump();
    struct Case {
        const char* what;
        Loan loan;
        Lending::LoanSettings settings;
        const char* refusal;
    };
    // This loan and the next two are complete apart from one cleared field, so the refusal can
    // only come from that field.
    Loan noCustomer = loan({plain("P000001", "1")});
    noCustomer.customerId.clear();
    Loan noWare = loan({plain("P000001", "1")});
    noWare.warehouse.clear();
    Loan noHandler = loan({plain("P000001", "1")});
    noHandler.handler.clear();
    LoanLine two = serial("SN-A");
    two.quantity = m("2");
    // SN-A is in stock, but as P000000. Asking for it under P000005 must give the same refusal as
    // an unknown serial, so the lookup has to match goods and serial together.
    LoanLine elsewhere = serial("SN-A");
    elsewhere.goods = QStringLiteral("P000005");
    // The shortage case asks for 21 of the 20 in stock, the smallest quantity that is too much.
    // The texts are compared in full, including the \r line breaks.
    const std::vector<Case> cases{
        {"no lines", loan({}), {}, "请选择商品信息！"},
        {"no customer", noCustomer, {}, "请选择客户！"},
        {"no warehouse", noWare, {}, "请选择借货仓库！"},
        {"no handler", noHandler, {}, "请选择经办人！"},
        {"zero", loan({plain("P000001", "0")}), {}, "[小米配件1]的借出数量必须大于0！"},
        {"negative", loan({plain("P000001", "-2")}), {}, "[小米配件1]的借出数量必须大于0！"},
        {"serial of 2", loan({two}), {}, "[华为手机0]串号[SN-A]的数量只能是1。"},
        {"serial twice", loan({serial("SN-A"), serial("SN-A")}), {}, "下列商品串号出现重复，请重新输入。\rSN-A\r"},
        {"serial not in stock", loan({serial("SN-X")}), {}, "串号[SN-X]不在仓库[仓库1]的库存中！"},
        {"serial of other goods", loan({elsewhere}), {}, "串号[SN-A]不在仓库[仓库1]的库存中！"},
        {"shortage, Fkc off", loan({plain("P000001", "21")}), {false, false},
         "下列商品库存数量小于借出数量。\r商品编码：P000001  库存数量：20  借出数量：21\r"},
    };
    for (const Case& c : cases) {
        const auto r = Lending::postLoan(*db, c.loan, c.settings);
        EXPECT_FALSE(r.posted) << c.what;
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal)) << c.what;
        // Fatal, because the following cases are measured against the same dump and would all fail
        // after one stray write.
        ASSERT_EQ(dump(), before) << c.what;
    }
    // Fkc on with CK_TS asks; No posts nothing, Yes posts.
    const Loan shortage = loan({plain("P000001", "21")});
    // prepareLoan only reports the questions. The answers go to postLoan as a list, where false
    // gives a cancelled result and true posts the loan.
    const auto p = Lending::prepareLoan(*db, shortage, {true, true});
    EXPECT_TRUE(p.questions.value(0).startsWith("下列商品库存数量小于借出数量，请确认是否继续过帐？"));
    EXPECT_TRUE(Lending::postLoan(*db, shortage, {true, true}, {false}).cancelled);
    ASSERT_EQ(dump(), before);
    EXPECT_TRUE(Lending::postLoan(*db, shortage, {true, true}, {true}).posted);
    // The confirmed shortage is really booked: 20 - 21 = -1.
    EXPECT_EQ(stockOf("P000001"), m("-1"));
}

TEST_P(LendingTest, ReturnsLeaveTheRestOpenAndRefuseMoreThanIsOut)
{
    const QString id = lendStandard();
    // Kept for the whole test, because the row stays in place as its open quantity goes from 5 to
    // 3 and then to 0.
    const int64_t pieces = loanRow(id, "P000001");
    // Stock cost moves on before the return: the return takes the cost of now.
    db->execute("update Stock set Part_CB = :v0 where P_ID='P000001' and W_Name='仓库1'", {m("11")});
    // The number is taken before anything of this kind is posted, so it starts the day's HH
    // sequence at 0001.
    const LentDocument two = lent({ll(pieces, "2")}, false);
    EXPECT_EQ(two.id, "HH20240305AA-0001");
    ASSERT_TRUE(Lending::postReturn(*db, two).posted);
    EXPECT_EQ(Lending::openQuantity(*db, pieces), m("3"));
    // 15 pieces were left after the loan and 2 come back, giving 17; the loan row keeps 5 - 2 = 3
    // open.
    EXPECT_EQ(stockOf("P000001"), m("17"));
    const ResultSet r = db->select("select Sl, T_SL, Unit_SL, Dj, Cb, KC_sl, Ztsm from StockChange where id=:v0 and Zt=16", {two.id});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.at(0, "T_SL").toMoney(), m("2"));  // a new batch
    // The goods were bought at 10, but the returned batch carries the 11 set above.
    EXPECT_EQ(r.at(0, "Dj").toMoney(), m("11"));
    EXPECT_EQ(r.at(0, "KC_sl").toMoney(), m("17"));
    EXPECT_EQ(r.at(0, "Ztsm").toString(), "还货入库");
    expectLoanRowsSound();

    // 4 more, 0, a serial quantity of 2, a row of another customer: refused, nothing written.
    const QString before = dump();
    const int64_t serialRow = loanRow(id, "P000000", "SN-A");
    // The row is open and the quantity is fine, only the customer differs. The refusal is the same
    // one a closed row gets.
    LentDocument other = lent({ll(pieces, "1")}, false);
    other.customerId = QStringLiteral("00002");
    LentDocument noWare = lent({ll(pieces, "1")}, false);
    noWare.warehouse.clear();
    // Lines of one document add up against the same loan row. With 3 open, the first line of 2
    // leaves 1, so the second line of 2 is refused with 1 in the text, while a single line of 4 is
    // refused with 3.
    const std::vector<std::pair<LentDocument, const char*>> refused{
        {lent({ll(pieces, "4")}, false), "[小米配件1]的数量不能大于借出数量3！"},
        {lent({ll(pieces, "2"), ll(pieces, "2")}, false), "[小米配件1]的数量不能大于借出数量1！"},
        {lent({ll(pieces, "0")}, false), "[小米配件1]的数量必须大于0！"},
        {lent({ll(serialRow, "2")}, false), "[华为手机0]串号[SN-A]的数量只能是1。"},
        {other, "该借货记录已经还货或销售，请重新查询！"},
        {noWare, "请选择还货仓库！"},
        {lent({}, false), "请选择商品信息！"},
    };
    for (const auto& [doc, text] : refused) {
        const auto res = Lending::postReturn(*db, doc);
        EXPECT_FALSE(res.posted) << text;
        EXPECT_EQ(res.refusal, QString::fromUtf8(text));
        ASSERT_EQ(dump(), before) << text;
    }

    // The serials come back as batches of their own; the closed rows cannot be returned twice.
    const LentDocument serials = lent({ll(serialRow, "1"), ll(loanRow(id, "P000000", "SN-B"), "1"), ll(pieces, "3")}, false);
    // The refused documents were numbered but never posted, so they used up nothing and this one
    // follows 0001 directly.
    EXPECT_EQ(serials.id, "HH20240305AA-0002");
    ASSERT_TRUE(Lending::postReturn(*db, serials).posted);
    EXPECT_EQ(inStock("SN-A") + inStock("SN-B"), 2);
    EXPECT_EQ(stockOf("P000000"), m("2"));
    // SN-A, SN-B and the last 3 pieces are now settled. The loan rows are still there, but with
    // nothing open.
    EXPECT_EQ(db->scalar("select count(*) from StockChange where Zt=15 and T_SL <> 0").toInt(), 0);
    EXPECT_EQ(Lending::postReturn(*db, lent({ll(serialRow, "1")}, false)).refusal, "该借货记录已经还货或销售，请重新查询！");
    expectLoanRowsSound();
}

TEST_P(LendingTest, ReturnNumbersShareTheExchangeSequence)
{
    const QString id = lendStandard();
    // An exchange header of the day takes 0003.
    db->execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,dj_zt,U_Name,YS_je,SS_je,YH_je) values"
                "('HH20240305AA-0003','2024-03-05 09:00:00','00002','客户2',1,'admin',0,0,0)");
    // The sequence goes on from the highest number in use, even though that one belongs to an
    // exchange and 0001 and 0002 were never given out.
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::LoanReturn, kDay, "AA", "admin"), "HH20240305AA-0004");
    Q_UNUSED(id);
}

TEST_P(LendingTest, SaleOfLentSerialsBillsTheCustomerAndMovesNoStock)
{
    const QString id = lendStandard();
    // An ordinary sale, paid in full. It occupies CK number 0007, so the sale of lent goods has to
    // continue the same sequence with 0008.
    sale("CK20240305AA-0007", {line("P000001", "1", "15")}, m("15"));
    const Money before = cMoney();
    const QString stockBefore = db->select("select P_ID, W_Name, Part_SL from Stock order by P_ID, W_Name").at(0, 2).toString();
    // Loan rows and sale rows are left out because they carry a positive T_SL too without being
    // stock. Counting the sale rows would raise this figure by 2 after the posting.
    const int batchesBefore = db->scalar("select count(*) from StockChange where T_SL > 0 and Zt <> 15 and Zt <> 4").toInt();
    LentDocument d = lent({ll(loanRow(id, "P000000", "SN-A"), "1", "1500"), ll(loanRow(id, "P000000", "SN-B"), "1", "1500")}, true);
    EXPECT_EQ(d.id, "CK20240305AA-0008");
    d.received = m("2800");
    d.remark = QStringLiteral("转销");
    // Two handsets at 1500 make 3000. With 2800 received, 200 is left for the customer to owe.
    EXPECT_EQ(Lending::saleTotal(d), m("3000"));
    const auto r = Lending::postSale(*db, d);
    ASSERT_TRUE(r.posted) << r.refusal.toStdString() << r.error.toStdString();
    // Gives back the reservation once the sale is stored; the stored number still counts, as the
    // last check gets 0009.
    DocumentNumbers::release(d.id);
    EXPECT_EQ(cMoney(), before + m("200"));
    // Only the money received goes to KhFk. The header keeps the full 3000, and the difference
    // shows in the balance.
    EXPECT_EQ(db->scalar("select mvalue(sum(Fk_je)) from KhFk where FkTo_ID=:v0", {d.id}).toMoney(), m("2800"));
    const ResultSet h = db->select("select YS_je, SS_je, YH_je, bz, dj_zt, XS_CB from PJ_CK where id=:v0", {d.id});
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.at(0, "YS_je").toMoney(), m("3000"));
    EXPECT_EQ(h.at(0, "bz").toString(), "借转销售;转销");
    // The cost is that of the two handsets, 2 x 1000, regardless of the selling price.
    EXPECT_EQ(h.at(0, "XS_CB").toMoney(), m("2000"));
    // No stock moved: the stock rows and the batches in stock are as before.
    EXPECT_EQ(db->select("select P_ID, W_Name, Part_SL from Stock order by P_ID, W_Name").at(0, 2).toString(), stockBefore);
    EXPECT_EQ(db->scalar("select count(*) from StockChange where T_SL > 0 and Zt <> 15 and Zt <> 4").toInt(), batchesBefore);
    EXPECT_EQ(db->scalar("select count(*) from StockChange where id=:v0 and Zt=4 and Sl=:v1 and T_SL=:v1 and Dj=:v2", {d.id, m("1"), m("1500")}).toInt(), 2);
    // Both serial rows are closed by the sale; the row of 5 pieces is the one still open.
    EXPECT_EQ(db->scalar("select count(*) from StockChange where Zt=15 and T_SL <> 0").toInt(), 1);
    expectBalanced();
    expectLoanRowsSound();
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::Sale, kDay, "AA", "admin"), "CK20240305AA-0009");
}

TEST_P(LendingTest, SaleOfPartOfThePiecesAndItsRefusals)
{
    const QString id = lendStandard();
    const int64_t pieces = loanRow(id, "P000001");
    const QString before = dump();
    LentDocument noWare = lent({ll(pieces, "1", "15")}, true);
    noWare.warehouse.clear();
    // A sale needs a settlement account because money may be received with it.
    LentDocument noAccount = lent({ll(pieces, "1", "15")}, true);
    noAccount.settlement.clear();
    const std::vector<std::pair<LentDocument, const char*>> refused{
        {noWare, "请选择销售仓库！"},
        {noAccount, "请选择付款方式！"},
        {lent({ll(pieces, "6", "15")}, true), "[小米配件1]的数量不能大于借出数量5！"},
        {lent({ll(pieces, "-1", "15")}, true), "[小米配件1]的数量必须大于0！"},
    };
    for (const auto& [doc, text] : refused) {
        const auto res = Lending::postSale(*db, doc);
        // Each document here reserved a number when it was built, and a refused one will not be
        // stored, so the reservation is given back.
        DocumentNumbers::release(doc.id);
        EXPECT_EQ(res.refusal, QString::fromUtf8(text));
        ASSERT_EQ(dump(), before) << text;
    }
    LentDocument two = lent({ll(pieces, "2", "15")}, true);
    two.received = m("30");
    ASSERT_TRUE(Lending::postSale(*db, two).posted);
    EXPECT_EQ(Lending::openQuantity(*db, pieces), m("3"));
    // Unit_SL has to shrink with the open quantity, from -5 to -3. The cast picks one fixed type
    // for the parameter, as int64_t and qint64 are different types on some platforms.
    EXPECT_EQ(db->scalar("select Unit_SL from StockChange where Auto_ID=:v0", {qint64(pieces)}).toMoney(), m("-3"));
    // Still 20 - 5 = 15. The pieces left stock when they were lent, so selling 2 of them must not
    // take them out again.
    EXPECT_EQ(stockOf("P000001"), m("15"));
    expectBalanced();
    expectLoanRowsSound();
}

TEST_P(LendingTest, AFaultAtEachStatementLeavesTheDatabaseAsItWas)
{
    // Repeats a posting with the fault moved one statement further each time, until the fault lies
    // beyond the last statement and the posting succeeds. Each failed attempt must report an error
    // and leave the dump unchanged. The caller ends up with a posted document to build on.
    const auto everyFault = [&](const char* what, const std::function<Lending::PostResult()>& post) {
        const QString before = dump();
        int failed = 0;
        for (int n = 1;; ++n) {
            db->failAtStatement(n);
            const auto r = post();
            // The fault is switched off before dump runs, otherwise it could hit the queries of
            // the check itself.
            db->failAtStatement(0);
            if (r.posted) break;
            ++failed;
            ASSERT_FALSE(r.error.isEmpty()) << what << " " << n << r.refusal.toStdString();
            ASSERT_EQ(dump(), before) << what << " statement " << n;
            // Stops the loop if the posting never succeeds.
            ASSERT_LT(n, 200);
        }
        // Guards against a fault hook that does nothing: the first try would then post and the
        // loop would have proved nothing.
        EXPECT_GE(failed, 5) << what;
    };
    // One loan object serves all attempts. Its number stays free because a failed attempt leaves
    // no trace.
    const Loan x = loan({serial("SN-A"), serial("SN-B"), plain("P000001", "5")});
    everyFault("loan", [&] { return Lending::postLoan(*db, x, {}); });
    const int64_t pieces = loanRow(x.id, "P000001");
    const LentDocument ret = lent({ll(pieces, "2"), ll(loanRow(x.id, "P000000", "SN-A"), "1")}, false);
    everyFault("return", [&] { return Lending::postReturn(*db, ret); });
    // Uses what the return left open: 3 of the 5 pieces and SN-B. The total is 2 x 15 + 1500 =
    // 1530 against 1000 received, so the balance check below works on a real debt of 530.
    LentDocument s = lent({ll(pieces, "2", "15"), ll(loanRow(x.id, "P000000", "SN-B"), "1", "1500")}, true);
    s.received = m("1000");
    everyFault("sale", [&] { return Lending::postSale(*db, s); });
    expectBalanced();
    expectLoanRowsSound();
}

// The lists of the lending screen: a typed % or _ is searched for as it
// stands, the customer type narrows to its customers, the period counts.
TEST_P(LendingTest, ListsSearchTheTypedTextLiterallyAndFilterByType)
{
    // The underscore in this serial is what separates a literal search from a wildcard one.
    purchase("RK20240305AA-0002", {line("P000000", "1", "1000", "SN_C")});
    db->execute("update CustomerBasic set C_Type='00000003', C_Tel='139-0000' where C_id='00002'");
    Loan a = loan({serial("SN-A"), plain("P000001", "5")});
    // The two names differ only in % against X, so a search for 50% finds both if the sign is
    // taken as a wildcard.
    a.customerName = QStringLiteral("八折50%店");
    ASSERT_TRUE(Lending::postLoan(*db, a, {}).posted);
    Loan b = loan({serial("SN_C"), plain("P000001", "2")});
    b.customerId = QStringLiteral("00002");
    b.customerName = QStringLiteral("八折50X店");
    ASSERT_TRUE(Lending::postLoan(*db, b, {}).posted);
    // Part of one piece line comes back, so the return list has a row.
    LentDocument r = lent({ll(loanRow(a.id, "P000001"), "1")}, false);
    r.customerName = a.customerName;
    ASSERT_TRUE(Lending::postReturn(*db, r).posted);

    // Expected row counts per filter. Both loans have two lines, which makes 4 without a filter,
    // and the one return belongs to the first customer. The return of 1 piece closes no line, so
    // it does not lower the loan counts.
    struct Case {
        const char* text;
        const char* types;
        int loans;  // open loan lines listed
        int returns;
    } const cases[] = {
        {"", "", 4, 1},
        {"50%", "", 2, 1},        // not 50X
        {"%", "", 2, 1},
        {"N_C", "", 1, 0},        // the serial with an underscore, not SN-A
        {"N_A", "", 0, 0},        // _ is no wildcard
        {"139-", "", 2, 0},       // the customer's phone
        {"", "'00000003'", 2, 0},
        {"", "'00000001'", 4, 1},  // the root: every customer
        {"50%", "'00000003'", 0, 0},
    };
    for (const Case& c : cases) {
        // The types are passed on as a quoted list, quotes included, and an empty text means no
        // restriction by type.
        const Lending::ListFilter f{kDay, kDay, QString::fromLatin1(c.types), QString::fromUtf8(c.text)};
        EXPECT_EQ(Lending::openLoans(*db, f).rowCount(), c.loans) << c.text << " " << c.types;
        EXPECT_EQ(Lending::loanReturns(*db, f).rowCount(), c.returns) << c.text << " " << c.types;
    }
    // The open quantity after the return, and no row outside the period.
    const ResultSet open = Lending::openLoans(*db, {kDay, kDay, QString(), QStringLiteral("50%")});
    ASSERT_EQ(open.rowCount(), 2);
    // 5 lent less 1 returned leaves 4, and at the cost of 10 they come to 40.
    EXPECT_EQ(open.at(0, "sl").toMoney(), m("4"));
    EXPECT_EQ(open.at(0, "zje").toMoney(), m("40"));
    EXPECT_EQ(Lending::openLoans(*db, {kDay.addDays(1), kDay.addDays(2), QString(), QString()}).rowCount(), 0);

    // The dialogs' lines by mode and the serial chooser, from the row's warehouse.
    const int64_t row = loanRow(a.id, "P000001");
    // Mode 0 gives just the row asked for, while modes 1 and 2 here also bring the serial line
    // lent with it.
    EXPECT_EQ(Lending::openLinesFor(*db, 0, row).rowCount(), 1);
    EXPECT_EQ(Lending::openLinesFor(*db, 1, row).rowCount(), 2);
    EXPECT_EQ(Lending::openLinesFor(*db, 2, loanRow(b.id, "P000001")).rowCount(), 2);
    // Customer 00002 holds one serial, SN_C; the pieces on the same loan have none and are not
    // listed.
    EXPECT_EQ(Lending::lentSerials(*db, "00002", "仓库1").rowCount(), 1);
    EXPECT_EQ(Lending::loanView(*db, a.id).rowCount(), 2);

    // The serial scan of the sheet: literal too, in stock only.
    EXPECT_EQ(Lending::serialsToLend(*db, "仓库1", "SN").rowCount(), 1);  // SN-B
    // As a wildcard the underscore would match the dash in SN-B, which is in stock, so 0 rows
    // proves that it is taken literally.
    EXPECT_EQ(Lending::serialsToLend(*db, "仓库1", "N_B").rowCount(), 0);
    EXPECT_EQ(Lending::serialsToLend(*db, "仓库2", "SN-B").rowCount(), 0);
}

}  // namespace

// Runs each TEST_P above once per entry of QUTOVU_ENGINES; without this line none of them would
// run.
INSTANTIATE_TEST_SUITE_P(Engines, LendingTest, QUTOVU_ENGINES);
