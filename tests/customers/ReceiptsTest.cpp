// The receipt voucher: the allocation model over open documents and the
// posting of its allocations, with the receivables rule after each one;
// the receivables statement over the same fixture.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "customers/Customers.h"
#include "customers/Receipts.h"
#include "customers/Statement.h"

using Receipts::Allocation;
using Receipts::OpenDocument;
using Receipts::ReceiptModel;

namespace {

// Amounts are written as decimal text and parsed to Money, so no expected value goes through a
// binary float.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// Sets just the id and ys, so in the model tests the whole amount given is still owed.
OpenDocument doc(const char* id, const char* owed)
{
    OpenDocument d;
    d.id = QString::fromUtf8(id);
    d.ys = m(owed);
    return d;
}

// Flattens the model to one line of "id:receipt/discount" per document. The entries follow list
// order, not tick order, so a test that ticks B before A still reads A first.
QString shares(const ReceiptModel& model)
{
    QString out;
    for (const OpenDocument& d : model.documents())
        out += d.id + QLatin1Char(':') + d.shareReceived.toString() + QLatin1Char('/') + d.shareDiscount.toString() + QLatin1Char(' ');
    return out.trimmed();
}

TEST(ReceiptModelTest, TicksPayInTickOrderDiscountFirst)
{
    ReceiptModel model;
    model.load({doc("A", "60"), doc("B", "80")});
    model.setReceipt(m("100"));
    // Index 1 is B. It takes 80 of the 100, which leaves 20 for A when that is ticked next, and 40
    // of A's 60 stays open.
    model.tick(1, true);
    model.tick(0, true);
    EXPECT_EQ(shares(model), "A:20/0 B:80/0");  // B ticked first takes its whole 80
    EXPECT_EQ(model.tickedCount(), 2);
    // The total counts what the ticked documents owe, 60 + 80, not the 100 that was distributed.
    EXPECT_EQ(model.tickedTotal(), m("140"));
    EXPECT_EQ(model.tickedText(), "共选择了2个单据");
    // Unticking gives the share back; ticked again it is paid last.
    model.tick(1, false);
    // A keeps its 20 and is not topped up to 60 with the freed money: 100 - 20 = 80.
    EXPECT_EQ(model.unallocatedReceipt(), m("80"));
    model.tick(1, true);
    EXPECT_EQ(shares(model), "A:20/0 B:80/0");
    // A new amount pays the ticked documents again in list order.
    model.setReceipt(m("100"));
    // The amount is the same 100 as before, yet setting it deals the money out afresh. A comes
    // first in the list and is filled with 60, and B gets the other 40.
    EXPECT_EQ(shares(model), "A:60/0 B:40/0");
    model.setReceipt(m("30"));
    EXPECT_EQ(shares(model), "A:30/0 B:0/0");
    // Both documents were dealt into, but B's share is zero, and a document without a share yields
    // no allocation for the voucher.
    EXPECT_EQ(model.allocations().size(), 1u);

    // D 10 + R 50 over A 5, B 100: A takes discount only.
    model.load({doc("A", "5"), doc("B", "100")});
    model.setReceipt(m("50"));
    model.setDiscount(m("10"));
    model.selectAll(true);
    // The discount goes first: A's 5 comes wholly out of the 10. B then takes the other 5 of
    // discount and the whole receipt of 50, so 45 of its 100 remains open.
    EXPECT_EQ(shares(model), "A:0/5 B:50/5");
    EXPECT_TRUE(model.unallocatedReceipt().isZero());
    model.selectAll(false);
    EXPECT_EQ(shares(model), "A:0/0 B:0/0");
    EXPECT_EQ(model.tickedCount(), 0);
    // Clearing the ticks hands the shares back but keeps the amount entered, so the full 50 can be
    // allocated again.
    EXPECT_EQ(model.unallocatedReceipt(), m("50"));
}

TEST(ReceiptModelTest, AutomaticAllocationSpreadsFromTheFirstDocumentAndGivesBack)
{
    ReceiptModel model;
    model.load({doc("A", "60"), doc("B", "80"), doc("C", "10")});
    model.setReceipt(m("100"));
    // Automatic mode needs no ticks. It fills from the top of the list: 60 to A, the remaining 40
    // to B, nothing to C, while the ticked count stays 0.
    model.setAutomatic(true);
    EXPECT_EQ(shares(model), "A:60/0 B:40/0 C:0/0");
    EXPECT_EQ(model.tickedCount(), 0);
    // In this mode a new amount is spread at once. The three documents owe 60 + 80 + 10 = 150, so
    // 50 of the 200 finds no document.
    model.setReceipt(m("200"));
    EXPECT_EQ(shares(model), "A:60/0 B:80/0 C:10/0");
    EXPECT_EQ(model.unallocatedReceipt(), m("50"));
    model.setAutomatic(false);
    EXPECT_EQ(shares(model), "A:0/0 B:0/0 C:0/0");
    // Leaving automatic mode takes back every share it gave, since none of the documents was
    // ticked by hand.
    EXPECT_EQ(model.unallocatedReceipt(), m("200"));
}

// Customer 00001 owes on A (60, the older) and B (80), and has a repair R
// paid in full and a return; 00002 owes 30 on D.
class ReceiptPostingTest : public ProcOnEngines {
protected:
    // A fixed clock for every posting, which makes the date in the voucher number and in the
    // header predictable.
    const QDateTime now{QDate(2024, 5, 6), QTime(15, 0, 0)};

