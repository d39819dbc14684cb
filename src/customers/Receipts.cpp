/*
 * Reads what a customer still owes, spreads a received amount and a discount over those documents
 * in memory, and books the result. The rows of openDocuments go into ReceiptModel::load; ticks and
 * typed amounts then move money between the documents' shares and the two unallocated rests. The
 * allocations read from the model are carried in a Voucher to checkVoucher and postReceipt.
 * Posting trusts no balance held in memory: it reads each debt again inside the unit of work,
 * since the model may have been loaded some time before.
 */
#include "Receipts.h"

#include "session/Rights.h"
#include "db/DocumentNumbers.h"
#include "db/PostingUnit.h"

#include <QTime>
#include <algorithm>

namespace Receipts {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

using Posting::Refused;

}  // namespace

// Each amount is coalesced because one NULL column would make the whole difference NULL and drop
// the document from the list. The order matters beyond display: ReceiptModel pays in list order,
// so the oldest debt is served first. The reads below go by column position and must follow the
// select list.
std::vector<OpenDocument> openDocuments(DbConnection& db, const QString& customerId)
{
    const ResultSet rs = db.select(
        S("select id, Date_Time, W_Name, InvoiceNO, Personnel_Name, Settlement, bz, dj_zt, YS_je, SS_je, YH_je, YFK_JE from PJ_CK"
          " where C_id = :v0 and dj_zt in (1,4)"
          " and coalesce(YS_je,0) - coalesce(SS_je,0) - coalesce(YH_je,0) - coalesce(YFK_JE,0) > 0"
          " order by Date_Time, id"),
        {customerId});
    std::vector<OpenDocument> out;
    out.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        OpenDocument d;
        d.id = rs.at(r, 0).toString();
        d.dateTime = rs.at(r, 1).toString();
        d.warehouse = rs.at(r, 2).toString();
        d.invoice = rs.at(r, 3).toString();
        d.handler = rs.at(r, 4).toString();
        d.settlement = rs.at(r, 5).toString();
        d.note = rs.at(r, 6).toString();
        d.kind = int(rs.at(r, 7).toInt());
        d.ys = rs.at(r, 8).toMoney();
        d.ss = rs.at(r, 9).toMoney();
        d.yh = rs.at(r, 10).toMoney();
        d.yfk = rs.at(r, 11).toMoney();
        out.push_back(std::move(d));
    }
    return out;
}

// Sums every header of the customer whatever its dj_zt, so the advances kept on receipt headers
// count too. The outer coalesce turns the NULL that sum gives for a customer without headers into
// 0.
Totals customerTotals(DbConnection& db, const QString& customerId)
{
    const ResultSet rs = db.select(S("select mvalue(coalesce(sum(YS_je),0)), mvalue(coalesce(sum(SS_je),0)),"
                                     " mvalue(coalesce(sum(YH_je),0)), mvalue(coalesce(sum(YFK_JE),0)) from PJ_CK where C_id = :v0"),
                                   {customerId});
    Totals t;
    if (rs.isEmpty()) return t;
    t.ys = rs.at(0, 0).toMoney();
    t.ss = rs.at(0, 1).toMoney();
    t.yh = rs.at(0, 2).toMoney();
    t.yfk = rs.at(0, 3).toMoney();
    return t;
}

QString balanceCaption(Money balance) { return balance < Money() ? S("客户预付：") : S("客户欠款："); }

// ---------------------------------------------------------------------------
// The allocation.

void ReceiptModel::load(std::vector<OpenDocument> docs)
{
    // Old ticks and shares are dropped and automatic allocation is switched off, but the typed
    // amounts stay: both rests start again at the full receipt and discount, ready for the new
    // list.
    docs_ = std::move(docs);
    for (OpenDocument& d : docs_) {
        d.ticked = false;
        d.shareReceived = d.shareDiscount = Money();
    }
    automatic_ = false;
    tickedCount_ = 0;
    tickedTotal_ = Money();
    restReceived_ = receipt_;
    restDiscount_ = discount_;
}

// The discount is spent before the received amount; a document whose open
// amount does not exceed the remaining discount takes discount only.
void ReceiptModel::apply(OpenDocument& d)
{
    if (restReceived_.isZero() && restDiscount_.isZero()) return;
    const Money open = d.open();
    // Example with discount 30 and receipt 100 over debts of 20, 50 and 90: the first takes 20 as
    // discount; the second takes the last 10 of discount and 40 received; the third gets the
    // remaining 60 and stays open with 30.
    if (open < restDiscount_) {
        d.shareDiscount += open;
        restDiscount_ -= open;
        return;
    }
    d.shareDiscount += restDiscount_;
    const Money rest = open - restDiscount_;
    restDiscount_ = Money();
    const Money got = std::min(rest, restReceived_);
    d.shareReceived += got;
    restReceived_ -= got;
}

