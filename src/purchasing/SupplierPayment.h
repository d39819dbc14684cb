#pragma once
// The supplier payment document (付款单): a payment and a discount spread by
// the operator over the supplier's open purchase receipts. The tentative
// spreading lives in PaymentAllocation (the dialog's model), never in shared
// columns; postPayment adds each receipt's share in one unit of work, so a
// payment saved meanwhile by another station is kept.

#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace SupplierPayment {

struct OpenReceipt {
    QString id, dateTime, warehouse, invoice, handler, settlement, bz;
    Money yf, sf, yh, yfk;  // as stored
    Money tSf, tYh;         // stored plus this payment's tentative share
    bool ticked = false;
    Money qk() const { return yf - sf - yh - yfk; }     // open before this payment
    Money tQk() const { return yf - tSf - tYh - yfk; }  // open after it
    Money paidShare() const { return tSf - sf; }
    Money discountShare() const { return tYh - yh; }
};

// The supplier's purchase receipts (dj_zt 1) with a remainder above zero,
// by date, then number.
std::vector<OpenReceipt> openReceipts(DbConnection& db, const QString& providerId);

// The spreading of one payment: the discount is spent before the payment on
// every receipt, each receipt takes what it can in the order it is ticked.
class PaymentAllocation {
public:
    PaymentAllocation() = default;
    explicit PaymentAllocation(std::vector<OpenReceipt> receipts) : receipts_(std::move(receipts)) {}

    const std::vector<OpenReceipt>& receipts() const { return receipts_; }
    Money paymentPool() const { return payPool_; }
    Money discountPool() const { return discPool_; }
    Money payment() const { return payment_; }
    Money discount() const { return discount_; }
    int tickedCount() const { return count_; }
    Money tickedTotal() const { return total_; }

    // Leaving 付款金额 / 优惠金额: the pool takes the amount (two decimals), the
    // receipts give back that kind of share and the ticked ones take again
    // in list order.
    void setPayment(Money amount);
    void setDiscount(Money amount);
    // A tick box of one receipt.
    void tick(int index, bool on);
    // "选择全部欠款单据".
    void tickAll(bool on);

private:
    void allocate(OpenReceipt& r, bool on);
    void respread();

    std::vector<OpenReceipt> receipts_;
    Money payment_, discount_, payPool_, discPool_, total_;
    int count_ = 0;
};

struct PaymentInput {
    QString providerId;
    QString settlement;  // 付款方式
    QString handler;     // 经办人
    QString note;        // 附加内容
    QDate date;          // 付款日期
    QString amountText, discountText;  // the amounts as typed (sm text, log)
    QString useName;
};

// A check's message is the refusal (caption 系统信息) with the control it is
// about (Partner, Settlement, Handler, Amount); the new "FK" number comes
// back in PostResult::number.
using Posting::PostResult;

// The four checks of 保存, in order; ok() when the payment may be saved.
Posting::Preparation check(const PaymentInput& in, const PaymentAllocation& a);
// The confirmation asked before saving.
QString confirmationText(const PaymentInput& in);
// Saves the payment in one unit of work (nothing when a check fails or a
// statement fails). `now` gives the number and the time of day.
PostResult postPayment(DbConnection& db, const PaymentInput& in, const PaymentAllocation& a, const QDateTime& now);

}  // namespace SupplierPayment