    void SetUp() override
    {
        ProcOnEngines::SetUp();
        // B is inserted before the older A on purpose, so the order test cannot pass on insertion
        // order alone. The customer 00001 starts at 60 + 80 + 0 + 0 = 140, because the repair and
        // the return are both settled.
        header("CKB", "2024-05-02 09:00:00", 1, "80");
        header("CKA", "2024-05-01 09:00:00", 1, "100", "40");
        header("WXR", "2024-05-01 10:00:00", 4, "50", "50");
        header("XT1", "2024-05-03 10:00:00", 2, "-20", "-20");
        header("CKD", "2024-05-03 10:00:00", 1, "30", "0", "00002");
    }

    // A posted document as the sale posting leaves it, the balance with it.
    void header(const char* id, const char* when, int kind, const char* ys, const char* ss = "0", const char* customer = "00001")
    {
        // The name comes from the customer row through the select, so a customer number that does
        // not exist would insert nothing. The same ss fills SS_je and FK_xj, and zero fills YH_je
        // and YFK_JE.
        db->execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,dj_zt,YS_je,SS_je,YH_je,YFK_JE,FK_xj,Personnel_Name)"
                    " select :v0,:v1,:v2,C_Name,:v3,:v4,:v5,:v6,:v6,:v5,'张三' from CustomerBasic where C_id = :v2",
                    {id, when, customer, kind, m(ys), m(ss), Money()});
        // The stored balance moves by what the document leaves open, e.g. 100 - 40 = 60 for CKA.
        // Without this step expectBalanced would fail before any receipt was posted. The coalesce
        // covers a customer whose balance is still null.
        db->execute("update CustomerBasic set C_Money = coalesce(C_Money,0) + :v0 where C_id = :v1", {m(ys) - m(ss), customer});
    }

    // Builds a voucher that passes the checks on customer, account and handler, so a test changes
    // just the part it is about. A null d stands for no discount.
    Receipts::Voucher voucher(const char* r, const char* d, std::vector<Allocation> a)
    {
        Receipts::Voucher v;
        v.customerId = "00001";
        v.date = QDate(2024, 5, 6);
        v.time = "15:00:00";
        v.settlement = "现金";
        v.handler = "张三";
        v.note = "附加";
        v.receipt = m(r);
        v.discount = d ? m(d) : Money();
        v.allocations = std::move(a);
        v.operatorName = "admin";
        return v;
    }
    // Puts the refusal and the error into the failure message, as a posting can fail either by a
    // rule or by the database, and a bare false would not tell which.
    static ::testing::AssertionResult posted(const Receipts::PostResult& o)
    {
        if (o.posted) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << o.refusal.toStdString() << o.error.toStdString();
    }
    Money cMoney(const char* id = "00001") { return db->scalar("select C_Money from CustomerBasic where C_id=:v0", {id}).toMoney(); }
    // The rule that must hold after each posting: the running balance in C_Money equals the one
    // Customers::headerBalance gives for that customer.
    void expectBalanced()
    {
        for (const char* id : {"00001", "00002", "00003"}) EXPECT_EQ(cMoney(id), Customers::headerBalance(*db, id)) << id;
    }
    // Reads a document as "SS_je/YH_je/FK_xj", the three amounts a posting may change. The
    // document must exist, since row 0 is read without a check.
    QString amounts(const char* id)
    {
        const ResultSet r = db->select("select SS_je,YH_je,FK_xj from PJ_CK where id=:v0", {id});
        return r.at(0, 0).toMoney().toString() + "/" + r.at(0, 1).toMoney().toString() + "/" + r.at(0, 2).toMoney().toString();
    }
    // Lists the payment records of one voucher as "document=receipt/discount". A record that
    // points at the voucher itself holds the unallocated rest. It is printed as SK because the
    // number is made at posting and could not stand in a table of expected texts.
    QString records(const QString& voucherId)
    {
        const ResultSet r = db->select("select FkTo_ID,Fk_je,Yh_je,zt,C_Name from KhFk where Fk_ID=:v0 order by FkTo_ID", {voucherId});
        QString out;
        for (int i = 0; i < r.rowCount(); ++i)
            out += (r.at(i, 0).toString() == voucherId ? QStringLiteral("SK") : r.at(i, 0).toString()) + "=" + r.at(i, 1).toMoney().toString()
                   + "/" + r.at(i, 2).toMoney().toString() + " ";
        return out.trimmed();
    }
};