// Everything is given back, then the ticked documents are paid in list
// order and, with the automatic allocation, the rest spread from the first
// document on.
void ReceiptModel::repay()
{
    // Starting from the full amounts makes the result depend on the ticks and the list order, not
    // on earlier clicks. With A owing 50, B owing 80 and ticked, and a receipt of 100, B gets 80
    // first and the automatic pass then gives A 20.
    restReceived_ = receipt_;
    restDiscount_ = discount_;
    tickedCount_ = 0;
    tickedTotal_ = Money();
    for (OpenDocument& d : docs_) d.shareReceived = d.shareDiscount = Money();
    for (OpenDocument& d : docs_) {
        if (!d.ticked) continue;
        apply(d);
        ++tickedCount_;
        tickedTotal_ += d.owed();
    }
    if (!automatic_) return;
    // Ticked documents are visited again here; one that is already settled has nothing open and
    // takes 0, so it needs no skipping.
    for (OpenDocument& d : docs_) {
        if (restReceived_.isZero() && restDiscount_.isZero()) break;
        apply(d);
    }
}

void ReceiptModel::setReceipt(Money r)
{
    receipt_ = r;
    repay();
}

void ReceiptModel::setDiscount(Money d)
{
    discount_ = d;
    repay();
}

void ReceiptModel::tick(int row, bool on)
{
    if (row < 0 || row >= int(docs_.size())) return;
    OpenDocument& d = docs_[size_t(row)];
    // A repeated tick must stop here, or the document would be counted twice in tickedCount_ and
    // tickedTotal_.
    if (d.ticked == on) return;
    d.ticked = on;
    // Under automatic allocation a tick changes who is paid first, and so possibly the share of
    // every other document; a full repay is needed instead of the local change below.
    if (automatic_) {
        repay();
        return;
    }
    if (on) {
        // Without automatic allocation single ticks are paid in the order they are made. The next
        // repay, for instance after a new amount, puts them back in list order.
        apply(d);
        ++tickedCount_;
        tickedTotal_ += d.owed();
        return;
    }
    // The freed amounts go back to the rests and are not passed on to other ticked documents. The
    // total can be lowered by owed() because that figure ignores shares, so it equals what was
    // added on ticking.
    restDiscount_ += d.shareDiscount;
    restReceived_ += d.shareReceived;
    d.shareDiscount = d.shareReceived = Money();
    --tickedCount_;
    tickedTotal_ -= d.owed();
}

void ReceiptModel::selectAll(bool on)
{
    for (OpenDocument& d : docs_) d.ticked = on;
    repay();
}

void ReceiptModel::setAutomatic(bool on)
{
    automatic_ = on;
    repay();
}

QString ReceiptModel::tickedText() const { return S("共选择了") + QString::number(tickedCount_) + S("个单据"); }

std::vector<Allocation> ReceiptModel::allocations() const
{
    std::vector<Allocation> out;
    // Goes by share, not by tick: automatic allocation pays unticked documents, while a document
    // ticked after the money ran out has no share and is left out.
    for (const OpenDocument& d : docs_)
        if (d.hasShare()) out.push_back({d.id, d.shareReceived, d.shareDiscount});
    return out;
}

// ---------------------------------------------------------------------------
// The posting.

QString checkVoucher(const Voucher& v)
{
    if (v.customerId.isEmpty()) return S("请选择客户！");
    if (v.settlement.trimmed().isEmpty()) return S("请选择付款方式！");
    if (v.handler.trimmed().isEmpty()) return S("请选择经办人！");
    if (v.receipt < Money() || v.discount < Money()) return S("收款金额与优惠金额不能为负数！");
    if (v.receipt.isZero() && v.discount.isZero()) return S("付款金额与优惠金额不能同时为零！");
    // The sums may stay below the voucher's amounts, the difference becoming an advance, but never
    // above them. postReceipt relies on this to keep its two rests from going negative.
    Money r, d;
    for (const Allocation& a : v.allocations) {
        if (a.received < Money() || a.discount < Money()) return S("收款金额与优惠金额不能为负数！");
        r += a.received;
        d += a.discount;
    }
    if (r > v.receipt || d > v.discount) return S("分配的金额超过了收款金额，请重新分配！");
    return {};
}

QString confirmText(const Voucher& v)
{
    return S("请确认保存本次收款，保存后单据将不能修改？\r收款金额：") + v.receipt.format(2) + S("元    优惠金额：") + v.discount.format(2)
           + S("\r") + S("付款方式：") + v.settlement + S("    经办人：") + v.handler;
}

