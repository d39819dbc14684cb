#pragma once
// The receipt voucher ("收款单"): money received from a customer and a
// discount granted, settled against its open sale and repair documents.
//
// ReceiptModel is the voucher's allocation (ticks, select all, re-pay after
// an amount changes, automatic allocation) over the open documents, held in
// memory; postReceipt takes its allocations as arguments and writes the
// voucher in one unit of work, checking each document again inside it.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace Receipts {

// One open document (PJ_CK kind 1 sale or 4 repair with YS_je - SS_je -
// YH_je - yfk_je above 0) and this voucher's share of it.
struct OpenDocument {
    QString id, dateTime, warehouse, invoice, handler, settlement, note;
    int kind = 1;
    Money ys, ss, yh, yfk;
    bool ticked = false;
    Money shareReceived, shareDiscount;
    // Open before this voucher (qk) and after its share (T_QK_je).
    Money owed() const { return ys - ss - yh - yfk; }
    Money open() const { return owed() - shareReceived - shareDiscount; }
    bool hasShare() const { return !shareReceived.isZero() || !shareDiscount.isZero(); }
};

// The customer's open documents, by date, then number.
std::vector<OpenDocument> openDocuments(DbConnection& db, const QString& customerId);

// The customer's totals over all its headers; balance() is what C_Money
// holds (above 0 the customer owes, below 0 an advance).
struct Totals {
    Money ys, ss, yh, yfk;
    Money balance() const { return ys - ss - yh; }
};
Totals customerTotals(DbConnection& db, const QString& customerId);
// "客户欠款：" for a balance of 0 or more, else "客户预付：" (its amount shown
// as a positive figure).
QString balanceCaption(Money balance);

struct Allocation {
    QString id;
    Money received, discount;
};

class ReceiptModel {
public:
    void load(std::vector<OpenDocument> docs);
    const std::vector<OpenDocument>& documents() const { return docs_; }

    // The typed amounts: the ticked documents (or, with the automatic
    // allocation, all of them) are paid again from the new amounts in list
    // order.
    void setReceipt(Money r);
    void setDiscount(Money d);
    Money receipt() const { return receipt_; }
    Money discount() const { return discount_; }

    // Ticking pays the document from what is unallocated, the discount
    // first; unticking gives its share back.
    void tick(int row, bool on);
    void selectAll(bool on);
    // Spreads the unallocated amounts over the documents from the first on
    // without ticking them; off takes those shares back.
    void setAutomatic(bool on);
    bool automatic() const { return automatic_; }

    Money unallocatedReceipt() const { return restReceived_; }
    Money unallocatedDiscount() const { return restDiscount_; }
    int tickedCount() const { return tickedCount_; }
    Money tickedTotal() const { return tickedTotal_; }
    QString tickedText() const;  // "共选择了n个单据"

    // Every document with a share, in list order.
    std::vector<Allocation> allocations() const;

private:
    void apply(OpenDocument& d);
    void repay();
    std::vector<OpenDocument> docs_;
    Money receipt_, discount_, restReceived_, restDiscount_, tickedTotal_;
    int tickedCount_ = 0;
    bool automatic_ = false;
};

struct Voucher {
    QString customerId;
    QDate date;
    QString time;  // "hh:mm:ss"; empty: now
    QString settlement, handler, note;
    Money receipt, discount;
    std::vector<Allocation> allocations;
    QString operatorName;
};

// The voucher's number comes back in PostResult::number.
using Posting::PostResult;

// The checks of the voucher before the confirmation: "" when it may be
// saved.
QString checkVoucher(const Voucher& v);
// The question asked before the save.
QString confirmText(const Voucher& v);

// Posts the voucher: per allocation a payment record (KhFk, zt 3) and the
// share added to the document (SS_je, YH_je, FK_xj); the receipt header
// (kind 3, number "SK" + timestamp) holding what is not allocated as an
// advance, with its own payment record; C_Money lowered by receipt +
// discount; the log line. A document that no longer owes its share refuses
// the whole voucher. `now` gives the number (and the time when v.time is
// empty).
PostResult postReceipt(DbConnection& db, const Voucher& v, const QDateTime& now);

}  // namespace Receipts
