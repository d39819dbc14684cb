// Reverse posting and deletion of purchase receipts and returns on both
// engines, over a shop that buys handsets (S, with serials), pieces (A),
// first-in-first-out goods (F) and boxes of 12 (B) from supplier 00001.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"
#include "TotalsCheck.h"

#include "db/AccountBalance.h"
#include "db/ProcedureObjects.h"
#include "db/StockBatches.h"
#include "db/StockSummary.h"
#include "goods/OpenSheet.h"
#include "purchasing/PriceProtection.h"
#include "purchasing/PurchaseCorrections.h"
#include "purchasing/PurchasePosting.h"
#include "purchasing/SupplierAccounts.h"
#include "purchasing/SupplierPayment.h"
#include "sales/SaleCorrections.h"
#include "session/Session.h"

#include <array>

using PurchaseCorrections::Correction;

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// A test queues its lines with add, builds the head with sheet, which totals those lines, and
// posts it with receive or giveBack. Corrections then run at the fixed time in now, and books
// gives a text to compare before and after. Changing the order breaks the amounts, because sheet
// reads T_Table at the moment it is called.
class PurchaseCorrectionsTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        // Groups 1 to 7 each get sixty '1' characters, so the corrections and the open dialog run
        // with these rights filled in.
        for (size_t g = 1; g < 8; ++g) session().Popedom[g] = QString(60, QLatin1Char('1'));
        goods("A", "加权平均法", "个");
        goods("F", "先进先出法", "个");
        goods("S", "加权平均法", "台");
        // B is counted in 个 and can be bought by the 箱, with 12 pieces to the box.
        goods("B", "加权平均法", "个", "箱", Money(12));
        // Starting from a zero balance lets the tests write expected balances as plain sums of
        // their own postings.
        db->execute("update ProvideBasic set Provide_Money = :v0", {Money()});
    }
    void TearDown() override
    {
        // The rights are the process's: no other test inherits them.
        for (size_t g = 1; g < 8; ++g) session().Popedom[g].clear();
        ProcOnEngines::TearDown();
    }

    // The id doubles as the name. Retail price is 2000, while the minimum and the last purchase
    // price both start at zero, since :v6 is bound once and used for both.
    void goods(const char* id, const char* costing, const char* unit, const char* aux = "", Money connec = Money(1))
    {
        db->execute("insert into PartBasic(P_ID,P_Name,P_Unit,P_A_Unit,Unit_Connec,P_Costing,P_RetailPrice,P_MinimumPrice,Kc_SP,tc,"
                    "P_StopUse,Lately_PurchasePrice) values(:v0,:v0,:v1,:v2,:v3,:v4,:v5,:v6,0,0,0,:v6)",
                    {id, unit, aux, connec, costing, Money(2000), Money()});
    }
    // Quantity and price are both in the unit given. With none given the goods' own P_Unit is
    // looked up, so a line of boxes has to name 箱: "2" at "36" then means two boxes at 36 each, 72
    // in all.
    void add(const QString& id, const char* goods, const char* sl, const char* dj, const char* serial = "", const char* unit = nullptr)
    {
        const QString u = unit ? QString::fromUtf8(unit) : db->scalar("select P_Unit from PartBasic where P_ID = :v0", {goods}).toString();
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {id, goods, m(sl), m(dj), "admin", QString(), u, QString(), QString(), Money(1), QString::fromUtf8(serial), QString(),
                 QString(), 0});
    }
    // The sheet of the lines in T_Table, nothing paid.
    Purchasing::PurchaseSheet sheet(const QString& id, const char* time = "10:00:00")
    {
        Purchasing::PurchaseSheet s;
        s.id = id;
        s.date = QDate(2024, 5, 6);
        s.time = QString::fromLatin1(time);
        s.supplierId = "00001";
        s.supplierName = "供货商1";
        s.warehouse = "仓库1";
        s.handler = "张三";
        s.settlement = "现金";
        s.operatorName = "admin";
        // The total is summed from the lines already in T_Table, so every add for this id has to
        // come first. A test that pays, discounts or deducts sets those fields on the returned
        // sheet before posting.
        s.payable = s.owed = db->scalar("select mvalue(sum(mmul(DJ,SL))) from T_Table where id = :v0", {id}).toMoney();
        return s;
    }
    // A failed ASSERT ends only this helper, not the test that called it, so the message carries
    // the document number along with the error and the refusal.
    void receive(const Purchasing::PurchaseSheet& s)
    {
        const auto r = Purchasing::postReceipt(*db, s, {}, {});
        ASSERT_TRUE(r.posted) << s.id.toStdString() << r.error.toStdString() << r.refusal.toStdString();
    }
    void giveBack(const Purchasing::PurchaseSheet& s)
    {
        const auto r = Purchasing::postReturn(*db, s, {}, {});
        ASSERT_TRUE(r.posted) << s.id.toStdString() << r.error.toStdString() << r.refusal.toStdString();
    }
    // A payment of `amount` and `discount` spread over the listed receipts
    // (none: all of it paid ahead). Gives its number.
    QString pay(const char* amount, const QStringList& receipts, const QTime& at, const char* discount = "0")
    {
        SupplierPayment::PaymentAllocation a(SupplierPayment::openReceipts(*db, "00001"));
        a.setPayment(m(amount));
        a.setDiscount(m(discount));
        // Receipts not named stay unticked. A name that is not among the supplier's open receipts
        // is passed over without any failure.
        for (size_t i = 0; i < a.receipts().size(); ++i)
            if (receipts.contains(a.receipts()[i].id)) a.tick(int(i), true);
        SupplierPayment::PaymentInput in;
        in.providerId = "00001";
        in.settlement = "现金";
        in.handler = "张三";
        in.date = QDate(2024, 5, 6);
        // The amount goes in twice, parsed into the allocation above and as text here; both come
        // from the same argument, so they agree.
        in.amountText = QString::fromLatin1(amount);
        in.discountText = QString::fromLatin1(discount);
        in.useName = "admin";
        const auto r = SupplierPayment::postPayment(*db, in, a, QDateTime(QDate(2024, 5, 6), at));
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
        // form.
        EXPECT_TRUE(r.posted) << r.error.toStdString();
        return r.number;
    }

    // The time is fixed, so the record number and the time stamps of a reversal can be checked
    // literally.
    PurchaseCorrections::CorrectionResult reverse(const QString& id) { return PurchaseCorrections::reversePosting(*db, id, "admin", now); }

    // The held tab of the open dialog offers the record; it is opened into
    // the sheet as the sheet does it.
    bool reopen(const QString& record, const QString& sheetId, int kind)
    {
        // The kind is 2 for a held receipt and 3 for a held return, the same values as
        // TempSheet.Zt. A record the tab does not list gives false with nothing opened, which is
        // how the tests show that a record is used up or closed.
        const ResultSet list = OpenSheet::search(*db, OpenSheet::Tab::Held, kind, {});
        for (int r = 0; r < list.rowCount(); ++r) {
            if (list.at(r, "id").toString() != record) continue;
            EXPECT_EQ(OpenSheet::choose(*db, OpenSheet::Tab::Held, kind, list, r, "admin"), "");
            Purchasing::openHeld(*db, sheetId, record, "admin");
            return true;
        }
        return false;
    }

    // Positive is what the shop owes supplier 00001; negative is money paid ahead or owed back by
    // the supplier.
    Money balance() { return db->scalar("select Provide_Money from ProvideBasic where Provide_id = '00001'").toMoney(); }
    // Looks in 仓库1 only, so a serial moved to another warehouse counts as absent.
    bool inStock(const char* serial) { return StockBatches::serialInStock(*db, serial, "S", "仓库1").has_value(); }

    // What the postings leave, without document numbers (a document posted
    // again gets a new one): stock on hand, every movement's batch, the
    // balance, the documents' amounts and the payment rows.
    QString books()
    {
        QString out;
        // Each query's rows end with a blank line, so a row missing from one table cannot be made
        // up for by a row of the next.
        const auto add = [&](const ResultSet& rs) {
            for (int r = 0; r < rs.rowCount(); ++r) {
                for (int c = 0; c < rs.columnCount(); ++c) out += rs.at(r, c).toString() + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
            out += QLatin1Char('\n');
        };
        // Rows at zero are left out: goods received and then reversed may leave a stock row of 0,
        // which must compare equal to having had no row.
        add(db->select("select P_ID, W_Name, Part_SL from Stock where Part_SL <> 0 order by P_ID, W_Name"));
        // Auto_ID sets the order without being printed, because movements posted again get new
        // ones.
        add(db->select("select Zt, P_ID, W_Name, coalesce(ch,''), Sl, T_SL from StockChange order by Auto_ID"));
        add(db->select("select Provide_id, Provide_Money from ProvideBasic order by Provide_id"));
        add(db->select("select dj_zt, YF_je, SF_je, YH_je, YFK_JE from PJ_RK order by Date_Time, id"));
        // A payment row that points to its own document is money paid ahead. The flag keeps that
        // difference visible without printing either number.
        add(db->select("select Fk_je, Yh_je, case when Fk_ID = FkTo_ID then 1 else 0 end from GhsFk order by Date_Time, Fk_ID, FkTo_ID"));
        return out;
    }

    // The running totals the procedures keep equal their full sums.
    void expectTotalsMatch(const char* when)
    {
        expectTotalsMatchSums(*db, {TStockBD{"2024-05-01", "2024-05-01", "", ""}}, QDate(2024, 5, 10), when);
    }

    // One day after the sheets' date of 2024-05-06, so a held record shows whether it took the
    // document's time or the correction's.
    const QDateTime now{QDate(2024, 5, 7), QTime(9, 30, 0)};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseCorrectionsTest, QUTOVU_ENGINES);