TEST_P(ReceiptPostingTest, OpenDocumentsAreSalesAndRepairsThatOweByDateThenNumber)
{
    const auto docs = Receipts::openDocuments(*db, "00001");
    // The repair owes nothing, the return is no debt and CKD belongs to 00002, which leaves A and
    // B.
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].id, "CKA");
    EXPECT_EQ(docs[0].owed(), m("60"));
    EXPECT_EQ(docs[1].id, "CKB");
    const Receipts::Totals t = Receipts::customerTotals(*db, "00001");
    EXPECT_EQ(t.balance(), m("140"));
    // All four documents count here, the return with its sign: 100 + 80 + 50 - 20 = 210. Of that
    // 40 + 50 - 20 = 70 is paid, hence the balance of 140.
    EXPECT_EQ(t.ys, m("210"));
    EXPECT_EQ(Receipts::balanceCaption(m("-1")), "客户预付：");
    // Zero counts as the owing side; the caption changes to an advance below zero.
    EXPECT_EQ(Receipts::balanceCaption(Money()), "客户欠款：");
}

TEST_P(ReceiptPostingTest, TableOfVouchers)
{
    struct Case {
        const char* name;
        const char* r;
        const char* d;
        std::vector<Allocation> alloc;
        const char* a;  // CKA SS_je/YH_je/FK_xj after
        const char* b;  // CKB
        const char* records;
        const char* headerSsYh;  // the receipt header's SS_je/YH_je/SS/YH
        const char* list;        // how its description ends
    };
    // CKA starts with 40 received, so a share of 60 makes it 100, and FK_xj follows SS_je while a
    // discount raises YH_je alone. The voucher's own SS_je/YH_je keep just the unallocated rest,
    // and SS/YH keep the full amounts. With R 60, D 20 and shares of 60 and 5, the rest is 0/15
    // and the full amounts are 60/20.
    const Case cases[] = {
        {"R 100 over A 60, B 80", "100", nullptr, {{"CKA", m("60"), {}}, {"CKB", m("40"), {}}}, "100/0/100", "40/0/40",
         "CKA=60/0 CKB=40/0", "0/0/100/0", "元.分配给：CKA;CKB;"},
        {"D 10 + R 50 over A 5, B 100", "50", "10", {{"CKA", {}, m("5")}, {"CKB", m("50"), m("5")}}, "40/5/40", "50/5/50",
         "CKA=0/5 CKB=50/5", "0/0/50/10", "元.分配给：CKA;CKB;"},
        {"R above the ticked total", "100", nullptr, {{"CKA", m("60"), {}}}, "100/0/100", "0/0/0", "CKA=60/0 SK=40/0", "40/0/100/0",
         "元.分配给：CKA;"},
        {"discount not fully allocated", "60", "20", {{"CKA", m("60"), {}}, {"CKB", {}, m("5")}}, "100/0/100", "0/5/0",
         "CKA=60/0 CKB=0/5 SK=0/15", "0/15/60/20", "元.分配给：CKA;CKB;"},
        {"discount only", "0", "20", {{"CKA", {}, m("20")}}, "40/20/40", "0/0/0", "CKA=0/20", "0/0/0/20", "元.分配给：CKA;"},
        {"nothing allocated", "25", nullptr, {}, "40/0/40", "0/0/0", "SK=25/0", "25/0/25/0", "元.分配给："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString start = dump();
        const Money before = cMoney();
        // Each case runs in a transaction of its own that is rolled back.
        db->begin();
        const auto v = voucher(c.r, c.d, c.alloc);
        const auto res = Receipts::postReceipt(*db, v, now);
        // Roll back before the assertion, because ASSERT_TRUE leaves the function and would
        // otherwise leave the transaction open.
        if (!res.posted) db->rollback();
        ASSERT_TRUE(res.posted) << res.refusal.toStdString() << res.error.toStdString();
        // Just the beginning of the number is checked; the digits after it are left free.
        EXPECT_TRUE(res.number.startsWith("SK20240506150"));
        EXPECT_EQ(amounts("CKA"), QString::fromUtf8(c.a));
        EXPECT_EQ(amounts("CKB"), QString::fromUtf8(c.b));
        EXPECT_EQ(amounts("WXR"), "50/0/50");  // other documents keep theirs
        EXPECT_EQ(records(res.number), QString::fromUtf8(c.records));
        const ResultSet h = db->select("select SS_je,YH_je,SS,YH,YS_je,dj_zt,sm,FK_xj,bz,Date_Time,U_Name from PJ_CK where id=:v0", {res.number});
        ASSERT_EQ(h.rowCount(), 1);
        EXPECT_EQ(h.at(0, 0).toMoney().toString() + "/" + h.at(0, 1).toMoney().toString() + "/" + h.at(0, 2).toMoney().toString() + "/"
                      + h.at(0, 3).toMoney().toString(),
                  QString::fromUtf8(c.headerSsYh));
        // A receipt charges nothing itself; it shows in the balance through its received and
        // discount amounts.
        EXPECT_EQ(h.at(0, 4).toMoney(), Money());
        EXPECT_EQ(h.at(0, 5).toInt(), 3);
        EXPECT_TRUE(h.at(0, 6).toString().startsWith("收款:[现金]收款于[客户1]")) << h.at(0, 6).toString().toStdString();
        EXPECT_TRUE(h.at(0, 6).toString().endsWith(QString::fromUtf8(c.list))) << h.at(0, 6).toString().toStdString();
        // FK_xj of the receipt header equals its unallocated rest, not the whole receipt. It is 40
        // when 60 of 100 went to A.
        EXPECT_EQ(h.at(0, 7).toMoney(), h.at(0, 0).toMoney());
        EXPECT_EQ(h.at(0, 8).toString(), "附加");
        EXPECT_EQ(h.at(0, 9).toString(), "2024-05-06 15:00:00");
        // The balance falls by the whole voucher, allocated or not: 140 - 60 - 20 = 60 for the
        // case with 15 of discount left over.
        EXPECT_EQ(cMoney(), before - v.receipt - v.discount);
        EXPECT_EQ(db->scalar("select Content from UseLog order by rowid desc LIMIT 1").toString(),
                  "操作员:admin;销售收款收款金额:" + v.receipt.format(2) + "优惠金额:" + v.discount.format(2));
        expectBalanced();
        db->rollback();
        // The expected amounts of each case assume the SetUp data, so a rollback that left
        // something behind stops the loop here.
        ASSERT_EQ(dump(), start);
    }
}

TEST_P(ReceiptPostingTest, RefusalsWriteNothing)
{
    struct Case {
        const char* name;
        Receipts::Voucher v;
        const char* refusal;
    };
    // Each of these copies breaks one field of an otherwise acceptable voucher, so the refusal
    // text shows which check fired.
    auto noCustomer = voucher("10", nullptr, {});
    noCustomer.customerId.clear();
    auto noAccount = voucher("10", nullptr, {});
    noAccount.settlement.clear();
    auto noHandler = voucher("10", nullptr, {});
    noHandler.handler.clear();
    auto unknown = voucher("10", nullptr, {});
    unknown.customerId = "99999";
    // The amounts are chosen to reach one check each. 61 on A is covered by the receipt of 100, so
    // it trips the check on the 60 owed and not the one on the amount received. A document of
    // another customer and a return get the same text as a changed debt.
    const Case cases[] = {
        {"no customer", noCustomer, "请选择客户！"},
        {"no account", noAccount, "请选择付款方式！"},
        {"no handler", noHandler, "请选择经办人！"},
        {"both zero", voucher("0", "0", {}), "付款金额与优惠金额不能同时为零！"},
        {"negative receipt", voucher("-10", nullptr, {}), "收款金额与优惠金额不能为负数！"},
        {"negative discount", voucher("10", "-1", {}), "收款金额与优惠金额不能为负数！"},
        {"more allocated than received", voucher("10", nullptr, {{"CKA", m("20"), {}}}), "分配的金额超过了收款金额，请重新分配！"},
        {"more than the document owes", voucher("100", nullptr, {{"CKA", m("61"), {}}}), "单据[CKA]的欠款金额已经变化，请重新选择欠款单据！"},
        {"another customer's document", voucher("10", nullptr, {{"CKD", m("10"), {}}}), "单据[CKD]的欠款金额已经变化，请重新选择欠款单据！"},
        {"a return", voucher("10", nullptr, {{"XT1", m("10"), {}}}), "单据[XT1]的欠款金额已经变化，请重新选择欠款单据！"},
        {"unknown customer", unknown, "请选择客户！"},
    };
    const QString before = dump();
    for (const Case& c : cases) {
        const auto r = Receipts::postReceipt(*db, c.v, now);
        EXPECT_FALSE(r.posted) << c.name;
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal)) << c.name;
        EXPECT_EQ(dump(), before) << c.name;
    }
}

