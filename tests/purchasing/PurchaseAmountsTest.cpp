// The payment boxes of the purchase receipt.

#include "purchasing/PurchaseAmounts.h"

#include <gtest/gtest.h>
#include <functional>

using Purchasing::PurchaseAmounts;

namespace {

// One row of the rules table: the supplier's balance, the entries made, and the amounts expected
// afterwards. A negative balance is a prepayment, so -150 means 150 is available to deduct. The
// last field is true only if the deduction box is both enabled and ticked.
struct Case {
    const char* name;
    Money balance;
    std::function<void(PurchaseAmounts&)> act;
    Money paid, discount, owed, deduction;
    bool on;
};

}  // namespace

TEST(PurchaseAmountsTest, Rules)
{
    const std::vector<Case> cases = {
        {"no prepayment: paid follows the payable", Money(20), [](PurchaseAmounts& a) { a.setPayable(Money(100)); },
         Money(100), Money(), Money(), Money(), false},
        {"no prepayment: owed is payable - paid - discount", Money(),
         [](PurchaseAmounts& a) {
             // The payable alone would set paid to 100; the entries after it leave 100 - 50 - 20 =
             // 30 owed.
             a.setPayable(Money(100));
             a.setPaid(Money(50));
             a.setDiscount(Money(20));
         },
         Money(50), Money(20), Money(30), Money(), false},
        {"prepayment 150, payable 100", Money(-150), [](PurchaseAmounts& a) { a.setPayable(Money(100)); }, Money(), Money(), Money(),
         Money(100), true},
        {"prepayment 150, payable 300", Money(-150), [](PurchaseAmounts& a) { a.setPayable(Money(300)); }, Money(), Money(),
         Money(150), Money(150), true},
        {"prepayment 150, payable 300, unticked", Money(-150),
         [](PurchaseAmounts& a) {
             a.setPayable(Money(300));
             // Unticking drops the deduction of 150 and moves the whole 300 to paid, with nothing
             // owed.
             a.setTicked(false);
         },
         Money(300), Money(), Money(), Money(), false},
        {"prepayment 150, payable 300, ticked again", Money(-150),
         [](PurchaseAmounts& a) {
             a.setPayable(Money(300));
             a.setTicked(false);
             // Ticking again does not return to the first state: the remaining 150 now stands as
             // paid, where setting the payable alone left it as owed.
             a.setTicked(true);
         },
         Money(150), Money(), Money(), Money(150), true},
        {"prepayment 150, payable 100, discount 10", Money(-150),
         [](PurchaseAmounts& a) {
             a.setPayable(Money(100));
             // The discount lowers what the prepayment has to cover: 100 - 10 = 90 is deducted out
             // of 150.
             a.setDiscount(Money(10));
         },
         Money(), Money(10), Money(), Money(90), true},
        {"prepayment 150, payable 300, paid 100", Money(-150),
         [](PurchaseAmounts& a) {
             a.setPayable(Money(300));
             // 300 less the deducted 150 and the paid 100 leaves 50 owed.
             a.setPaid(Money(100));
         },
         Money(100), Money(), Money(50), Money(150), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseAmounts a;
        // Each case starts from a new object, and the supplier comes first because the split of
        // the payable depends on the balance.
        a.setSupplier(c.balance);
        c.act(a);
        EXPECT_EQ(a.paid(), c.paid);
        EXPECT_EQ(a.discount(), c.discount);
        EXPECT_EQ(a.owed(), c.owed);
        EXPECT_EQ(a.deductionPosted(), c.deduction);
        EXPECT_EQ(a.deductionEnabled() && a.deductionTicked(), c.on);
    }
}

TEST(PurchaseAmountsTest, ASupplierWithoutPrepaymentCannotDeduct)
{
    PurchaseAmounts a;
    a.setSupplier(Money(-150));
    a.setPayable(Money(100));
    // Another supplier whose balance is exactly 0: the box is disabled.
    a.setSupplier(Money());
    EXPECT_FALSE(a.deductionEnabled());
    EXPECT_EQ(a.deductionPosted(), Money());
    // Clearing the supplier also unticks the box, and the full payable of 100 stands as paid, with
    // nothing left of the earlier deduction.
    a.clearSupplier();
    EXPECT_FALSE(a.deductionTicked());
    EXPECT_EQ(a.paid(), Money(100));
}
