// Shared codes and the forms of document numbers.

#include "db/Codes.h"

#include <gtest/gtest.h>

using namespace Codes;

// A daily number is the prefix, the date as eight digits, the operator code, a dash and the
// sequence padded to four digits. With no earlier number on either side the sequence starts at 1.
TEST(Codes, DailyNumbersFollowTheOperatorSequence)
{
    const QDate day(2024, 5, 1);
    EXPECT_EQ(dailyNumber(PrefixSale, day, QStringLiteral("01"), nextSequence(QString(), QString())),
              QStringLiteral("CK2024050101-0001"));
    struct Case {
        const char* a;
        const char* b;
        int next;
    };
    // The larger text of the two wins, then one more as an integer.
    for (const Case& c : {Case{"", "", 1}, Case{"0007", "", 8}, Case{"", "0012", 13}, Case{"0009", "0010", 11},
                          Case{"0099", "0100", 101}, Case{"9999", "0001", 10000}})
        EXPECT_EQ(nextSequence(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.next) << c.a << "/" << c.b;
    EXPECT_EQ(dailyNumber(PrefixSaleReturn, day, QStringLiteral("02"), 12), QStringLiteral("XT2024050102-0012"));
}

TEST(Codes, TimestampAndHeldSheetForms)
{
    const QDateTime at(QDate(2024, 12, 3), QTime(8, 5, 9));
    EXPECT_EQ(timestampNumber(PrefixStocktaking, at), QStringLiteral("PD20241203080509"));
    EXPECT_EQ(heldSheetNumber(at), QStringLiteral("T-20241203080509"));
    // This form takes only the seconds of the time: 08:05:09 adds 09 after the date, then the
    // sequence.
    EXPECT_EQ(secondNumber(PrefixRepair, at, 3), QStringLiteral("WX2024120309-0003"));
}

TEST(Codes, MovementKindSets)
{
    QString serial, in, out;
    // Runs one past each end: kinds 1 to 16 each fall in exactly one of inbound and outbound, 0
    // and 17 in neither.
    for (int k = 0; k <= 17; ++k) {
        if (isSerialStockKind(k)) serial += QString::number(k) + QLatin1Char(',');
        if (isInboundKind(k)) in += QString::number(k) + QLatin1Char(',');
        if (isOutboundKind(k)) out += QString::number(k) + QLatin1Char(',');
    }
    // Ties the C++ rule to the list used in SQL; both must name the same kinds in ascending order.
    EXPECT_EQ(serial, SerialStockKindsSql + QLatin1Char(','));
    EXPECT_EQ(in, QStringLiteral("1,2,5,8,10,12,13,16,"));
    EXPECT_EQ(out, QStringLiteral("3,4,6,7,9,11,14,15,"));
    EXPECT_EQ(ztsm(MoveTransferOut), QStringLiteral("调拔出库"));
    EXPECT_EQ(ztsm(MoveBundleIn), QStringLiteral("捆绑增加"));
    EXPECT_TRUE(ztsm(17).isEmpty());
    EXPECT_EQ(reversalRecordKind(CkSale), 4);
}