// Goes the full circle: post, reverse, reopen, post again. The books must equal the state before
// the receipt after the reversal, and the state after the first posting at the end.
TEST_P(PurchaseCorrectionsTest, AReversedReceiptBecomesAnOpenHeldSheetThatPostsAgain)
{
    // Five A are in stock beforehand at another cost, 5 against the receipt's 7, so the reversal
    // has to come back to 5 pieces and not simply to none.
    db->run("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库1", "A", Money(5), Money(5)});
    const QString before = books();
    add("RK1", "A", "10", "7");
    add("RK1", "S", "1", "900", "SN1");
    add("RK1", "B", "2", "36", "", "箱");
    auto s = sheet("RK1");
    // 10 × 7 + 1 × 900 + 2 × 36 = 70 + 900 + 72 = 1042.
    ASSERT_EQ(s.payable, Money(1042));
    s.paid = Money(500);
    s.discount = Money(2);
    receive(s);
    // 1042 less 500 paid and 2 discount leaves 540 owed.
    ASSERT_EQ(balance(), Money(540));
    const QString once = books();
    EXPECT_EQ(PurchaseCorrections::postedHead(*db, "RK1").partnerName, "供货商1");
    EXPECT_EQ(PurchaseCorrections::correctionRefusal(*db, "RK1", Correction::Reverse), "");

    const auto r = reverse("RK1");
    ASSERT_TRUE(r.done) << r.error.toStdString() << r.refusal.toStdString();
    // The record number is "T-" followed by the date and time in now, down to the second.
    EXPECT_EQ(r.recordId, "T-20240507093000");
    EXPECT_EQ(books(), before);
    EXPECT_EQ(stockOf("A"), Money(5));
    EXPECT_EQ(stockOf("B"), Money());
    EXPECT_FALSE(inStock("SN1"));
    EXPECT_EQ(db->scalar("select count(*) from GhsFk").toInt(), 0);
    // The receipt's movements are removed outright; no opposite movement is booked against them.
    EXPECT_EQ(db->scalar("select count(*) from StockChange where id = 'RK1'").toInt(), 0);
    expectTotalsMatch("reversed");

    // Sorted by P_ID the rows are A, B, S, which the indexes 0, 1 and 2 below rely on.
    const ResultSet t = db->select("select P_ID, sl, dj, CH, T_P_Unit, Zt, Savezt, dj_bz, Provide_id, Provide_Name, Temp_SL, u_name,"
                                   " Temp_DateTime, Date_Time, W_Name from TempSheet where id = :v0 order by P_ID",
                                   {r.recordId});
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.at(0, "P_ID").toString(), "A");
    // The held line keeps the unit of the sheet: 2 boxes at 36, not 24 pieces at 3.
    EXPECT_EQ(t.at(1, "sl").toMoney(), Money(2));
    EXPECT_EQ(t.at(1, "dj").toMoney(), Money(36));
    EXPECT_EQ(t.at(1, "T_P_Unit").toString(), "箱");
    EXPECT_EQ(t.at(2, "CH").toString(), "SN1");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.at(i, "Zt").toInt(), 2);
        // Savezt 0 marks a record that can still be opened; a deletion writes 1 instead.
        EXPECT_EQ(t.at(i, "Savezt").toInt(), 0);
        EXPECT_EQ(t.at(i, "dj_bz").toString(), "反结帐单据:RK1");
        EXPECT_EQ(t.at(i, "Provide_id").toString(), "00001");
        EXPECT_EQ(t.at(i, "Provide_Name").toString(), "供货商1");
        EXPECT_EQ(t.at(i, "Temp_SL").toMoney(), t.at(i, "sl").toMoney());
        EXPECT_EQ(t.at(i, "u_name").toString(), "admin");
        EXPECT_EQ(t.at(i, "Temp_DateTime").toString(), "2024-05-07 09:30:00");
        // The held sheet keeps the receipt's own date and time, while Temp_DateTime above is the
        // time of the reversal.
        EXPECT_EQ(t.at(i, "Date_Time").toString(), "2024-05-06 10:00:00");
        EXPECT_EQ(t.at(i, "W_Name").toString(), "仓库1");
    }
    // The logged total is the full value of the lines, before the 500 paid and the 2 discount.
    const QString log = "反结账：单号[RK1],单据总额1042元";
    EXPECT_EQ(r.useLog, log);
    EXPECT_EQ(db->scalar("select Content from UseLog order by rowid desc limit 1").toString(), log);
    // The same check passed before the reversal. Now RK1 is gone, so a second reversal meets the
    // answer for a document that does not exist.
    EXPECT_EQ(PurchaseCorrections::correctionRefusal(*db, "RK1", Correction::Reverse), "该单据不存在，可能已经被其他操作员处理！");

    // The held sheet reopens into a new receipt and posts again: the books
    // as after the first posting, the record used up.
    ASSERT_TRUE(reopen(r.recordId, "RK2", 2));
    EXPECT_EQ(db->scalar("select mvalue(sum(mmul(DJ,SL))) from T_Table where id = 'RK2'").toMoney(), Money(1042));
    s = sheet("RK2");
    s.paid = Money(500);
    s.discount = Money(2);
    // Ties the new posting to the held record. After it the Held tab no longer offers the record,
    // which the last line of this test checks.
    s.heldId = r.recordId;
    receive(s);
    EXPECT_EQ(books(), once);
    EXPECT_FALSE(reopen(r.recordId, "RK3", 2));
}

