// The forms of document numbers.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/DocumentNumbers.h"

using namespace DocumentNumbers;

TEST(DocumentNumbers, DailyNumbersFollowTheLargerTail)
{
    // The date is written as yyyyMMdd and the "01" passed below goes straight after it, so the
    // parts are CK, 20240501, 01, a dash and the running number. Four digits are a minimum width:
    // 0007 gives 0008, while 9999 grows to 10000 rather than wrapping.
    const QDate day(2024, 5, 1);
    struct Case {
        const char* a;
        const char* b;
        const char* number;
    };
    // The larger text of the two wins, then one more as an integer.
    for (const Case& c : {Case{"", "", "CK2024050101-0001"}, Case{"0007", "", "CK2024050101-0008"},
                          Case{"", "0012", "CK2024050101-0013"}, Case{"0009", "0010", "CK2024050101-0011"},
                          Case{"0099", "0100", "CK2024050101-0101"}, Case{"9999", "0001", "CK2024050101-10000"}})
        EXPECT_EQ(formatDaily(prefixOf(Sequence::Sale), day, QStringLiteral("01"), QString::fromUtf8(c.a), QString::fromUtf8(c.b)),
                  QString::fromUtf8(c.number))
            << c.a << "/" << c.b;
    // The prefixes are joined in list order with a space after each, so the expected text ends in
    // a space too. Exchange and LoanReturn share HH, so the prefix alone cannot tell those two
    // apart.
    QString prefixes;
    for (Sequence s : {Sequence::Sale, Sequence::SaleReturn, Sequence::Purchase, Sequence::PurchaseReturn, Sequence::Exchange,
                       Sequence::Loan, Sequence::LoanReturn, Sequence::SaleOrder, Sequence::PurchaseOrder, Sequence::Transfer,
                       Sequence::Damage, Sequence::Overage, Sequence::Split, Sequence::Bundle})
        prefixes += prefixOf(s) + QLatin1Char(' ');
    EXPECT_EQ(prefixes, QStringLiteral("CK XT RK CT HH JH HH XD CD DB BS BY CF KB "));
}

class DocumentNumbersTest : public ProcOnEngines {};

INSTANTIATE_TEST_SUITE_P(Engines, DocumentNumbersTest, QUTOVU_ENGINES);

TEST_P(DocumentNumbersTest, TimestampFormsCarryTheirPrefixAndTheSecond)
{
    // Day, hour, minute and second are single digits here, so the expected text shows that each is
    // padded to two: 08:05:09 on the 3rd gives 03080509.
    const QDateTime at(QDate(2024, 12, 3), QTime(8, 5, 9));
    struct Case {
        Stamped kind;
        const char* number;
    };
    for (const Case& c : {Case{Stamped::HeldSheet, "T-20241203080509"}, Case{Stamped::Receipt, "SK20241203080509"},
                          Case{Stamped::Payment, "FK20241203080509"}, Case{Stamped::Stocktake, "PD20241203080509"},
                          Case{Stamped::Cash, "CR20241203080509"}, Case{Stamped::CashTransfer, "ZZ20241203080509"}})
        EXPECT_EQ(nextStamped(*db, c.kind, at), QString::fromUtf8(c.number));
}
