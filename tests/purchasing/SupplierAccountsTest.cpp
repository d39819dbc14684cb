// Supplier accounts, payments and price protection over the procedure
// fixture's small shop, on both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "db/StockBatches.h"
#include "purchasing/PriceProtection.h"
#include "purchasing/SupplierAccounts.h"
#include "purchasing/SupplierPayment.h"

using namespace SupplierPayment;

namespace {

// Checks what supplier payments, account reports and price reductions on stock already bought
// write to the database and read back, once for each engine in QUTOVU_ENGINES. A payment test
// posts receipts, builds an allocation from the receipts then open, ticks some of them, and hands
// allocation and form input to postPayment. It then compares stored rows, the supplier's balance
// and the report figures. Receipts have to be posted before the allocation is built, because the
// allocation is filled from the open receipts at that moment. The price protection tests reuse the
// same helpers on top of a purchase of two serials.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// Passed to each save as the current time, so document numbers are predictable: a payment saved at
// this moment becomes FK20240306093000. It falls one day after the receipts the fixture posts,
// which the period and ordering checks rely on.
const QDateTime kNow(QDate(2024, 3, 6), QTime(9, 30, 0));

// The helpers work on supplier 00001, so a test that needs another supplier has to change rows or
// pass another id itself.
class SupplierMoneyTest : public ProcOnEngines {
protected:
    // A receipt from 供货商1 of goods P000001 worth `amount`, `paid` paid with it.
    void receipt(const QString& id, const char* amount, const char* paid = "0")
    {
        auto d = doc(id);
        d.partnerId = QStringLiteral("00001");
        d.partnerName = QStringLiteral("供货商1");
        d.lines = {line("P000001", "1", amount)};
        d.paid = m(paid);
        ShopHistory::postPurchase(*db, d);
    }
    // Reads the stored running balance, not a sum over documents. Payments lower it, so a positive
    // figure is money owed to the supplier.
    Money balance() { return db->scalar("select Provide_Money from ProvideBasic where Provide_id = '00001'").toMoney(); }
    // Fills in what the checks in postPayment demand, so a test can clear one field and get the
    // refusal for just that field. The amounts travel as text here and as Money in the allocation;
    // give both helpers the same figures.
    PaymentInput input(const char* amount, const char* discount)
    {
        PaymentInput in;
        in.providerId = QStringLiteral("00001");
        in.settlement = QStringLiteral("现金");
        in.handler = QStringLiteral("张三");
        in.date = kNow.date();
        in.amountText = QString::fromLatin1(amount);
        in.discountText = QString::fromLatin1(discount);
        in.useName = QStringLiteral("admin");
        return in;
    }
    // Takes the receipts as they stand at the call. Two allocations built before either is saved
    // therefore both see the full open amount.
    PaymentAllocation allocation(const char* amount, const char* discount)
    {
        PaymentAllocation a(openReceipts(*db, QStringLiteral("00001")));
        a.setPayment(m(amount));
        a.setDiscount(m(discount));
        return a;
    }
    // A period wide enough for the 2024 documents here, with no supplier or handler chosen.
    SupplierAccounts::Filter all() const
    {
        SupplierAccounts::Filter f;
        f.from = QDate(2000, 1, 1);
        f.to = QDate(2030, 1, 1);
        return f;
    }
};

TEST_P(SupplierMoneyTest, ReceiptPaidInPartAndAnUnspreadPaymentGiveTheSummaryFigures)
{
    receipt("RK1", "100", "30");
    // Nothing is ticked, so the 20 stays on the payment's own document instead of reducing RK1.
    auto a = allocation("20", "0");
    ASSERT_TRUE(postPayment(*db, input("20", "0"), a, kNow).posted);
    const ResultSet s = SupplierAccounts::summary(*db, all());
    ASSERT_EQ(s.rowCount(), 1);
    // Bought for 100; paid 30 + 20 = 50; still open on the receipt 100 - 30 = 70; unspread payment
    // 20; net debt 70 - 20 = 50. The 20 must count once in SF and once in t_yf without also
    // lowering qk.
    EXPECT_EQ(s.at(0, "YF").toMoney(), m("100"));
    EXPECT_EQ(s.at(0, "SF").toMoney(), m("50"));
    EXPECT_EQ(s.at(0, "qk").toMoney(), m("70"));
    EXPECT_EQ(s.at(0, "t_yf").toMoney(), m("20"));
    EXPECT_EQ(s.at(0, "je").toMoney(), m("50"));
    EXPECT_EQ(SupplierAccounts::totals(*db, "00001").owed(), m("50"));
    // The payment's own GhsFk row points at itself; the ledger shows it as 我方预付.
    const ResultSet l = SupplierAccounts::ledger(*db, all());
    ASSERT_EQ(l.rowCount(), 2);
    // Row 0 is the payment of 6 March, ahead of the receipt of 5 March.
    EXPECT_EQ(l.at(0, "dj_zt").toInt(), 3);
    EXPECT_EQ(l.at(0, "yf").toMoney(), m("20"));
    EXPECT_TRUE(SupplierAccounts::documentGoods(*db, l.at(0, "id").toString()).isEmpty());
    EXPECT_EQ(SupplierAccounts::documentGoods(*db, "RK1").rowCount(), 1);
    // The payment-kind ledger shows the signed remainder.
    EXPECT_EQ(SupplierAccounts::ledger(*db, all(), 3).at(0, "qk").toMoney(), m("-20"));
}

TEST_P(SupplierMoneyTest, SummaryFiltersPeriodHandlerAndWholeSupplierName)
{
    receipt("RK1", "100");
    auto f = all();
    // One day before the receipt, so the period alone must exclude it.
    f.from = f.to = QDate(2024, 3, 4);
    EXPECT_TRUE(SupplierAccounts::summary(*db, f).isEmpty());
    // The dates still say 4 March, so finding the row proves that allTime overrides them.
    f.allTime = true;
    EXPECT_EQ(SupplierAccounts::summary(*db, f).rowCount(), 1);
    // A mere prefix of 供货商1; the filter compares the whole name and must find nothing.
    f.supplier = QStringLiteral("供货商");
    EXPECT_TRUE(SupplierAccounts::summary(*db, f).isEmpty());
    f = all();
    f.from = f.to = QDate(2024, 3, 5);  // the last day of a period counts whole
    // This entry, meaning all employees, must not restrict the result to a handler of that name.
    f.handler = QStringLiteral("所有员工");
    EXPECT_EQ(SupplierAccounts::summary(*db, f).rowCount(), 1);
    const ResultSet lines = SupplierAccounts::reconciliation(*db, f);
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.at(0, "P_Name").toString(),
              db->scalar("select P_Name from PartBasic where P_ID = :v0", {lines.at(0, "P_ID")}).toString());
}

