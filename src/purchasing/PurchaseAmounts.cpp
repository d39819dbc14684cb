/*
 * Keeps the payment amounts of a purchase receipt in step as one of them changes. Setters go
 * through putPaid(), putTicked() or their own comparison, and a value equal to the one held stops
 * there. A changed one runs its rule, which may put paid again and so start paidRule() in turn.
 */
#include "PurchaseAmounts.h"

namespace Purchasing {

void PurchaseAmounts::setSupplier(Money balance)
{
    if (balance >= Money()) {
        p_ = Money();
        enabled_ = false;
        k_ = Money();
        return;
    }
    p_ = box(-balance);
    const Money x = d_ - y_ - r_;
    k_ = box(x > p_ ? p_ : x);
    putTicked(true);  // the rule runs while the box may still be disabled
    enabled_ = true;
}

void PurchaseAmounts::clearSupplier()
{
    p_ = Money();
    putTicked(false);
    k_ = Money();
    enabled_ = false;
}

void PurchaseAmounts::setPayable(Money d)
{
    d = box(d);
    // The same payable set again leaves a paid amount typed by hand alone; a different one
    // overwrites it.
    if (d == d_) return;
    d_ = d;
    putPaid(d_);
    if (on()) {
        const Money x = d_ - y_ - r_;
        if (p_ < x) {
            k_ = p_;
            putPaid(d_ - p_ - y_);
        } else {
            k_ = box(x);
            putPaid(Money());
        }
    }
}

void PurchaseAmounts::setPaid(Money r) { putPaid(r); }

void PurchaseAmounts::setDiscount(Money y)
{
    y = box(y);
    if (y == y_) return;
    y_ = y;
    paidRule();
}

void PurchaseAmounts::setTicked(bool t) { putTicked(t); }

void PurchaseAmounts::putPaid(Money r)
{
    r = box(r);
    if (r == r_) return;
    r_ = r;
    paidRule();
}

void PurchaseAmounts::putTicked(bool t)
{
    if (t == ticked_) return;
    ticked_ = t;
    tickRule();
}

void PurchaseAmounts::paidRule()
{
    if (on()) {
        const Money x = d_ - y_ - r_;
        if (x >= p_) {
            k_ = p_;
            o_ = d_ - r_ - y_ - p_;
        } else {
            k_ = box(x);
            o_ = d_ - k_ - r_ - y_;
        }
    } else {
        o_ = d_ - r_ - y_;
    }
}

void PurchaseAmounts::tickRule()
{
    if (ticked_) {
        if (p_ <= d_ - y_) {
            k_ = p_;
            putPaid(d_ - y_ - p_);
        } else {
            k_ = box(d_ - y_ - r_);
            putPaid(Money());
            // Needed because putPaid() skips paidRule() when paid is already zero. With payable
            // 100, discount 10, prepayment 200 and paid 0, the deduction is 90 and owed becomes 0
            // here.
            o_ = d_ - k_ - r_ - y_;
        }
    } else {
        k_ = Money();
        putPaid(d_ - y_);
    }
}

}  // namespace Purchasing
