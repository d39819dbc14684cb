/*
 * Tests the fixed-point amount type and the SQL functions that calculate with it. An amount is a
 * whole number of ten-thousandths, so 0.3 is 3000, and sums are exact while products and quotients
 * round half away from zero to four decimals. The tests go from parsing and formatting through
 * arithmetic and raw products to the database, where the same figures have to come out of mmul and
 * mdiv.
 */
#include "db/DbConnection.h"
#include "core/Money.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Money, ParseAndFormatRoundHalfAwayFromZero)
{
    struct Case { const char* in; const char* two; const char* three; const char* exact; };
    // Formatting starts from the four stored decimals: 1.23456 is first stored as 1.2346 and then
    // shown as 1.235 or 1.23. The negative rows prove that rounding goes away from zero and not
    // upwards: -0.005 becomes -0.01.
    const Case cases[] = {
        {"0", "0.00", "0.000", "0"},
        {"12.5", "12.50", "12.500", "12.5"},
        {"-0.005", "-0.01", "-0.005", "-0.005"},
        {"0.005", "0.01", "0.005", "0.005"},
        {"1.23456", "1.23", "1.235", "1.2346"},  // fifth decimal rounds the fourth
        {"-2.00005", "-2.00", "-2.000", "-2.0001"},
        {"1,234.5", "1234.50", "1234.500", "1234.5"},
        {"  7 ", "7.00", "7.000", "7"},
    };
    for (const auto& c : cases) {
        const Money m = Money::parse(QString::fromUtf8(c.in));
        EXPECT_EQ(m.format(2), QString::fromUtf8(c.two)) << c.in;
        EXPECT_EQ(m.format(3), QString::fromUtf8(c.three)) << c.in;
        EXPECT_EQ(m.toString(), QString::fromUtf8(c.exact)) << c.in;
    }
    Money out;
    for (const char* bad : {"abc", "1.2.3", "-", "1e5", "12a"}) EXPECT_FALSE(Money::tryParse(QString::fromUtf8(bad), out)) << bad;
    // A null text is accepted as zero, unlike the malformed texts above.
    EXPECT_TRUE(Money::tryParse(QString(), out));
    EXPECT_TRUE(out.isZero());
}

TEST(Money, ThreeStepsOfOneTenthLeaveExactlyZero)
{
    Money batch = Money::parse(QStringLiteral("0.3"));
    // In raw units this is 3000 - 3 * 1000 = 0. The same steps in double would leave a tiny
    // remainder.
    for (int i = 0; i < 3; ++i) batch -= Money::parse(QStringLiteral("0.1"));
    EXPECT_TRUE(batch.isZero());
    EXPECT_EQ(batch.raw(), 0);
}

TEST(Money, ProductsAndQuotientsRoundAtEachStep)
{
    EXPECT_EQ((Money::parse("0.3333") * Money::parse("3")).toString(), "0.9999");
    EXPECT_EQ((Money(1) / Money(3)).toString(), "0.3333");
    EXPECT_EQ((Money(2) / Money(3)).toString(), "0.6667");
    // The quotient is rounded to 0.3333 before it is multiplied, so the result is 0.9999 and not
    // 1.
    EXPECT_EQ((Money(1) / Money(3) * Money(3)).toString(), "0.9999");
    // The rounding happens in parse here: -1.00005 is already -1.0001 before the product.
    EXPECT_EQ((Money::parse("-1.00005") * Money(1)).toString(), "-1.0001");
    EXPECT_EQ((Money::parse("0.0001") * Money::parse("0.5")).toString(), "0.0001");  // 0.00005 away from zero
    // Division by zero throws; no amount could stand for the result.
    EXPECT_THROW(Money(1) / Money(), std::domain_error);
}

