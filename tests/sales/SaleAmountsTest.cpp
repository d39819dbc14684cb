#include "sales/SaleAmounts.h"

#include <gtest/gtest.h>
#include <functional>

using Sales::SaleAmounts;

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

struct AmountCase {
    const char* name;
    std::function<void(SaleAmounts&)> steps;
    const char *k, *r, *o;
};

}  // namespace

TEST(SaleAmountsTest, RulesReEnterAsTheBoxesDo)
{
    const AmountCase cases[] = {
        {"no prepayment: R follows D", [](SaleAmounts& a) { a.setCustomerPrepaid(Money()); a.setDue(m("500")); }, "0", "500", "0"},
        {"discount lowers what is owed", [](SaleAmounts& a) { a.setDue(m("500")); a.setDiscount(m("10")); }, "0", "500", "-10"},
        {"part paid leaves a debt", [](SaleAmounts& a) { a.setDue(m("2210")); a.setDiscount(m("10")); a.setReceived(m("2000")); },
         "0", "2000", "200"},
        {"P 300, D 500, ticking", [](SaleAmounts& a) { a.setCustomerPrepaid(m("300")); a.setDue(m("500")); a.setPrepaymentTicked(true); },
         "300", "200", "0"},
        {"P 300, D 500, unticking",
         [](SaleAmounts& a) { a.setCustomerPrepaid(m("300")); a.setDue(m("500")); a.setPrepaymentTicked(true); a.setPrepaymentTicked(false); },
         "0", "500", "0"},
        {"P 300, D 200, Y 20, ticking",
         [](SaleAmounts& a) { a.setCustomerPrepaid(m("300")); a.setDue(m("200")); a.setDiscount(m("20")); a.setPrepaymentTicked(true); },
         "180", "0", "0"},
        // K never goes below 0: the surplus shows as a negative debt.
        {"ticked, R 600 above D 500",
         [](SaleAmounts& a) { a.setCustomerPrepaid(m("300")); a.setDue(m("500")); a.setPrepaymentTicked(true); a.setReceived(m("600")); },
         "0", "600", "-100"},
        {"ticked, lines change D", [](SaleAmounts& a) { a.setCustomerPrepaid(m("300")); a.setDue(m("500")); a.setPrepaymentTicked(true); a.setDue(m("800")); },
         "300", "0", "500"},
        {"no prepaid balance: ticking is ignored", [](SaleAmounts& a) { a.setDue(m("100")); a.setPrepaymentTicked(true); }, "0", "100", "0"},
        {"boxes show two decimals", [](SaleAmounts& a) { a.setDue(m("10.3456")); }, "0", "10.35", "0"},
        {"a new customer unticks", [](SaleAmounts& a) { a.setCustomerPrepaid(m("300")); a.setDue(m("500")); a.setPrepaymentTicked(true); a.setCustomerPrepaid(Money()); },
         "0", "500", "0"},
    };
    for (const AmountCase& c : cases) {
        SaleAmounts a;
        c.steps(a);
        EXPECT_EQ(a.prepaymentUsed(), m(c.k)) << c.name;
        EXPECT_EQ(a.received(), m(c.r)) << c.name;
        EXPECT_EQ(a.owed(), m(c.o)) << c.name;
        EXPECT_EQ(a.due() - a.received() - a.discount() - a.prepaymentUsed(), a.owed()) << c.name;
    }
}
