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
