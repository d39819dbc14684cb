#include "core/Value.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Column {
    const char* what;
    int rows;
    std::function<QString(int)> text;  // the text of row r
};

// Mostly repeated, mostly distinct, long and empty texts, one column each,
// read together as a result would be read: every cell equals its plain
// decoding, whether it was shared, remembered or decoded afresh.
TEST(TextCells, EveryCellEqualsItsDecoding)
{
    const std::vector<Column> columns{
        {"one kind", 5000, [](int) { return QStringLiteral("普通会员"); }},
        {"dates over a year", 5000, [](int r) { return QStringLiteral("2024-%1-%2").arg(1 + r % 12, 2, 10, QLatin1Char('0')).arg(1 + r % 28, 2, 10, QLatin1Char('0')); }},
        {"distinct", 5000, [](int r) { return QStringLiteral("王会员%1").arg(r); }},
        {"distinct, then one kind", 5000, [](int r) { return r < 2500 ? QStringLiteral("号%1").arg(r) : QStringLiteral("同"); }},
        {"long", 5000, [](int r) { return QString(70, QChar(u'长')) + QString::number(r % 3); }},
        {"empty", 5000, [](int) { return QString(); }},
    };
    TextCells cells(int(columns.size()));
    for (int r = 0; r < 5000; ++r)
        for (int c = 0; c < int(columns.size()); ++c) {
            const QByteArray utf8 = columns[size_t(c)].text(r).toUtf8();
            const QString got = cells.text(c, utf8.constData(), utf8.size());
            ASSERT_EQ(got, QString::fromUtf8(utf8)) << columns[size_t(c)].what << " row " << r;
            ASSERT_FALSE(got.isNull()) << columns[size_t(c)].what << " row " << r;  // an empty text is not null
        }
}

TEST(TextCells, ALongColumnSharesItsRepeatedTexts)
{
    TextCells cells(2);
    const QByteArray kind = QStringLiteral("普通会员").toUtf8();
    std::vector<QString> kinds, numbers;
    for (int r = 0; r < 2000; ++r) {
        kinds.push_back(cells.text(0, kind.constData(), kind.size()));
        const QByteArray n = QByteArray::number(r);
        numbers.push_back(cells.text(1, n.constData(), n.size()));
    }
    // A short result decodes each cell; a long one shares from then on.
    EXPECT_NE(kinds[0].constData(), kinds[1].constData());
    EXPECT_EQ(kinds[1000].constData(), kinds[1999].constData());
    // A string shared with the column is still the caller's own to change.
    kinds[1999].append(u'甲');
    EXPECT_EQ(kinds[1000], QStringLiteral("普通会员"));
    EXPECT_EQ(numbers[1999], QStringLiteral("1999"));
}

}  // namespace
