#include "core/Money.h"

#include <gtest/gtest.h>

#include <limits>

// The edges of the type: the largest and smallest amounts parse exactly;
// one step beyond them (also by rounding the fifth decimal) is refused,
// never wrapped to the other sign.
TEST(MoneyRange, ParsingBeyondTheRangeIsRefused)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case { const char* text; bool ok; int64_t raw; };
    const Case cases[] = {
        {"922337203685477.5807", true, kMax},
        {"922,337,203,685,477.5807", true, kMax},
        {"922337203685477.58074", true, kMax},
        {"-922337203685477.5808", true, kMin},
        {"-922337203685477.58075", true, kMin},  // rounds onto the smallest amount
        {"922337203685477.5808", false, 0},
        {"922337203685477.58075", false, 0},     // rounds beyond it
        {"922337203685477.9999", false, 0},
        {"-922337203685477.5809", false, 0},
        {"922337203685478", false, 0},
        {"-922337203685478", false, 0},
        {"99999999999999999999", false, 0},
        {"00000000000000000000922337203685477", true, 922337203685477 * Money::Scale},
    };
    for (const Case& c : cases) {
        Money m = Money(7);
        EXPECT_EQ(Money::tryParse(QString::fromLatin1(c.text), m), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(m.raw(), c.raw) << c.text;
        } else {
            EXPECT_EQ(m, Money(7)) << c.text;  // left as it was
            EXPECT_THROW(Money::parse(QString::fromLatin1(c.text)), std::invalid_argument) << c.text;
        }
    }
}

// A product rounds the same whether it fits 64 bits or not: half away from
// zero, on both sides of the edge where the arithmetic changes.
TEST(MoneyRange, ProductsRoundAlikeOnBothSidesOfSixtyFourBits)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const auto reference = [](int64_t a, int64_t b) {
        const __int128 p = __int128(a) * b;
        const __int128 n = p < 0 ? -p : p;
        __int128 q = n / Money::Scale;
        if (n % Money::Scale * 2 >= Money::Scale) ++q;
        return p < 0 ? -q : q;
    };
    struct Case { int64_t a, b; };
    const Case cases[] = {
        {5, 1000},          // 0.5 of the last digit: away from zero
        {-5, 1000},
        {4999, 1},
        {-4999, 1},
        {19990000, 30000},
        {-19990000, 30000},
        {kMax, 1},          // fits: 64-bit product
        {kMin, 1},          // the smallest product: the 128-bit way
        {kMin + 1, 1},
        {kMax, 2},          // overflows 64 bits
        {kMin, -1},
        {3037000499, 3037000499},  // just under 2^63
        {3037000500, 3037000500},  // just over
        {-3037000500, 3037000500},
        {kMax, 10000},
        {kMin, 10000},
    };
    for (const Case& c : cases) {
        const __int128 want = reference(c.a, c.b);
        if (want > kMax || want < kMin) {
            EXPECT_THROW(Money::mulRaw(c.a, c.b), std::overflow_error) << c.a << " * " << c.b;
        } else {
            EXPECT_EQ(Money::mulRaw(c.a, c.b), int64_t(want)) << c.a << " * " << c.b;
            EXPECT_EQ(Money::mulRaw(c.b, c.a), int64_t(want)) << c.b << " * " << c.a;
        }
    }
}
