#pragma once
// The amounts of a customer sheet: due (D), received (R), discount (Y),
// owed (O), the customer's prepaid balance (P) and the part of it used (K).
// Every amount is held as its box shows it, rounded to two decimals; the
// rules re-enter one another as the boxes' change handlers do:
//   the owed rule (R or Y changes): ticked prepayment: K := max(0, min(P, D - Y - R)),
//      O := D - R - Y - K; otherwise O := D - R - Y.
//   the due rule (D changes): R := D; with the prepayment ticked, X := D - Y - R:
//      P < X: K := P, R := D - P - Y; else K := X, R := 0.
//   the prepayment rule (the prepayment box is clicked): ticked: P <= D - Y: K := P,
//      R := D - Y - P; else K := D - Y - R, R := 0, then O := D - K - R - Y.
//      Unticked: K := 0, R := D - Y.
// K never goes below 0, so a received amount above D - Y leaves O below 0
// (the sheet then asks whether to keep the rest as a prepayment).

#include "core/Money.h"

namespace Sales {

class SaleAmounts {
public:
    Money due() const { return d_; }
    Money received() const { return r_; }
    Money discount() const { return y_; }
    Money owed() const { return o_; }
    Money prepaid() const { return p_; }
    Money prepaymentUsed() const { return k_; }  // 0 while the box is unticked
    bool prepaymentEnabled() const { return enabled_; }
    bool prepaymentTicked() const { return ticked_; }
    // What the posting records as YFK_JE.
    Money prepaymentPosted() const { return enabled_ && ticked_ ? k_ : Money(); }

    // The customer was chosen: P is its prepaid balance (0 for none); the
    // box is enabled exactly when P is above 0, and is unticked (the prepayment rule).
    void setCustomerPrepaid(Money prepaid);
    void setDue(Money d);         // the due rule
    void setReceived(Money r);    // the owed rule
    void setDiscount(Money y);    // the owed rule
    void setPrepaymentTicked(bool ticked);  // the prepayment rule
    // A new sheet: Y := 0.
    void reset();

private:
    static Money box(Money v) { return v.rounded(2); }
    void putReceived(Money r);
    void putDiscount(Money y);
    void putPrepayment(Money k) { k_ = box(k); }
    void owedRule();
    bool active() const { return enabled_ && ticked_; }

    Money d_, r_, y_, o_, p_, k_;
    bool enabled_ = false, ticked_ = false;
};

// The amounts of an exchange sheet: the returned total T and the given-out
// total G give D = |G - T|; G >= T collects (paid is "实收金额："), G < T
// refunds ("实退金额："). Collecting follows the sale's owed and due rules; a click
// on the prepayment box with X := D - Y - R: X < P: K := X, R := 0; else
// K := P, R := D - Y - P. Refunding, the prepayment box is unticked and
// disabled and nothing is deducted. K never goes below 0.
class ExchangeAmounts {
public:
    Money returnedTotal() const { return t_; }
    Money givenOutTotal() const { return g_; }
    bool refund() const { return g_ < t_; }
    Money due() const { return d_; }
    Money received() const { return r_; }
    Money discount() const { return y_; }
    Money owed() const { return o_; }
    Money prepaid() const { return p_; }
    Money prepaymentUsed() const { return k_; }
    bool prepaymentEnabled() const { return p_ > Money() && !refund(); }
    bool prepaymentTicked() const { return ticked_; }
    Money prepaymentPosted() const { return active() ? k_ : Money(); }

    void setCustomerPrepaid(Money prepaid);
    void setTotals(Money returned, Money givenOut);
    void setReceived(Money r);
    void setDiscount(Money y);
    void setPrepaymentTicked(bool ticked);
    void reset();

private:
    static Money box(Money v) { return v.rounded(2); }
    bool active() const { return prepaymentEnabled() && ticked_; }
    void putReceived(Money r);
    void prepaymentRule();

    Money t_, g_, d_, r_, y_, o_, p_, k_;
    bool ticked_ = false;
};

}  // namespace Sales