TEST_P(ReceiptPostingTest, ADocumentPaidElsewhereAfterTheListOpenedRefusesTheVoucher)
{
    ReceiptModel model;
    model.load(Receipts::openDocuments(*db, "00001"));
    model.setReceipt(m("100"));
    // The model now holds 60 for A and 40 for B, computed from debts that are about to become
    // outdated.
    model.selectAll(true);
    // Meanwhile another voucher pays 50 on B, which then owes less than its share of 40.
    ASSERT_TRUE(posted(Receipts::postReceipt(*db, voucher("50", nullptr, {{"CKB", m("50"), {}}}), now)));
    // Taken after the other voucher, whose 50 must survive the refusal of this one.
    const QString before = dump();
    const auto r = Receipts::postReceipt(*db, voucher("100", nullptr, model.allocations()), now);
    EXPECT_EQ(r.refusal, "单据[CKB]的欠款金额已经变化，请重新选择欠款单据！");
    EXPECT_EQ(dump(), before);
    // Opened again, the list pays what is left.
    model.load(Receipts::openDocuments(*db, "00001"));
    // The amount of 100 outlives the reload and is not set again. A takes 60 and B the 30 it still
    // owes, and the last 10 is posted without a document.
    model.selectAll(true);
    const auto again = Receipts::postReceipt(*db, voucher("100", nullptr, model.allocations()), now);
    ASSERT_TRUE(posted(again));
    EXPECT_NE(again.number, r.number);
    EXPECT_TRUE(Receipts::openDocuments(*db, "00001").empty());
    EXPECT_EQ(cMoney(), m("-10"));  // 140 - 50 - 100: 10 stays as an advance
    expectBalanced();
}