// Documents of one supplier whose name is spelt in other letter case are one
// row, suppliers come in id order, and a document without a name stays out.
TEST_P(SupplierMoneyTest, SummaryGroupsSupplierTextsWithoutCaseInIdOrder)
{
    // The element type is deduced from the first entry, which is why that one spells out std::pair
    // and the others can be bare braces.
    for (const auto& [id, amount] : {std::pair("RK1", "100"), {"RK2", "50"}, {"RK3", "7"}, {"RK4", "9"}}) receipt(id, amount);
    // The helper writes one fixed name and id, so the variants are set directly in the stored
    // documents.
    db->execute("update PJ_RK set Provide_Name = 'ab' where id = 'RK1'");
    db->execute("update PJ_RK set Provide_Name = 'AB' where id = 'RK2'");
    db->execute("update PJ_RK set Provide_id = '00000', Provide_Name = 'z' where id = 'RK3'");
    db->execute("update PJ_RK set Provide_Name = '' where id = 'RK4'");
    const ResultSet s = SupplierAccounts::summary(*db, all());
    // Id 00000 holds RK3 with 7, and id 00001 holds RK1 and RK2 with 100 + 50 = 150. The 9 of the
    // nameless RK4 must appear in neither.
    ASSERT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.at(0, "Provide_id").toString(), "00000");
    EXPECT_EQ(s.at(0, "YF").toMoney(), m("7"));
    // Lowered before comparing, since either spelling may stand for the group.
    EXPECT_EQ(s.at(1, "Provide_Name").toString().toLower(), "ab");
    EXPECT_EQ(s.at(1, "YF").toMoney(), m("150"));
    EXPECT_EQ(s.at(1, "qk").toMoney(), m("150"));
    EXPECT_TRUE(s.columns()[2].isMoney());
}