// Price protection lowers the price of one serial after the receipt. The held sheet must still
// carry the 900 of the receipt for both serials, or posting it again would give another total.
TEST_P(PurchaseCorrectionsTest, AReversedReceiptKeepsThePricePostedBeforePriceProtection)
{
    add("RK1", "S", "1", "900", "SN1");
    add("RK1", "S", "1", "900", "SN2");
    receive(sheet("RK1"));
    PriceProtection::Record p;
    p.providerId = "00001";
    p.staff = "张三";
    p.cash = true;
    p.settlement = "现金";
    p.paid = Money(100);
    p.useName = "admin";
    auto l = PriceProtection::eligibleSerial(*db, "00001", "SN1");
    ASSERT_TRUE(l.has_value());
    // SN1 goes from 900 to 800, and the drop of 100 is the cash amount set in p.paid above.
    l->dj1 = Money(800);
    p.lines.push_back(*l);
    ASSERT_TRUE(PriceProtection::save(*db, p, QDateTime(QDate(2024, 5, 6), QTime(15, 0))).posted);

    const auto r = reverse("RK1");
    ASSERT_TRUE(r.done) << r.error.toStdString() << r.refusal.toStdString();
    const ResultSet t = db->select("select CH, dj from TempSheet where id = :v0 order by CH", {r.recordId});
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.at(0, "dj").toMoney(), Money(900));
    EXPECT_EQ(t.at(1, "dj").toMoney(), Money(900));
}