TEST_P(ReceiptPostingTest, EachStatementFailedInTurnLeavesTheDatabaseAsItWas)
{
    // Carries two documents, shares of both kinds and an unallocated 10 of the receipt, so the
    // failures also hit the statements that write those parts.
    const auto v = voucher("100", "10", {{"CKA", m("60"), {}}, {"CKB", m("30"), m("10")}});
    const QString before = dump();
    int failed = 0;
    // Each round fails one statement later than the last. The loop ends once n lies beyond the
    // last statement of the posting and the voucher goes through.
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = Receipts::postReceipt(*db, v, now);
        // Switched off before the dump, so that the check's own queries do not fail.
        db->failAtStatement(0);
        if (r.posted) break;
        ++failed;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << "statement " << n;
        // Stops the loop if the posting never succeeds.
        ASSERT_LT(n, 100);
    }
    // Shows that the failures did fire. If none did, the first round would post and the rest of
    // the test would have checked nothing.
    EXPECT_GE(failed, 10);
    expectBalanced();
}

TEST_P(ReceiptPostingTest, StatementPageZeroAgreesWithTheBalances)
{
    // An advance for 00003 and a receipt for 00001.
    ASSERT_TRUE(posted(Receipts::postReceipt(*db, voucher("50", nullptr, {{"CKA", m("50"), {}}}), now)));
    auto adv = voucher("70", nullptr, {});
    adv.customerId = "00003";
    ASSERT_TRUE(posted(Receipts::postReceipt(*db, adv, now)));

    Statement::Filter f;
    f.allTime = true;
    const ResultSet rs = Statement::customerBalances(*db, f);
    ASSERT_EQ(rs.rowCount(), 3);
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString id = rs.at(r, "C_id").toString();
        EXPECT_EQ(rs.at(r, "je").toMoney(), cMoney(id.toUtf8().constData())) << id.toStdString();
        // The balance is the open debt less the advance not yet used up. For 00003 that is 0 - (70
        // - 0) = -70.
        EXPECT_EQ(rs.at(r, "je").toMoney(), rs.at(r, "qk").toMoney() - (rs.at(r, "t_yf").toMoney() - rs.at(r, "yfk").toMoney()));
    }
    EXPECT_EQ(rs.at(2, "qk").toMoney(), Money());
    EXPECT_EQ(rs.at(2, "t_yf").toMoney(), m("70"));
    EXPECT_EQ(rs.at(2, "je").toMoney(), m("-70"));
    EXPECT_EQ(Statement::customerBalances(*db, f, true).rowCount(), 2);  // the advance is not owing

    // The period: only May 1 to 2.
    f.allTime = false;
    f.from = QDate(2024, 5, 1);
    f.to = QDate(2024, 5, 2);
    const ResultSet period = Statement::customerBalances(*db, f);
    ASSERT_EQ(period.rowCount(), 1);
    // 100 + 80 + 50. The return of -20 is dated May 3 and falls outside the period.
    EXPECT_EQ(period.at(0, "YS").toMoney(), m("230"));  // CKA, CKB, WXR (with A's receipt share in SS)
    EXPECT_EQ(Statement::customerHeaders(*db, "00001", f).rowCount(), 3);
    EXPECT_EQ(Statement::detailCaption("客户1", f), "客户1  查询时间：2024-05-01至2024-05-02");
    f.allTime = true;
    EXPECT_EQ(Statement::detailCaption("客户1", f), "客户1  查询时间：所有时间");
    // The three of the period, the return and the receipt posted above.
    EXPECT_EQ(Statement::customerHeaders(*db, "00001", f).rowCount(), 5);

    // Page 1: owing documents of any date, receipts never among them.
    Statement::Filter all;
    const ResultSet owing = Statement::documents(*db, all, true);
    QStringList ids;
    for (int r = 0; r < owing.rowCount(); ++r) ids << owing.at(r, "id").toString();
    ids.sort();
    // A still owes 10 after its receipt of 50. No customer is set in the filter, so CKD of 00002
    // is listed too.
    EXPECT_EQ(ids, QStringList({"CKA", "CKB", "CKD"}));
    all.from = QDate(2024, 5, 6);
    all.to = QDate(2024, 5, 6);
    const ResultSet receipts = Statement::documents(*db, all, false, 3);
    ASSERT_EQ(receipts.rowCount(), 2);
    EXPECT_LT(receipts.at(0, "qk").toMoney(), Money());  // the plain open amount of a receipt
    all.customerName = "客户3";
    EXPECT_EQ(Statement::periodHeaders(*db, all).rowCount(), 1);
    EXPECT_EQ(Statement::goodsLines(*db, "SK1", 3).rowCount(), 0);

    // The payment history of A: the voucher's record.
    const ResultSet hist = Statement::paymentRecords(*db, "CKA");
    // The 40 that A had received at the start was written straight into the header by the fixture,
    // so it has no payment record.
    ASSERT_EQ(hist.rowCount(), 1);
    EXPECT_EQ(hist.at(0, "Fk_je").toMoney(), m("50"));
    // 100 - 40 - 50 = 10.
    EXPECT_EQ(Statement::header(*db, "CKA").at(0, "qk").toMoney(), m("10"));
}

// Runs the ReceiptPostingTest cases on each of the configured engines. The ReceiptModelTest cases
// need no database and run once.
INSTANTIATE_TEST_SUITE_P(Engines, ReceiptPostingTest, QUTOVU_ENGINES);

}  // namespace
