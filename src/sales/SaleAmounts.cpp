/*
 * Keeps the money fields of a sale sheet and of an exchange sheet consistent whenever one of them
 * is set. Each public setter stores its input, picks a received amount and ends in owedRule or
 * prepaymentRule, which derive the prepayment used and the amount owed. Both rules work from the
 * current fields, so flags and totals have to be stored before they run.
 */
#include "SaleAmounts.h"

#include <algorithm>

namespace Sales {

void SaleAmounts::owedRule()
{
    if (active()) {
        k_ = box(std::max(Money(), std::min(p_, d_ - y_ - r_)));
        o_ = box(d_ - r_ - y_ - k_);
    } else {
        // K is left as it is here; whoever unticks the box has to zero it.
        o_ = box(d_ - r_ - y_);
    }
}

void SaleAmounts::putReceived(Money r)
{
    const Money v = box(r);
    // Because of this return, a caller that changed D, P or the tick must run owedRule itself.
    if (v == r_) return;  // no change, no handler
    r_ = v;
    owedRule();
}

void SaleAmounts::putDiscount(Money y)
{
    const Money v = box(y);
    if (v == y_) return;
    y_ = v;
    owedRule();
}

void SaleAmounts::setReceived(Money r) { putReceived(r); }
void SaleAmounts::setDiscount(Money y) { putDiscount(y); }

void SaleAmounts::setDue(Money d)
{
    const Money v = box(d);
    if (v == d_) return;
    d_ = v;
    putReceived(d_);
    owedRule();  // D itself changes O even when R stays
    if (active()) {
        // R was just set to D, so X is -Y. With D 100, Y 0, P 30 the else branch sets R 0, and
        // owedRule then gives K 30, O 70.
        const Money x = d_ - y_ - r_;
        if (p_ < x) {
            putPrepayment(p_);
            putReceived(d_ - p_ - y_);
        } else {
            putPrepayment(x);
            putReceived(Money());
        }
        owedRule();
    }
}

void SaleAmounts::setPrepaymentTicked(bool ticked)
{
    if (!enabled_) ticked = false;
    ticked_ = ticked;
    if (ticked) {
        // D 100, Y 0: P 30 gives K 30, R 70; P 150 gives R 0, and the closing owedRule raises K to
        // 100.
        if (p_ <= d_ - y_) {
            putPrepayment(p_);
            putReceived(d_ - y_ - p_);
        } else {
            putPrepayment(d_ - y_ - r_);
            putReceived(Money());
        }
        owedRule();
    } else {
        putPrepayment(Money());
        putReceived(d_ - y_);
        owedRule();
    }
}

void SaleAmounts::setCustomerPrepaid(Money prepaid)
{
    p_ = box(std::max(Money(), prepaid));
    enabled_ = p_ > Money();
    ticked_ = false;
    putPrepayment(Money());
    putReceived(d_ - y_);
    owedRule();
}

void SaleAmounts::reset()
{
    putDiscount(Money());
    owedRule();
}

void ExchangeAmounts::prepaymentRule()
{
    if (active()) {
        k_ = box(std::max(Money(), std::min(p_, d_ - y_ - r_)));
        o_ = box(d_ - r_ - y_ - k_);
    } else {
        k_ = Money();
        o_ = box(d_ - r_ - y_);
    }
}

void ExchangeAmounts::putReceived(Money r)
{
    r_ = box(r);
    prepaymentRule();
}

void ExchangeAmounts::setReceived(Money r) { putReceived(r); }

void ExchangeAmounts::setDiscount(Money y)
{
    y_ = box(y);
    prepaymentRule();
}

void ExchangeAmounts::setTotals(Money returned, Money givenOut)
{
    t_ = box(returned);
    g_ = box(givenOut);
    // refund() compares the totals just stored, so they come first.
    if (refund()) ticked_ = false;
    const Money d = box(abs(g_ - t_));
    d_ = d;
    putReceived(d_);
    if (active()) {
        const Money x = d_ - y_ - r_;
        if (x > p_) putReceived(d_ - p_ - y_);
        else putReceived(Money());
    }
}

void ExchangeAmounts::setPrepaymentTicked(bool ticked)
{
    if (!prepaymentEnabled()) return;
    ticked_ = ticked;
    if (ticked) {
        const Money x = d_ - y_ - r_;
        if (x < p_) {
            putReceived(Money());
        } else {
            putReceived(d_ - y_ - p_);
        }
    } else {
        putReceived(d_ - y_);
    }
}

void ExchangeAmounts::setCustomerPrepaid(Money prepaid)
{
    p_ = box(std::max(Money(), prepaid));
    ticked_ = false;
    putReceived(r_);
}

void ExchangeAmounts::reset()
{
    y_ = Money();
    // Cleared before putReceived, so that its rule takes the unticked branch and zeroes K.
    ticked_ = false;
    putReceived(d_);
}

}  // namespace Sales
