#pragma once
// The payment boxes of the purchase receipt: payable (D, the lines' total),
// paid (R), discount (Y), owed (O), the supplier's prepayment (P, the
// balance box while it reads "我方预付：") and the part deducted (K). Each
// rule runs when the box it watches changes its shown value (amounts as the
// boxes show them, two decimals), so that the rules chain:
//   payable: R := D; deduction on: X := D - Y - R; P < X: K := P,
//     R := D - P - Y; else K := X, R := 0.
//   paid or discount: deduction on: X := D - Y - R; X >= P: K := P,
//     O := D - R - Y - P; else K := X, O := D - K - R - Y. Off: O := D - R - Y.
//   the box ticked: P <= D - Y: K := P, R := D - Y - P; else K := D - Y - R,
//     R := 0, O := D - K - R - Y. Unticked: K := 0, R := D - Y.
// The deduction is on while the box is both enabled and ticked; the box
// reacts to its ticked state even while disabled.

#include "core/Money.h"

namespace Purchasing {

class PurchaseAmounts {
public:
    Money payable() const { return d_; }
    Money paid() const { return r_; }
    Money discount() const { return y_; }
    Money owed() const { return o_; }
    Money prepaid() const { return p_; }
    Money deduction() const { return k_; }
    bool deductionEnabled() const { return enabled_; }
    bool deductionTicked() const { return ticked_; }
    // What the posting records as YFK_JE.
    Money deductionPosted() const { return enabled_ && ticked_ ? k_ : Money(); }

    // A supplier was loaded with its balance (Provide_Money): at or above 0
    // the box is disabled and K := 0; below 0 P := -balance, K := the
    // smaller of P and D - Y - R, the box is ticked and enabled.
    void setSupplier(Money balance);
    // No supplier: the box is unticked and disabled, K := 0.
    void clearSupplier();
    void setPayable(Money d);
    void setPaid(Money r);
    void setDiscount(Money y);
    void setTicked(bool ticked);

private:
    static Money box(Money v) { return v.rounded(2); }
    bool on() const { return enabled_ && ticked_; }
    void putPaid(Money r);
    void putTicked(bool t);
    void paidRule();
    void tickRule();

    Money d_, r_, y_, o_, p_, k_;
    bool enabled_ = false, ticked_ = false;
};

}  // namespace Purchasing