// A return takes its serial out of the batch of an earlier receipt. Both ways of undoing it,
// reversal and deletion, must restore that batch and the supplier's balance.
TEST_P(PurchaseCorrectionsTest, AReversedReturnPutsItsSerialBackOnItsPurchaseBatch)
{
    add("RK1", "S", "1", "1000", "S1");
    add("RK1", "A", "5", "10");
    auto rk = sheet("RK1");
    // Paid in full, 1050, so the receipt leaves nothing owed and any change in the balance comes
    // from the return.
    rk.paid = rk.payable;
    receive(rk);
    const QString beforeReturn = books();
    const Money balanceBefore = balance();

    add("CT1", "S", "1", "1000", "S1");
    giveBack(sheet("CT1"));  // received 0: the supplier owes it
    ASSERT_EQ(balance(), balanceBefore - Money(1000));
    ASSERT_EQ(stockOf("S"), Money());

    const auto r = reverse("CT1");
    ASSERT_TRUE(r.done) << r.error.toStdString() << r.refusal.toStdString();
    EXPECT_EQ(stockOf("S"), Money(1));
    // The piece goes back to RK1's own movement row, whose T_SL is 1 again, and not to a new
    // batch.
    EXPECT_EQ(db->scalar("select T_SL from StockChange where id = 'RK1' and ch = 'S1'").toMoney(), Money(1));
    EXPECT_TRUE(inStock("S1"));
    EXPECT_EQ(balance(), balanceBefore);
    EXPECT_EQ(books(), beforeReturn);
    const ResultSet t = db->select("select sl, Zt, Savezt, CH from TempSheet where id = :v0", {r.recordId});
    ASSERT_EQ(t.rowCount(), 1);
    // A held return stores its quantity negative, -1 here, and so its logged total is -1000.
    // Opening it into a sheet turns the quantity positive again.
    EXPECT_EQ(t.at(0, "sl").toMoney(), Money(-1));
    EXPECT_EQ(t.at(0, "Zt").toInt(), 3);
    EXPECT_EQ(t.at(0, "Savezt").toInt(), 0);
    EXPECT_EQ(r.useLog, "反结账：单号[CT1],单据总额-1000元");
    expectTotalsMatch("return reversed");

    // Reopened, its quantity positive again, and posted again; that one is
    // deleted with a reason and leaves a closed record.
    ASSERT_TRUE(reopen(r.recordId, "CT2", 3));
    EXPECT_EQ(db->scalar("select SL from T_Table where id = 'CT2'").toMoney(), Money(1));
    auto ct = sheet("CT2", "11:00:00");
    ct.heldId = r.recordId;
    giveBack(ct);
    EXPECT_FALSE(inStock("S1"));
    EXPECT_FALSE(reopen(r.recordId, "CT3", 3));
    const auto d = PurchaseCorrections::deleteDocument(*db, "CT2", "退错了", "admin", now);
    ASSERT_TRUE(d.done) << d.error.toStdString() << d.refusal.toStdString();
    // Both corrections in this test run at the same now. The second record gets a number one
    // second later, 093001, although the first was used up by then.
    EXPECT_EQ(d.recordId, "T-20240507093001");
    EXPECT_EQ(db->scalar("select count(*) from TempSheet where id = :v0 and Zt = 3 and Savezt = 1 and dj_bz = '删除单据:CT2'", {d.recordId})
                  .toInt(),
              1);
    // Savezt 1 keeps the record of a deletion out of the Held tab, so it cannot be opened and
    // posted again.
    EXPECT_FALSE(reopen(d.recordId, "CT3", 3));
    EXPECT_EQ(d.useLog, "删除单据：单号[CT2],单据总额-1000元,删除原因：退错了");
    EXPECT_EQ(books(), beforeReturn);
}