PostResult postReceipt(DbConnection& db, const Voucher& v, const QDateTime& now)
{
    PostResult out;
    out.refusal = checkVoucher(v);
    if (!out.refusal.isEmpty()) return out;
    // The right is checked before the unit of work starts; an exception from the check is turned
    // into a failed result instead of reaching the caller.
    try {
        out.refusal = Rights::operatorRefusal(db, v.operatorName, Rights::Sale, 7);
    } catch (const std::exception& e) {
        Posting::failed(out, e);
        return out;
    }
    if (!out.refusal.isEmpty()) return out;
    Money restReceived = v.receipt, restDiscount = v.discount;
    for (const Allocation& a : v.allocations) {
        restReceived -= a.received;
        restDiscount -= a.discount;
    }
    const QString dateTime = v.date.toString(S("yyyy-MM-dd")) + QLatin1Char(' ')
                             + (v.time.isEmpty() ? now.time().toString(S("hh:mm:ss")) : v.time);
    const QString log = S("操作员:") + v.operatorName + S(";销售收款") + S("收款金额:") + v.receipt.format(2) + S("优惠金额:")
                        + v.discount.format(2);
    const bool done = Posting::run(db, out, [&] {
            QStringList paid;
            for (const Allocation& a : v.allocations) paid << a.id;
            // The documents are locked before their debts are read, so that the check and the
            // update in the loop work on the same balance.
            Posting::lockHeaders(db, Posting::Headers::Sales, paid);
            const Value name = db.scalar(S("select C_Name from CustomerBasic where C_id = :v0"), {v.customerId});
            if (name.isNull()) throw Refused(S("请选择客户！"));
            const QString id = DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::Receipt, now);
            QString list;
            for (const Allocation& a : v.allocations) {
                if (a.received.isZero() && a.discount.isZero()) continue;
                // The document must still be this customer's and owe its share.
                const ResultSet doc = db.select(
                    S("select mvalue(coalesce(YS_je,0) - coalesce(SS_je,0) - coalesce(YH_je,0) - coalesce(YFK_JE,0)) from PJ_CK"
                      " where id = :v0 and C_id = :v1 and dj_zt in (1,4)"),
                    {a.id, v.customerId});
                // Throwing leaves the whole unit of work, including shares already written for
                // earlier documents. If an id occurs twice, its second turn sees the debt already
                // lowered by the first.
                if (doc.isEmpty() || doc.at(0, 0).toMoney() < a.received + a.discount)
                    throw Refused(S("单据[") + a.id + S("]的欠款金额已经变化，请重新选择欠款单据！"));
                db.execute(S("insert into KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name)"
                             " values(:v0,:v1,:v2,:v3,:v4,3,:v5,:v6,:v7,:v8)"),
                           {id, dateTime, a.received, v.settlement, a.id, v.customerId, name, a.discount, v.handler});
                db.execute(S("update PJ_CK set SS_je = coalesce(SS_je,0) + :v0, YH_je = coalesce(YH_je,0) + :v1,"
                             " FK_xj = coalesce(FK_xj,0) + :v0 where id = :v2"),
                           {a.received, a.discount, a.id});
                list += a.id + QLatin1Char(';');
            }
            const QString sm = S("收款:[") + v.settlement + S("]收款于[") + name.toString() + S("]") + v.receipt.format(2)
                               + S("元.分配给：") + list;
            // SS_je and YH_je hold just the unallocated rests, while SS and YH keep the voucher's
            // full amounts. For a receipt of 100 with 80 allocated, SS is 100 and SS_je 20.
            // Storing 100 in both would count the 80 twice, as the paid documents carry it
            // already. Some placeholders serve two columns: :v4 is the zero for YS_je and YFK_JE,
            // :v5 the rest for SS_je and FK_xj.
            db.execute(S("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
                         "Settlement,SS,sm,HK_Date_Time,YH,FK_xj,U_Name,YFK_JE)"
                         " values(:v0,:v1,:v2,:v3,'','',:v4,:v5,:v6,:v7,:v8,3,:v9,:v10,:v11,'',:v12,:v5,:v13,:v4)"),
                       {id, dateTime, v.customerId, name, Money(), restReceived, restDiscount, v.handler, v.note, v.settlement,
                        v.receipt, sm, v.discount, v.operatorName});
            // The full receipt and discount come off, allocated or not, which keeps C_Money equal
            // to the sum over the headers. With receipt 100, discount 10 and 90 allocated, the
            // documents fall by 90 and the new header adds -20: together 110.
            db.execute(S("update CustomerBasic set C_Money = coalesce(C_Money,0) - :v0 where C_id = :v1"),
                       {v.receipt + v.discount, v.customerId});
            // What is not allocated stays as an advance, with its record.
            if (!restReceived.isZero() || !restDiscount.isZero())
                db.execute(S("insert into KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name)"
                             " values(:v0,:v1,:v2,:v3,:v0,3,:v4,:v5,:v6,:v7)"),
                           {id, dateTime, restReceived, v.settlement, v.customerId, name, restDiscount, v.handler});
            db.execute(S("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
                       {now.toString(S("yyyy-MM-dd hh:mm:ss")), v.operatorName, log});
            out.number = id;
        });
    if (!done) {
        // The number is set inside the work, so a unit that did not complete must not hand one
        // back.
        out.number.clear();
        return out;
    }
    out.posted = true;
    out.useLog = log;
    return out;
}

}  // namespace Receipts
