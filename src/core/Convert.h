#pragma once
// Conversions shared by every screen: stored date texts, field values as
// money, and amounts in Chinese capital money figures.

#include "Value.h"

#include <QDateTime>
#include <QString>

namespace TDMConv {

// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss" (also "hh:mm") to a date-time;
// throws std::invalid_argument on any other form.
QDateTime ChangeDateTime(const QString& text);

// 0 for null or the empty text; otherwise the value as money (Value::toMoney's
// rule: an integer is whole units); throws std::invalid_argument on a text that
// is not a number.
Money VariantToFloat(const Value& v);

// The amount text in capital money figures (壹拾贰元伍角); throws
// std::invalid_argument on a non-digit in the integer part or the first two
// decimals.
QString DXRmb(const QString& amount);

// Stored forms of dates and times, never from the machine's locale.
inline QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
inline QString dateTimeText(const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

}  // namespace TDMConv