// Follows two kinds of money through a reversal: a prepayment deducted on the receipt, and a later
// payment allocated to it. Neither may vanish with the receipt; both end up as money paid ahead.
TEST_P(PurchaseCorrectionsTest, ADeductedPrepaymentAndALaterPaymentGoBackToWhereTheyCameFrom)
{
    pay("100", {}, QTime(9, 0, 0));  // paid ahead
    const Money before = balance();
    ASSERT_EQ(before, Money(-100));
    ASSERT_EQ(SupplierAccounts::totals(*db, "00001").owed(), before);

    // 300 received, 30 of the prepayment deducted, then 50 paid onto it
    // with 10 granted.
    add("RK1", "A", "30", "10");
    auto s = sheet("RK1");
    s.deduction = Money(30);
    receive(s);
    // -100 + 300 = 200. The deduction of 30 does not move the balance, as that money was already
    // counted when it was paid ahead.
    ASSERT_EQ(balance(), Money(200));
    const QString later = pay("50", {"RK1"}, QTime(11, 0, 0), "10");
    // The later payment's 50 and its discount of 10 are booked on the receipt they settle, and the
    // payment's own document stays at zero until the reversal.
    ASSERT_EQ(db->scalar("select mvalue(SF_je + YH_je) from PJ_RK where id = 'RK1'").toMoney(), Money(60));
    ASSERT_EQ(db->scalar("select mvalue(SF_je + YH_je) from PJ_RK where id = :v0", {later}).toMoney(), Money());
    // 200 - 50 - 10 = 140.
    ASSERT_EQ(balance(), Money(140));

    const auto r = reverse("RK1");
    ASSERT_TRUE(r.done) << r.error.toStdString() << r.refusal.toStdString();
    // The payment stays made: now it is paid ahead, on its own document.
    EXPECT_EQ(balance(), before - Money(60));
    EXPECT_EQ(SupplierAccounts::totals(*db, "00001").owed(), before - Money(60));
    SupplierAccounts::Filter all;
    all.allTime = true;
    const ResultSet sum = SupplierAccounts::summary(*db, all);
    ASSERT_EQ(sum.rowCount(), 1);
    EXPECT_EQ(sum.at(0, "je").toMoney(), before - Money(60));
    // The prepayment of 100 is whole again, and the payment's 50 + 10 joins it, giving 160 paid
    // ahead.
    EXPECT_EQ(sum.at(0, "t_yf").toMoney(), Money(160));
    const ResultSet doc = db->select("select SF_je, YH_je from PJ_RK where id = :v0", {later});
    EXPECT_EQ(doc.at(0, "SF_je").toMoney(), Money(50));
    EXPECT_EQ(doc.at(0, "YH_je").toMoney(), Money(10));
    // Checked from both sides: no payment row may still point to the receipt, nor come from it as
    // its deduction did.
    EXPECT_EQ(db->scalar("select count(*) from GhsFk where FkTo_ID = 'RK1' or Fk_ID = 'RK1'").toInt(), 0);
    const ResultSet history = SupplierAccounts::paymentHistory(*db, later);
    ASSERT_EQ(history.rowCount(), 1);
    EXPECT_EQ(history.at(0, "Fk_je").toMoney(), Money(50));
    EXPECT_EQ(history.at(0, "Yh_je").toMoney(), Money(10));
    EXPECT_EQ(r.useLog, "反结账：单号[RK1],单据总额300元");
    expectTotalsMatch("paid receipt reversed");
    // No receipt is left to pay.
    EXPECT_EQ(SupplierPayment::openReceipts(*db, "00001").size(), 0u);
}

