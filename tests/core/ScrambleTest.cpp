// The card-key scrambler: every byte from 1 to 254 comes back, the same
// text scrambles differently, and broken input is refused.

#include "core/Scramble.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(ScrambleTest, RoundTripsAndVaries)
{
    QString every;
    for (int b = 1; b <= 254; ++b) every += QChar(b);
    for (const QString& t : {QString(), QStringLiteral("a"), QStringLiteral("ffffff"), QStringLiteral("0123456789ab"), every}) {
        for (const QString& key : {QStringLiteral("mbtqxe"), QString()}) {
            const QString hex = Scramble::ScrambleText(t, key);
            EXPECT_EQ(hex.size(), 2 * (1 + t.size()));
            EXPECT_EQ(hex, hex.toUpper());
            QString back;
            ASSERT_TRUE(Scramble::UnscrambleText(hex, key, back));
            EXPECT_EQ(back, t);
        }
    }
    // A random start: twenty scramblings of one text are not all the same.
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) seen.insert(Scramble::ScrambleText(QStringLiteral("a1b2c3"), QStringLiteral("mbtqxe")));
    EXPECT_GT(seen.size(), 1);
    // Another key word does not give the text back.
    QString other;
    ASSERT_TRUE(Scramble::UnscrambleText(Scramble::ScrambleText(QStringLiteral("a1b2c3"), QStringLiteral("mbtqxe")), QStringLiteral("zzzzzz"), other));
    EXPECT_NE(other, QStringLiteral("a1b2c3"));

    QString out = QStringLiteral("x");
    EXPECT_TRUE(Scramble::UnscrambleText(QString(), QStringLiteral("k"), out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(Scramble::UnscrambleText(QStringLiteral("7F"), QStringLiteral("k"), out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(Scramble::UnscrambleText(QStringLiteral("7FZZ"), QStringLiteral("k"), out));
    // A single trailing digit is ignored.
    const QString hex = Scramble::ScrambleText(QStringLiteral("ab"), QStringLiteral("k"));
    ASSERT_TRUE(Scramble::UnscrambleText(hex + QLatin1Char('1'), QStringLiteral("k"), out));
    EXPECT_EQ(out, QStringLiteral("ab"));
}