TEST_P(SupplierMoneyTest, ReconciliationListsPurchasesAndReturnsTogetherNewestFirst)
{
    // Purchases and returns interleaved in time, a tie on the second broken
    // by the later row, and a sale that stays out.
    const char* const rows[][3] = {{"A1", "2", "2024-03-05 10:00:00"}, {"A2", "3", "2024-03-05 11:00:00"},
                                   {"A3", "2", "2024-03-05 11:00:00"}, {"A4", "3", "2024-03-05 09:00:00"},
                                   {"A5", "4", "2024-03-05 12:00:00"}, {"A6", "2", "2024-03-04 23:59:59"}};
    // Written straight into StockChange to control kind and time to the second. Kinds 2 and 3
    // belong in the list, kind 4 does not.
    for (const auto& r : rows)
        db->execute("insert into StockChange(id, Zt, Ztsm, P_ID, Date_Time, DW_Name, DW_ID, W_Name) values"
                    " (:v0, :v1, '', 'P000001', :v2, '供货商1', '00001', '仓库1')",
                    {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]).toInt(), QString::fromLatin1(r[2])});
    auto f = all();
    f.from = f.to = QDate(2024, 3, 5);
    const ResultSet lines = SupplierAccounts::reconciliation(*db, f);
    QStringList ids;
    for (int i = 0; i < lines.rowCount(); ++i) ids << lines.at(i, "id").toString();
    // A3 and A2 share 11:00:00 and A3 was inserted later, so it leads. A5 drops out by its kind,
    // and A6 by being one second before the period.
    EXPECT_EQ(ids, (QStringList{"A3", "A2", "A1", "A4"}));
    EXPECT_EQ(lines.columns().size(), 18u);
}