// Builds one document for each ground of refusal, then checks that a refused correction gives its
// exact message and leaves the database alone. At the end it undoes what stood in the way and
// shows that the corrections go through.
TEST_P(PurchaseCorrectionsTest, RefusalsChangeNothing)
{
    // Each line is goods, quantity, price and serial, with an empty serial for goods that have
    // none.
    const auto receipt = [&](const QString& id, std::vector<std::array<const char*, 4>> lines) {
        for (const auto& l : lines) add(id, l[0], l[1], l[2], l[3]);
        receive(sheet(id));
    };
    receipt("RK1", {{{"S", "1", "900", "SN1"}}, {{"A", "10", "5", ""}}});
    sale("CK1", {line("S", "1", "1500", "SN1"), line("A", "3", "10")}, Money(1530));  // SN1 and 3 A of RK1 sold
    receipt("RK2", {{{"S", "1", "900", "SN2"}}});
    ShopHistory::Document move = doc("DB1");
    move.lines = {line("S", "1", "900", "SN2")};
    // SN2 is still in stock, but in 仓库2, so its receipt into 仓库1 can no longer be undone.
    ShopHistory::postTransfer(*db, move, "仓库2");  // SN2 moved
    receipt("RK3", {{{"F", "4", "3", ""}}});
    add("CT1", "F", "1", "3");
    giveBack(sheet("CT1"));  // one F of RK3 went back
    receipt("RK4", {{{"S", "1", "900", "SN3"}}});
    add("CT2", "S", "1", "900", "SN3");
    giveBack(sheet("CT2"));
    // Undoing CT2 would bring SN3 back while RK5 already has it in stock, so CT2 is refused.
    receipt("RK5", {{{"S", "1", "950", "SN3"}}});  // SN3 came in again
    const QString payment = pay("10", {}, QTime(12, 0, 0));

    struct Case {
        QString id;
        Correction kind;
        QString reason;
        QString refusal;
        // False for a missing reason: correctionRefusal is not passed the reason, so it gives an
        // empty text and only deleteDocument itself refuses.
        bool before;  // the query's check before the dialog gives it too
    };
    // The message names the serial for goods with serials and the goods id for the others, each
    // followed by \r. The payment's number is refused like the unknown RK9, as only receipts and
    // returns are corrected here.
    const Case cases[] = {
        {"RK1", Correction::Reverse, "", "下列串号的库存已经变动，不能反结账：\rSN1\rA\r", true},
        {"RK1", Correction::Delete, "错", "下列串号的库存已经变动，不能删除：\rSN1\rA\r", true},
        {"RK2", Correction::Reverse, "", "下列串号的库存已经变动，不能反结账：\rSN2\r", true},
        {"RK3", Correction::Delete, "错", "下列串号的库存已经变动，不能删除：\rF\r", true},
        {"CT2", Correction::Reverse, "", "下列串号的库存已经变动，不能反结账：\rSN3\r", true},
        {"CT2", Correction::Delete, "错", "下列串号的库存已经变动，不能删除：\rSN3\r", true},
        {"RK5", Correction::Delete, "", "请输入删除原因！", false},
        {"RK5", Correction::Delete, "  ", "请输入删除原因！", false},
        {"RK9", Correction::Reverse, "", "该单据不存在，可能已经被其他操作员处理！", true},
        {payment, Correction::Delete, "错", "该单据不存在，可能已经被其他操作员处理！", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString() + (c.kind == Correction::Reverse ? " reverse" : " delete"));
        EXPECT_EQ(PurchaseCorrections::correctionRefusal(*db, c.id, c.kind), c.before ? c.refusal : QString());
        // Taken anew for each case, so a change made by one case is reported there and not in the
        // next.
        const QString before = dump();
        const auto r = c.kind == Correction::Reverse ? reverse(c.id) : PurchaseCorrections::deleteDocument(*db, c.id, c.reason, "admin", now);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.refusal, c.refusal);
        // A refusal and an error exclude each other. The test of failing statements below expects
        // the reverse: an error and no refusal.
        EXPECT_TRUE(r.error.isEmpty() && r.recordId.isEmpty() && r.useLog.isEmpty());
        EXPECT_EQ(dump(), before);
    }

    // A return of goods without serial may go: its goods go back to the
    // batches; the sale reversed makes RK1 whole again.
    EXPECT_TRUE(reverse("CT1").done);
    // Reversing CT1 put the returned F back, so RK3 has its 4 again and may be deleted.
    EXPECT_EQ(PurchaseCorrections::correctionRefusal(*db, "RK3", Correction::Delete), "");
    // Brings back SN1 and the 3 A sold, the two entries RK1 was refused for.
    ASSERT_TRUE(Sales::reversePosting(*db, "CK1", "admin", now).done);
    EXPECT_EQ(PurchaseCorrections::correctionRefusal(*db, "RK1", Correction::Reverse), "");
    EXPECT_TRUE(reverse("RK1").done);
    EXPECT_EQ(SupplierAccounts::totals(*db, "00001").owed(), balance());
    expectTotalsMatch("after the refusals");
}

