/*
 * Turns movement kinds into their stored texts and builds document numbers from a prefix, a date
 * or time and, in some forms, a sequence. Nothing here keeps state or reads the clock: the caller
 * passes the moment and the sequence, which for daily numbers can come from nextSequence.
 */
#include "Codes.h"

namespace Codes {

QString ztsm(int kind)
{
    // Exchange, count and repair labour texts share a kind with another text, so they are never
    // returned here.
    switch (kind) {
    case MoveOpening: return ZtsmOpening;
    case MovePurchase: return ZtsmPurchase;
    case MovePurchaseReturn: return ZtsmPurchaseReturn;
    case MoveSale: return ZtsmSale;
    case MoveSaleReturn: return ZtsmSaleReturn;
    case MoveRepair: return ZtsmRepairPart;
    case MoveTransferOut: return ZtsmTransferOut;
    case MoveTransferIn: return ZtsmTransferIn;
    case MoveDamage: return ZtsmDamage;
    case MoveOverage: return ZtsmOverage;
    case MoveSplitOut: return ZtsmSplitOut;
    case MoveSplitIn: return ZtsmSplitIn;
    case MoveBundleIn: return ZtsmBundleIn;
    case MoveBundleOut: return ZtsmBundleOut;
    case MoveLoanOut: return ZtsmLoanOut;
    case MoveLoanReturn: return ZtsmLoanReturn;
    default: return QString();
    }
}

int nextSequence(const QString& last1, const QString& last2)
{
    const QString a = last1.trimmed();
    const QString b = last2.trimmed();
    // Compared as text, which agrees with number order when both have equal width: "0009" and
    // "0012" give 13.
    const QString larger = QString::compare(a, b) >= 0 ? a : b;
    if (larger.isEmpty()) return 1;
    // Text that is no integer converts to 0, so the result is 1.
    return larger.toInt() + 1;
}

QString dailyNumber(const QString& prefix, const QDate& date, const QString& useId, int sequence)
{
    // Four digits is a minimum width: 12 becomes "0012", while 10000 keeps all five.
    return prefix + date.toString(QStringLiteral("yyyyMMdd")) + useId + QLatin1Char('-') +
           QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

QString timestampNumber(const QString& prefix, const QDateTime& at)
{
    return prefix + at.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString secondNumber(const QString& prefix, const QDateTime& at, int sequence)
{
    // Hour and minute are left out: 10:20:37 on 2024-05-01 with sequence 5 gives "2024050137-0005"
    // after the prefix.
    return prefix + at.toString(QStringLiteral("yyyyMMddss")) + QLatin1Char('-') +
           QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

QString heldSheetNumber(const QDateTime& at) { return PrefixHeld + at.toString(QStringLiteral("yyyyMMddhhmmss")); }

}  // namespace Codes