TEST_P(SupplierMoneyTest, PaymentAndDiscountSpreadOverTwoReceiptsInTickOrder)
{
    receipt("RKA", "100");
    receipt("RKB", "50");
    const Money before = balance();
    auto a = allocation("100", "30");
    // The discount is used first: RKA's 100 takes 30 discount and 70 payment. RKB's 50 then gets
    // the remaining 30 of payment, leaving 20 open.
    a.tick(0, true);
    a.tick(1, true);
    EXPECT_EQ(a.paymentPool(), Money());
    EXPECT_EQ(a.discountPool(), Money());
    EXPECT_EQ(a.tickedCount(), 2);
    // The sum of what was open on the ticked receipts, 100 + 50, not the 130 spread over them.
    EXPECT_EQ(a.tickedTotal(), m("150"));
    const PostResult r = postPayment(*db, input("100", "30"), a, kNow);
    ASSERT_TRUE(r.posted) << r.error.toStdString();
    EXPECT_EQ(r.number, QStringLiteral("FK20240306093000"));
    const ResultSet fk = db->select("select FkTo_ID, Fk_je, Yh_je from GhsFk where Fk_ID = :v0 order by FkTo_ID", {r.number});
    ASSERT_EQ(fk.rowCount(), 2);
    EXPECT_EQ(fk.at(0, 0).toString(), "RKA");
    EXPECT_EQ(fk.at(0, 1).toMoney(), m("70"));
    EXPECT_EQ(fk.at(0, 2).toMoney(), m("30"));
    EXPECT_EQ(fk.at(1, 1).toMoney(), m("30"));
    EXPECT_EQ(fk.at(1, 2).toMoney(), Money());
    const ResultSet d = db->select("select SF_je, YH_je, SF, YH, Sm, Date_Time from PJ_RK where id = :v0", {r.number});
    // SF_je and YH_je hold what stays on the payment's own document, zero here because everything
    // was spread. SF and YH keep the full sums entered.
    EXPECT_EQ(d.at(0, 0).toMoney(), Money());
    EXPECT_EQ(d.at(0, 1).toMoney(), Money());
    EXPECT_EQ(d.at(0, 2).toMoney(), m("100"));
    EXPECT_EQ(d.at(0, 3).toMoney(), m("30"));
    EXPECT_EQ(d.at(0, 4).toString(), QStringLiteral("付款:[现金]付款给[供货商1]100元.分配给：RKA;RKB;"));
    EXPECT_EQ(d.at(0, 5).toString(), QStringLiteral("2024-03-06 09:30:00"));
    // Discount settles debt just as payment does: 100 + 30.
    EXPECT_EQ(balance() - before, m("-130"));
    // After the save: B stays open with 20, the working columns follow the stored ones.
    const auto open = openReceipts(*db, "00001");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].id, "RKB");
    EXPECT_EQ(open[0].qk(), m("20"));
    const ResultSet w = db->select("select T_SF_je, T_YH_je, FK_ZT from PJ_RK where id = 'RKB'");
    EXPECT_EQ(w.at(0, 0).toMoney(), m("30"));
    EXPECT_EQ(w.at(0, 2).toInt(), 1);
    EXPECT_EQ(SupplierAccounts::paymentHistory(*db, "RKA").rowCount(), 1);
    EXPECT_EQ(db->scalar("select count(*) from UseLog where Content like '%采购付款%'").toInt(), 1);
}

TEST_P(SupplierMoneyTest, AllocationCases)
{
    receipt("RKA", "100");
    receipt("RKB", "50");
    // A discount larger than the first receipt covers it and carries on; the payment is not touched there.
    {
        // The discount of 120 covers RKA's 100 and leaves 20, so RKB takes 20 discount and then
        // the whole payment of 10.
        auto a = allocation("10", "120");
        a.tick(0, true);
        EXPECT_EQ(a.receipts()[0].discountShare(), m("100"));
        EXPECT_EQ(a.receipts()[0].paidShare(), Money());
        EXPECT_EQ(a.discountPool(), m("20"));
        EXPECT_EQ(a.paymentPool(), m("10"));
        a.tick(1, true);
        EXPECT_EQ(a.receipts()[1].discountShare(), m("20"));
        EXPECT_EQ(a.receipts()[1].paidShare(), m("10"));
        // Unticking gives back to both pools.
        a.tick(1, false);
        EXPECT_EQ(a.discountPool(), m("20"));
        EXPECT_EQ(a.paymentPool(), m("10"));
    }
    // Tick all, untick all restores the pools.
    {
        auto a = allocation("60", "5");
        a.tickAll(true);
        // Only 65 is available against 150 open, so nothing may be left over.
        EXPECT_EQ(a.paymentPool(), Money());
        a.tickAll(false);
        EXPECT_EQ(a.paymentPool(), m("60"));
        EXPECT_EQ(a.discountPool(), m("5"));
        EXPECT_EQ(a.tickedCount(), 0);
        EXPECT_EQ(a.tickedTotal(), Money());
    }
    // Ticked while both amounts are 0: counted; the payment entered later spreads in list order.
    {
        auto a = allocation("0", "0");
        // Ticked in reverse on purpose: the later 120 must still fill RKA with 100 first and give
        // RKB the other 20.
        a.tick(1, true);
        a.tick(0, true);
        EXPECT_EQ(a.tickedCount(), 2);
        a.setPayment(m("120"));
        EXPECT_EQ(a.receipts()[0].paidShare(), m("100"));
        EXPECT_EQ(a.receipts()[1].paidShare(), m("20"));
    }
    // A negative amount spreads like a positive one.
    {
        auto a = allocation("-10", "0");
        a.tick(0, true);
        EXPECT_EQ(a.receipts()[0].paidShare(), m("-10"));
    }
}