// Makes the first statement of a correction fail, then the second, and so on. Every failed attempt
// must leave the database unchanged, so a correction is carried out whole or not at all.
TEST_P(PurchaseCorrectionsTest, EachStatementFailedInTurnLeavesTheDatabaseAsItWas)
{
    pay("100", {}, QTime(9, 0, 0));
    add("RK1", "A", "10", "7");
    add("RK1", "S", "1", "900", "SN1");
    add("RK1", "B", "1", "36", "", "箱");
    auto s = sheet("RK1");
    s.paid = Money(200);
    s.discount = Money(6);
    // RK1 comes to 1006 and carries a payment, a discount and a deduction, and gets a later
    // payment besides, so the reversal has every kind of money to put back.
    s.deduction = Money(50);
    receive(s);
    pay("300", {"RK1"}, QTime(11, 0, 0));
    add("RK2", "S", "1", "900", "SN7");
    add("RK2", "F", "5", "3");
    receive(sheet("RK2", "10:05:00"));
    add("CT1", "S", "1", "900", "SN7");
    add("CT1", "F", "2", "3");
    auto ct = sheet("CT1", "10:10:00");
    ct.paid = Money(900);
    giveBack(ct);

    // RK1 goes through reversal and CT1 through deletion, which covers both entry points with one
    // loop.
    for (const char* id : {"RK1", "CT1"}) {
        const bool reversing = QString::fromLatin1(id) == "RK1";
        // One dump serves all attempts on a document, since each failed one has to return to this
        // same state.
        const QString before = dump();
        int failed = 0;
        // There is no end condition: once n is past the last statement nothing fails, and that
        // attempt really carries out the correction and leaves the loop.
        for (int n = 1;; ++n) {
            db->failAtStatement(n);
            const auto r = reversing ? reverse(id) : PurchaseCorrections::deleteDocument(*db, id, "错", "admin", now);
            // Switched off before the checks, as their own queries would otherwise count towards
            // the failing statement.
            db->failAtStatement(0);
            if (r.done) break;
            ++failed;
            ASSERT_FALSE(r.error.isEmpty()) << id << " " << n;
            ASSERT_TRUE(r.refusal.isEmpty()) << id << " " << n;
            ASSERT_EQ(dump(), before) << id << " statement " << n;
            // Stops the loop if the correction never succeeds.
            ASSERT_LT(n, 300);
        }
        // Shows that the failures really struck inside the correction; without it, a first attempt
        // that simply succeeded would pass.
        EXPECT_GT(failed, 10) << id;
        EXPECT_EQ(db->scalar("select count(*) from PJ_RK where id = :v0", {id}).toInt(), 0);
    }
    EXPECT_EQ(balance(), Money(515));  // -100 - 300 paid ahead, 915 owed on RK2
    EXPECT_EQ(SupplierAccounts::totals(*db, "00001").owed(), balance());
    expectTotalsMatch("after both");
}
