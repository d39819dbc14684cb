// The analyses' shared core: the merge of sale and return rows, the summary
// order and operators' work-table names.

#include "db/DbConnection.h"
#include "kit/Analysis.h"

#include <gtest/gtest.h>

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// The last column, lr, is worked out here as je minus cb, so a test row cannot carry a profit that
// disagrees with its amounts: -200 and -120 give -80.
ResultSet groups(std::initializer_list<std::tuple<const char*, const char*, int, const char*, const char*, const char*>> rows)
{
    ResultSet g({Column::of("key"), Column::of("name"), Column::of("zt"), Column::of("sl", true), Column::of("je", true), Column::of("cb", true),
                 Column::of("lr", true)});
    for (const auto& [key, name, zt, sl, je, cb] : rows)
        g.addRow({Value(QString::fromUtf8(key)), Value(QString::fromUtf8(name)), Value(zt), m(sl), m(je), m(cb), m(je) - m(cb)});
    return g;
}

// Rows with zt 4 are sales and rows with zt 5 are returns, which come in negative. The merge shows
// returns as positive in thsl and thje and nets by plain addition: for A, 10 + -2 = 8 pieces, 1000
// + -200 = 800, cost 600 + -120 = 480 and profit 400 + -80 = 320.
TEST(SaleReturnMerge, SaleAndReturnGiveOneNetRowAndReturnsOnlyANegativeOne)
{
    const ResultSet out = saleReturnMerge(groups({{"A", "甲", 5, "-2", "-200", "-120"},
                                                  {"A", "甲改名", 4, "10", "1000", "600"},
                                                  {"B", "乙", 5, "-1", "-30", "-20"}}),
                                          QStringLiteral("key"), {QStringLiteral("name")});
    ASSERT_EQ(out.rowCount(), 2);
    EXPECT_EQ(out.at(0, "name").toString(), QStringLiteral("甲"));  // from the row that inserted the key
    const char* want[][8] = {{"10", "1000", "2", "200", "8", "800", "480", "320"}, {"0", "0", "1", "30", "-1", "-30", "-20", "-10"}};
    const char* fields[] = {"xssl", "xsje", "thsl", "thje", "zsl", "zje", "cb", "lr"};
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < 8; ++f) EXPECT_EQ(out.at(r, QLatin1String(fields[f])).toMoney(), m(want[r][f])) << r << fields[f];
}

// A and C tie at 10 and must keep their input order behind B with 30. D has only a return, so its
// net of -5 goes last.
TEST(SaleReturnMerge, DefaultOrderPutsTheLargestAmountFirstAndKeepsTies)
{
    ResultSet out = saleReturnMerge(groups({{"A", "", 4, "1", "10", "0"}, {"B", "", 4, "1", "30", "0"}, {"C", "", 4, "1", "10", "0"},
                                            {"D", "", 5, "-1", "-5", "0"}}),
                                    QStringLiteral("key"), {});
    defaultOrder(out);
    QStringList keys;
    for (int i = 0; i < out.rowCount(); ++i) keys << out.at(i, "key").toString();
    EXPECT_EQ(keys.join(','), "B,A,C,D");
    // True asks for ascending order here, which brings D's -5 to the front.
    orderRows(out, QStringLiteral("zje"), true);
    EXPECT_EQ(out.at(0, "key").toString(), "D");
    ResultSet empty = saleReturnMerge(groups({}), QStringLiteral("key"), {});
    defaultOrder(empty);
    EXPECT_EQ(empty.rowCount(), 0);
}

}  // namespace