TEST_P(SupplierMoneyTest, NothingTickedLeavesThePaymentOnItsOwnDocument)
{
    receipt("RKA", "100");
    auto a = allocation("80", "0");
    const PostResult r = postPayment(*db, input("80", "0"), a, kNow);
    ASSERT_TRUE(r.posted);
    // With no receipt to point at, one GhsFk row still records the payment, linked to its own
    // number.
    const ResultSet fk = db->select("select FkTo_ID, Fk_je from GhsFk where Fk_ID = :v0", {r.number});
    ASSERT_EQ(fk.rowCount(), 1);
    EXPECT_EQ(fk.at(0, 0).toString(), r.number);
    EXPECT_EQ(fk.at(0, 1).toMoney(), m("80"));
    EXPECT_EQ(db->scalar("select SF_je from PJ_RK where id = :v0", {r.number}).toMoney(), m("80"));
    EXPECT_EQ(db->scalar("select SF_je from PJ_RK where id = 'RKA'").toMoney(), Money());
}

TEST_P(SupplierMoneyTest, APaymentSavedMeanwhileIsKept)
{
    receipt("RKA", "100");
    auto first = allocation("30", "0");
    // Built while RKA still showed 100 open, so it knows nothing of the first payment. Its save
    // must add to the stored 30, giving 80, and not write back a figure worked out from its own
    // older copy.
    auto second = allocation("50", "0");
    first.tick(0, true);
    second.tick(0, true);
    ASSERT_TRUE(postPayment(*db, input("30", "0"), first, kNow).posted);
    ASSERT_TRUE(postPayment(*db, input("50", "0"), second, kNow).posted);
    EXPECT_EQ(db->scalar("select SF_je from PJ_RK where id = 'RKA'").toMoney(), m("80"));
    // Both saves use the same kNow, so the second has to get a number of its own or the two
    // payments would merge.
    EXPECT_EQ(db->scalar("select count(distinct Fk_ID) from GhsFk where FkTo_ID = 'RKA'").toInt(), 2);
}

TEST_P(SupplierMoneyTest, ChecksAndFailuresWriteNothing)
{
    receipt("RKA", "100");
    const QString before = dump();
    auto a = allocation("10", "0");
    auto in = input("10", "0");
    in.providerId.clear();
    EXPECT_EQ(postPayment(*db, in, a, kNow).refusal, QStringLiteral("请选择供货商！"));
    in = input("10", "0");
    in.settlement.clear();
    EXPECT_EQ(postPayment(*db, in, a, kNow).refusal, QStringLiteral("请选择付款方式！"));
    in = input("10", "0");
    in.handler.clear();
    EXPECT_EQ(postPayment(*db, in, a, kNow).refusal, QStringLiteral("请选择经办人！"));
    auto zero = allocation("0", "0");
    EXPECT_EQ(postPayment(*db, input("0", "0"), zero, kNow).refusal, QStringLiteral("付款金额与优惠金额不能同时为零！"));
    EXPECT_EQ(dump(), before);
    // Cancelling after ticks writes nothing: the allocation lives only in the model.
    auto t = allocation("10", "0");
    t.tick(0, true);
    EXPECT_EQ(dump(), before);
    // A failure at any statement leaves everything as it was.
    for (int n = 1;; ++n) {
        // Makes the nth statement fail, moving one further each round. The loop ends when n passes
        // the last statement of the save and the payment posts.
        db->failAtStatement(n);
        const PostResult r = postPayment(*db, input("10", "0"), t, kNow);
        // Switched off before dump(), whose own queries must not hit the injected failure.
        db->failAtStatement(0);
        if (r.posted) break;
        ASSERT_FALSE(r.error.isEmpty());
        ASSERT_EQ(dump(), before) << "statement " << n;
        // Stops the loop if the save never succeeds.
        ASSERT_LT(n, 100);
    }
}