// Products that fit 64 bits and those that do not round alike, half away
// from zero on both sides of zero; a result past the range is refused.
TEST(Money, WideAndNarrowProductsRoundAlike)
{
    // Multiplying by 2 just stays within 64 bits, while 20000 goes far past them, yet that result
    // fits again after the division by 10000.
    const int64_t third = std::numeric_limits<int64_t>::max() / 3;  // 3074457345618258602
    struct Case { int64_t a, b, raw; };
    // raw is a * b / 10000, rounded. For 15000 and 1 that is 1.5, giving 2; for 4999 and 1 it is
    // 0.4999, giving 0. In the last rows the exact quotient ends in .5, which a detour through
    // double would lose.
    const Case cases[] = {
        {5, 1000, 1},                                // 0.5 of the last place
        {-5, 1000, -1},       {4999, 1, 0},          {-4999, 1, 0},
        {15000, 1, 2},        {-15000, 1, -2},
        {third, 2, 614891469123652},              // fits 64 bits
        {third, -2, -614891469123652},
        {third, 20000, 2 * third},                   // past 64 bits
        {third, 5001, 1537536118543691127},
        {1000000000000000001, 15000, 1500000000000000002},  // past 64 bits, a half
        {-1000000000000000001, 15000, -1500000000000000002},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Money::mulRaw(c.a, c.b), c.raw) << c.a << " * " << c.b;
        // Swapping the factors must not change the result or the rounding.
        EXPECT_EQ(Money::mulRaw(c.b, c.a), c.raw) << c.b << " * " << c.a;
    }
    // The quotient would be four times third, about 1.23e19, above the 64-bit limit of about
    // 9.22e18.
    EXPECT_THROW(Money::mulRaw(third, 40000), std::overflow_error);
}

// The SQL functions give the same figures as Money, and a batch stored as
// 0.3 and consumed in three steps of 0.1 drops out of a "> 0" filter.
TEST(Money, SqlFunctionsAgreeWithMoneyAndStayExact)
{
    TestHome home;
    DbConnection db(home.file("m.db"));
    db.execute("create table t(id integer primary key, dj MONEY, sl MONEY, dzl MONEY, T_SL MONEY)");
    struct Row { const char* dj; const char* sl; const char* dzl; };
    const Row rows[] = {{"12.35", "3", "0.95"}, {"0.3333", "3", "1"}, {"1999.99", "0.5", "0.885"},
                        {"7.77", "-2", "0.333"}, {"0.0049", "1", "0.5"}};
    for (const auto& r : rows)
        db.execute("insert into t(dj,sl,dzl,T_SL) values(:v0,:v1,:v2,:v3)",
                   {Money::parse(r.dj), Money::parse(r.sl), Money::parse(r.dzl), Money::parse("0.3")});
    // The nested mmul rounds after each product, so the order of the factors is part of the
    // result. Sorting by id lines the rows up with expected.
    const ResultSet rs = db.select("select dj, sl, dzl, mmul(mmul(dj,sl),dzl) as je from t order by id");
    ASSERT_EQ(rs.rowCount(), 5);
    // The last row is a tie: 0.0049 * 0.5 is 0.00245, which rounds away from zero to 0.0025.
    const char* expected[] = {"35.1975", "0.9999", "884.9956", "-5.1748", "0.0025"};
    for (int i = 0; i < rs.rowCount(); ++i) {
        const Money je = rs.at(i, "je").toMoney();
        // Multiplies in the same order as the SQL, so both sides round at the same steps.
        EXPECT_EQ(je, rs.at(i, "dj").toMoney() * rs.at(i, "sl").toMoney() * rs.at(i, "dzl").toMoney());
        EXPECT_EQ(je.toString(), expected[i]) << i;
    }
    EXPECT_EQ(db.scalar("select mdiv(:v0,:v1)", {Money(2), Money(3)}).toMoney().toString(), "0.6667");

    for (int step = 0; step < 3; ++step)
        db.execute("update t set T_SL = T_SL - :v0 where id = 1", {Money::parse("0.1")});
    EXPECT_EQ(db.scalar("select T_SL from t where id = 1").toMoney(), Money());
    // Only row 1 was consumed; the other four still hold 0.3.
    EXPECT_EQ(db.scalar("select count(*) from t where T_SL > 0").toInt(), 4);
    // The column holds whole raw units and no floating-point value, which is why the subtraction
    // in SQL reaches exactly zero.
    EXPECT_EQ(db.scalar("select typeof(T_SL) from t where id = 1").toString(), "integer");
}
