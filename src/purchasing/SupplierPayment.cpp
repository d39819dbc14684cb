/*
 * Pays a supplier: loads the receipts still open, spreads a payment and a discount over the ticked
 * ones, and posts the result. The spreading happens in memory, where two pools hold what is not
 * yet given out and each receipt carries working amounts beside its stored ones. Posting then
 * checks those shares against the database, adds them to the receipts and records what is left in
 * the pools on the payment document. Shares plus pools must equal the amounts entered, as the
 * supplier's balance depends on it.
 */
#include "SupplierPayment.h"

#include "session/Rights.h"
#include "db/PostingUnit.h"

#include "db/DocumentNumbers.h"

namespace SupplierPayment {

// Oldest first, which is also the order in which respread and tickAll serve the receipts when this
// list is used as it stands. Null amounts count as zero in the condition, and receipts paid in
// full or overpaid are left out.
std::vector<OpenReceipt> openReceipts(DbConnection& db, const QString& providerId)
{
    const ResultSet r = db.select(
        QStringLiteral("select id, Date_Time, W_Name, InvoiceNO, Personnel_Name, Settlement, bz, YF_je, SF_je, YH_je, YFK_JE"
                       " from PJ_RK where dj_zt = 1 and Provide_id = :v0"
                       " and coalesce(YF_je,0)-coalesce(SF_je,0)-coalesce(YH_je,0)-coalesce(YFK_JE,0) > 0"
                       " order by Date_Time, id"),
        {providerId});
    std::vector<OpenReceipt> out;
    out.reserve(size_t(r.rowCount()));
    for (int i = 0; i < r.rowCount(); ++i) {
        OpenReceipt o;
        o.id = r.at(i, 0).toString();
        o.dateTime = r.at(i, 1).toString();
        o.warehouse = r.at(i, 2).toString();
        o.invoice = r.at(i, 3).toString();
        o.handler = r.at(i, 4).toString();
        o.settlement = r.at(i, 5).toString();
        o.bz = r.at(i, 6).toString();
        o.yf = r.at(i, 7).toMoney();
        o.sf = r.at(i, 8).toMoney();
        o.yh = r.at(i, 9).toMoney();
        o.yfk = r.at(i, 10).toMoney();
        // The working amounts start at the stored ones, so a receipt that was never ticked has no
        // share.
        o.tSf = o.sf;
        o.tYh = o.yh;
        out.push_back(o);
    }
    return out;
}

// The discount is used before the money. With 100 to pay, a discount of 10 and 60 open, the
// receipt takes 10 as discount and 50 as money, leaving 50 and 0 in the pools. With only 6 open it
// takes 6 of the discount and no money, and 4 stay in the pool.
void PaymentAllocation::allocate(OpenReceipt& r, bool on)
{
    r.ticked = on;
    if (on) {
        if (!payPool_.isZero() || !discPool_.isZero()) {
            const Money q = r.tQk();
            if (q >= discPool_) {
                const Money rest = q - discPool_;
                const Money a = rest >= payPool_ ? payPool_ : rest;
                payPool_ -= a;
                r.tYh += discPool_;
                r.tSf += a;
                discPool_ = Money();
            } else {
                r.tYh += q;
                discPool_ -= q;
            }
        }
        // Counted even when both pools are empty, so a receipt can be ticked without receiving a
        // share.
        ++count_;
        total_ += r.qk();
    } else {
        // Gives back just what this receipt took, the difference between working and stored
        // amounts. This has to come before the working amounts are reset, or the shares would be
        // lost from the pools.
        discPool_ += r.tYh - r.yh;
        payPool_ += r.tSf - r.sf;
        --count_;
        total_ -= r.qk();
        r.tYh = r.yh;
        r.tSf = r.sf;
    }
}

// The tally restarts from zero because allocate counts a receipt each time it is called, including
// those already ticked.
void PaymentAllocation::respread()
{
    count_ = 0;
    total_ = Money();
    for (OpenReceipt& r : receipts_)
        if (r.ticked) allocate(r, true);
}

// Only the money shares are withdrawn; discounts already given stay where they are. The pool is
// refilled and the working amounts reset before spreading, otherwise the old shares would be
// counted on top of the new.
void PaymentAllocation::setPayment(Money amount)
{
    payment_ = amount.rounded(2);
    payPool_ = payment_;
    for (OpenReceipt& r : receipts_) r.tSf = r.sf;
    respread();
}

// The counterpart of setPayment: money shares stay, so the discount can go only to what they leave
// open.
void PaymentAllocation::setDiscount(Money amount)
{
    discount_ = amount.rounded(2);
    discPool_ = discount_;
    for (OpenReceipt& r : receipts_) r.tYh = r.yh;
    respread();
}

// An unchanged tick must do nothing, since a second allocate would count the receipt twice.
void PaymentAllocation::tick(int index, bool on)
{
    OpenReceipt& r = receipts_.at(size_t(index));
    if (r.ticked == on) return;
    allocate(r, on);
}

// Ticking all runs over receipts already ticked as well, hence the restarted tally; they keep
// their shares and can only gain more from the pools. Unticking skips receipts that are not
// ticked, so the count does not drop for them.
void PaymentAllocation::tickAll(bool on)
{
    if (on) {
        count_ = 0;
        total_ = Money();
        for (OpenReceipt& r : receipts_) allocate(r, true);
    } else {
        for (OpenReceipt& r : receipts_)
            if (r.ticked) allocate(r, false);
        count_ = 0;
        total_ = Money();
    }
}

// Stops at the first thing missing and names the field to focus. A payment of zero is accepted
// when there is a discount, and the reverse.
Posting::Preparation check(const PaymentInput& in, const PaymentAllocation& a)
{
    using Posting::Focus;
    Posting::Preparation p;
    if (in.providerId.isEmpty()) p.refuse(QStringLiteral("请选择供货商！"), Focus::Partner);
    else if (in.settlement.isEmpty()) p.refuse(QStringLiteral("请选择付款方式！"), Focus::Settlement);
    else if (in.handler.isEmpty()) p.refuse(QStringLiteral("请选择经办人！"), Focus::Handler);
    else if (a.payment().isZero() && a.discount().isZero()) p.refuse(QStringLiteral("付款金额与优惠金额不能同时为零！"), Focus::Amount);
    return p;
}

// The four texts go into one arg call, so a percent sign typed in one of them is not taken as a
// place marker for the next.
QString confirmationText(const PaymentInput& in)
{
    return QStringLiteral("请确认保存本次付款，保存后单据将不能修改？\r\n付款金额：%1元    优惠金额：%2\r\n付款方式：%3    经办人：%4")
        .arg(in.amountText, in.discountText, in.settlement, in.handler);
}

// The input check and the operator's right come first, outside the posting unit, so a refusal
// there locks and writes nothing. An exception from the rights query is turned into a failed
// result instead of reaching the caller.
PostResult postPayment(DbConnection& db, const PaymentInput& in, const PaymentAllocation& a, const QDateTime& now)
{
    PostResult res;
    if (!res.accept(check(in, a), {})) return res;
    try {
        res.refusal = Rights::operatorRefusal(db, in.useName, Rights::Purchase, 7);
    } catch (const std::exception& e) {
        Posting::failed(res, e);
        return res;
    }
    if (!res.refusal.isEmpty()) return res;
    const bool done = Posting::run(db, res, [&] {
            QStringList listed;
            for (const OpenReceipt& r : a.receipts()) listed << r.id;
            // All receipts are locked, ticked or not, before their remainders are read, because
            // the loop below updates each of them.
            Posting::lockHeaders(db, Posting::Headers::Purchases, listed);
            const Value name = db.scalar(QStringLiteral("select Provide_Name from ProvideBasic where Provide_id = :v0"), {in.providerId});
            if (name.isNull()) throw Posting::Refused(QStringLiteral("供货商[%1]不存在。").arg(in.providerId));
            const QString id = DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::Payment, now);
            // The stamp may have moved on to a free second; the time follows it.
            const QDateTime stamp = QDateTime::fromString(id.mid(2), QStringLiteral("yyyyMMddhhmmss"));
            // The day is the one chosen in the dialog, the time comes from the number after its
            // two-character prefix. A chosen day of 2024-03-05 and a stamp of 20240307101530 give
            // 2024-03-05 10:15:30. If the stamp cannot be parsed, the time of now is used.
            const QString dateTime = in.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                                     (stamp.isValid() ? stamp : now).toString(QStringLiteral("hh:mm:ss"));
            // Serves both the receipts' shares and the unallocated rest; FkTo_ID, the fifth value,
            // tells which document the money went to.
            const QString ghsFk = QStringLiteral(
                "insert into GhsFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,Provide_id,Provide_Name,Yh_je,Personnel_Name)"
                " values(:v0,:v1,:v2,:v3,:v4,3,:v5,:v6,:v7,:v8)");
            QString sm = QStringLiteral("付款:[%1]付款给[%2]%3元.分配给：").arg(in.settlement, name.toString(), in.amountText);
            // Unticked receipts pass through too: they add zero, but FK_ZT is set to their tick.
            // In the update the right-hand sides read the row's old values, so T_SF_je and T_YH_je
            // end up equal to the new SF_je and YH_je.
            for (const OpenReceipt& r : a.receipts()) {
                // The receipt must still be this supplier's and owe its share.
                const ResultSet doc = db.select(
                    QStringLiteral("select mvalue(coalesce(YF_je,0) - coalesce(SF_je,0) - coalesce(YH_je,0) - coalesce(YFK_JE,0))"
                                   " from PJ_RK where id = :v0 and Provide_id = :v1 and dj_zt = 1"),
                    {r.id, in.providerId});
                // A receipt that is gone matters only if ticked. With shares of 50 and 10, a
                // stored remainder of 60 passes and 55 is refused.
                if (doc.isEmpty() ? r.ticked : doc.at(0, 0).toMoney() < r.paidShare() + r.discountShare())
                    throw Posting::Refused(QStringLiteral("单据[%1]的欠款金额已经变化，请重新选择欠款单据！").arg(r.id));
                if (r.ticked) {
                    // A ticked receipt without a share gets no payment row but is still named in
                    // the document's text.
                    if (!r.paidShare().isZero() || !r.discountShare().isZero())
                        db.execute(ghsFk, {id, dateTime, r.paidShare(), in.settlement, r.id, in.providerId, name, r.discountShare(),
                                           in.handler});
                    sm += r.id + QLatin1Char(';');
                }
                // Added to what is stored now, not written over it.
                db.execute(QStringLiteral("update PJ_RK set SF_je = coalesce(SF_je,0) + :v0, YH_je = coalesce(YH_je,0) + :v1,"
                                          " T_SF_je = coalesce(SF_je,0) + :v0, T_YH_je = coalesce(YH_je,0) + :v1, FK_ZT = :v2"
                                          " where id = :v3"),
                           {r.paidShare(), r.discountShare(), Value(r.ticked), r.id});
            }
            // SF_je and YH_je take only the unallocated rest, while SF and YH keep the full
            // amounts. Paying 100 with a discount of 10 against a receipt owing 60 stores 50 and 0
            // here, and SupplierAccounts shows the remainder of -50 as prepaid. Storing the full
            // amounts in SF_je would count the receipt's share twice.
            db.execute(QStringLiteral("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,"
                                      "Personnel_Name,bz,dj_zt,Settlement,SF,Sm,YH,U_Name,YFK_JE)"
                                      " values(:v0,:v1,:v2,:v3,'','',:v4,:v5,:v6,:v7,:v8,3,:v9,:v10,:v11,:v12,:v13,:v14)"),
                       {id, dateTime, in.providerId, name, Money(), a.paymentPool(), a.discountPool(), in.handler, in.note,
                        in.settlement, a.payment(), sm, a.discount(), in.useName, Money()});
            // Falls by the whole payment and discount, whether or not they were allocated.
            db.execute(QStringLiteral("update ProvideBasic set Provide_Money = coalesce(Provide_Money,0) - :v0 where Provide_id = :v1"),
                       {a.payment() + a.discount(), in.providerId});
            // Filed under the payment's own number, so that the GhsFk rows of this payment add up
            // to the full amounts.
            if (!a.paymentPool().isZero() || !a.discountPool().isZero())
                db.execute(ghsFk, {id, dateTime, a.paymentPool(), in.settlement, id, in.providerId, name, a.discountPool(), in.handler});
            // The log carries the actual time of posting, not the day chosen for the document.
            db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
                       {now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), in.useName,
                        QStringLiteral("操作员:%1;采购付款付款金额:%2优惠金额:%3").arg(in.useName, in.amountText, in.discountText)});
            res.number = id;
        });
    res.posted = done;
    // The number is set inside the unit, which can still fail afterwards; a caller must not see
    // the number of a payment that was not posted.
    if (!done) res.number.clear();
    return res;
}

}  // namespace SupplierPayment