// Price protection on serials S1, S2 of P000000 bought from 供货商1 at 1000.
class PriceProtectionTest : public SupplierMoneyTest {
protected:
    void SetUp() override
    {
        SupplierMoneyTest::SetUp();
        // Two lines of quantity 1, so each serial has its own cost to lower.
        purchase("RK1", {line("P000000", "1", "1000", "S1"), line("P000000", "1", "1000", "S2")});
    }
    // Both serials must be eligible when this is called, so build the record before selling one.
    // The old price is whatever is current at the call; at 1000 and a new price of 900 the amount
    // due is 2 x 100 = 200.
    PriceProtection::Record record(bool cash, const char* paid)
    {
        PriceProtection::Record r;
        r.providerId = QStringLiteral("00001");
        r.staff = QStringLiteral("张三");
        r.cash = cash;
        r.settlement = cash ? QStringLiteral("现金") : QString();
        r.paid = m(paid);
        r.useName = QStringLiteral("admin");
        for (const char* s : {"S1", "S2"}) {
            auto l = PriceProtection::eligibleSerial(*db, "00001", QString::fromLatin1(s));
            EXPECT_TRUE(l.has_value());
            l->dj1 = m("900");
            r.lines.push_back(*l);
        }
        return r;
    }
};

TEST_P(PriceProtectionTest, CashLeavesTheBalanceAndPrepaymentLowersItByThePaidAmount)
{
    const Money start = balance();
    auto cash = record(true, "200");
    // Paid 200 equals the 200 due, so there is nothing to confirm.
    ASSERT_TRUE(PriceProtection::check(cash).questions.isEmpty());
    const auto r = PriceProtection::save(*db, cash, kNow);
    ASSERT_TRUE(r.posted) << r.error.toStdString();
    EXPECT_EQ(balance(), start);
    EXPECT_EQ(SupplierAccounts::totals(*db, "00001").owed(), start);
    // The serials' batches now cost 900 and S1 is no longer eligible at 1000.
    EXPECT_EQ(StockBatches::serialInStock(*db, "S1", "P000000", QStringLiteral("仓库1"))->dj, m("900"));
    EXPECT_EQ(db->scalar("select count(*) from ghsjb where djid = '20240306093000'").toInt(), 2);
    EXPECT_EQ(db->scalar("select Date_Time from PJ_RK where id = :v0", {r.number}).toString(), QStringLiteral("2024-03-06 09:30:00"));

    // Prepayment with a discount: paid 150 of 200 (after a second drop to 800).
    auto pre = record(false, "150");
    // After the first save the current price is 900, so 800 again gives 2 x 100 = 200 due.
    for (auto& l : pre.lines) l.dj1 = m("800");
    // Paying 150 of 200 only raises a question; the save below still goes through.
    EXPECT_FALSE(PriceProtection::check(pre).questions.isEmpty());
    const auto r2 = PriceProtection::save(*db, pre, kNow);
    ASSERT_TRUE(r2.posted) << r2.error.toStdString();
    EXPECT_EQ(balance(), start - m("150"));
    EXPECT_EQ(SupplierAccounts::totals(*db, "00001").owed(), start - m("150"));
    const ResultSet d = db->select("select YF_je, SF_je, YH_je from PJ_RK where id = :v0", {r2.number});
    // The amounts are negative because the supplier gives money back: -200 due less the -50 waived
    // makes the -150 seen in the balance.
    EXPECT_EQ(d.at(0, 0).toMoney(), m("-200"));
    EXPECT_EQ(d.at(0, 1).toMoney(), Money());
    EXPECT_EQ(d.at(0, 2).toMoney(), m("-50"));
    EXPECT_EQ(PriceProtection::records(*db, kNow.date(), kNow.date(), QString(), QStringLiteral("S1")).rowCount(), 2);
    // The first record already took the number ending in 00, so the second, saved at the same
    // kNow, ends in 01.
    EXPECT_EQ(PriceProtection::recordLines(*db, "20240306093001").rowCount(), 2);
}

TEST_P(PriceProtectionTest, ALaterSaleCostsTheSerialAtTheAdjustedPrice)
{
    ASSERT_TRUE(PriceProtection::save(*db, record(true, "200"), kNow).posted);
    // Read after the price change and before the sale, so the later comparison shows whether the
    // sale itself moves the average cost.
    const Money avg = db->scalar("select Part_CB from Stock where P_ID = 'P000000' and W_Name = '仓库1'").toMoney();
    sale("CK1", {line("P000000", "1", "1500", "S1")}, m("1500"));
    EXPECT_EQ(db->scalar("select Cb from StockChange where id = 'CK1'").toMoney(), m("900"));
    EXPECT_EQ(db->scalar("select Part_CB from Stock where P_ID = 'P000000' and W_Name = '仓库1'").toMoney(), avg);
    // A sold serial is no longer eligible, nor one of another supplier.
    EXPECT_FALSE(PriceProtection::eligibleSerial(*db, "00001", "S1").has_value());
    // S2 is still in stock, so only the supplier can rule it out.
    EXPECT_FALSE(PriceProtection::eligibleSerial(*db, "00002", "S2").has_value());
}

TEST_P(PriceProtectionTest, RefusalsAndFailuresChangeNothing)
{
    // More than the 200 due, which is refused outright, unlike paying less.
    auto r = record(true, "300");
    EXPECT_EQ(PriceProtection::save(*db, r, kNow).refusal, QStringLiteral("实付金额不能大于应付金额！"));
    r = record(true, "200");
    r.settlement.clear();
    EXPECT_EQ(PriceProtection::check(r).refusal, QStringLiteral("请选择付款方式！"));
    r = record(false, "200");
    // S2 sold after it was chosen: the whole save is refused.
    sale("CK1", {line("P000000", "1", "1500", "S2")}, m("1500"));
    // Taken after the sale, which changes the data itself; only the refused save is under test.
    const QString afterSale = dump();
    const auto refused = PriceProtection::save(*db, r, kNow);
    EXPECT_FALSE(refused.posted);
    EXPECT_TRUE(refused.refusal.contains(QStringLiteral("S2")));
    EXPECT_EQ(dump(), afterSale);
    // Drops S2, the last line added, leaving S1 with 100 due. The paid amount has to shrink with
    // it, or the save would be refused as overpaid.
    r.lines.pop_back();
    r.paid = m("100");
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto s = PriceProtection::save(*db, r, kNow);
        db->failAtStatement(0);
        if (s.posted) break;
        ASSERT_EQ(dump(), afterSale) << "statement " << n;
        ASSERT_LT(n, 100);
    }
}

TEST_P(PriceProtectionTest, ChooserMergesBySerial)
{
    std::vector<PriceProtection::Line> lines;
    auto serials = PriceProtection::eligibleSerials(*db, "00001", "P000000");
    ASSERT_EQ(serials.size(), 2u);
    serials[0].dj1 = m("950");
    PriceProtection::merge(lines, serials[0]);
    // The same serial chosen again must replace the earlier line, price and remark included: 1000
    // - 940 = 60, in one line.
    serials[0].dj1 = m("940");
    serials[0].remark = QStringLiteral("二次");
    PriceProtection::merge(lines, serials[0]);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].difference(), m("60"));
    EXPECT_EQ(lines[0].remark, QStringLiteral("二次"));
    // Both serials belong to one article, hence one row.
    EXPECT_EQ(PriceProtection::deliveredGoods(*db, "00001", QString()).rowCount(), 1);
    // The percent sign is matched as plain text; treated as a wildcard it would find the article.
    EXPECT_EQ(PriceProtection::deliveredGoods(*db, "00001", QStringLiteral("%")).rowCount(), 0);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SupplierMoneyTest, QUTOVU_ENGINES);
// Each fixture class needs its own instantiation. Deriving from SupplierMoneyTest shares its
// helpers but does not run its tests again here.
INSTANTIATE_TEST_SUITE_P(Engines, PriceProtectionTest, QUTOVU_ENGINES);
