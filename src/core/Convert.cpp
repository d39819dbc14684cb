/*
 * Converts text and database values into dates and money, and writes amounts in Chinese capital
 * numerals. The functions are independent of each other and keep no state between calls.
 */
#include "Convert.h"

#include <QRegularExpression>
#include <stdexcept>

namespace TDMConv {

// Accepts a date alone or with a time, with one- or two-digit parts such as "2024-3-5 9:07";
// missing time parts count as zero. The pattern checks only the shape, so "2023-02-30" matches but
// fails isValid() and throws.
QDateTime ChangeDateTime(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?$"));
    const auto m = re.match(text.trimmed());
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QTime t(0, 0, 0);
        if (m.capturedLength(4) > 0)
            t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
        if (d.isValid() && t.isValid()) return QDateTime(d, t);
    }
    throw std::invalid_argument(("'" + text + "' 不是有效的日期时间").toStdString());
}

Money VariantToFloat(const Value& v)
{
    if (v.isEmpty()) return Money();
    switch (v.type()) {
    case Value::Type::Money:
    case Value::Type::Int:
    case Value::Type::Real: return v.toMoney();
    default: return Money::parse(v.toString());
    }
}

// Works on the text, digit by digit from the right, so no rounding occurs: decimals after the
// second are ignored. "1005.20" first gives 壹仟零零伍, folds to 壹仟零伍 and ends as 壹仟零伍元贰角.
QString DXRmb(const QString& amountIn)
{
    static const QString figures = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    auto figure = [&](QChar c) -> QString {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw std::invalid_argument(("'" + amountIn + "' 不是有效的金额").toStdString());
        return QString(figures[c.unicode() - '0']);
    };

    QString text = amountIn.trimmed();
    QString sign;
    if (text.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("负");
        text.remove(0, 1);
    }
    QString intPart = text;
    QString decimals;
    bool hasDecimals = false;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = text.left(dot);
        decimals = text.mid(dot + 1, 200);
        hasDecimals = true;
    }

    QString result;
    const qsizetype len = intPart.size();
    for (qsizetype i = 0; i < len; ++i) {
        const QChar c = intPart[len - 1 - i];
        const QString fig = figure(c);
        const bool leftmost = i == len - 1;
        if (c == QLatin1Char('0')) {
            // A leading 0 (the amount 0 itself) contributes nothing; other
            // zeros hold their place and are folded below.
            if (!leftmost) result = fig + result;
        } else {
            QString unit;
            // i is the place counted from the right, 0 for the ones. Places 5 to 7 add 万 only if
            // no lower digit has brought it: 120000 gives 壹拾贰万, while 100000 needs it at place 5
            // for 壹拾万.
            if (i >= 1 && i <= 4) unit = QString(QStringLiteral("拾佰仟万")[int(i - 1)]);
            else if (i >= 5 && i <= 7) {
                unit = QString(QStringLiteral("拾佰仟")[int(i - 5)]);
                if (!result.contains(QStringLiteral("万"))) unit += QStringLiteral("万");
            } else if (i >= 9 && i <= 12) unit = QString(QStringLiteral("拾佰仟万")[int(i - 9)]);
            result = fig + unit + result;
        }
        // The digit at place 8 has just been put in front, so 亿 goes in right after it, even when
        // that digit is 零.
        if (i == 8) result.insert(1, QStringLiteral("亿"));
    }
    while (result.contains(QStringLiteral("零零"))) result.replace(QStringLiteral("零零"), QStringLiteral("零"));
    if (result.size() > 1 && result.endsWith(QStringLiteral("零"))) result.chop(1);
    {
        // A zero before 亿 is dropped: 1000000000 stands at 壹拾零亿 here and becomes 壹拾亿.
        const qsizetype p = result.indexOf(QStringLiteral("零亿"));
        if (p >= 0) result.remove(p, 1);
    }

    if (hasDecimals) {
        result += QStringLiteral("元");
        if (decimals.size() >= 1) result += figure(decimals[0]) + QStringLiteral("角");
        if (decimals.size() >= 2) result += figure(decimals[1]) + QStringLiteral("分");
        const QString zz = QStringLiteral("零角零分");
        // No jiao and no fen closes the amount with 整: "12.00" gives 壹拾贰元整.
        if (result.contains(zz)) {
            result.remove(zz);
            result += QStringLiteral("整");
        }
        const bool zj = result.contains(QStringLiteral("零角"));
        const bool zf = result.contains(QStringLiteral("零分"));
        if (zj && zf) {
            result.remove(QStringLiteral("零角"));
        } else if (zj) {
            // Only 角 goes and 零 stays as the gap mark: "12.05" gives 壹拾贰元零伍分.
            result.remove(result.indexOf(QStringLiteral("零角")) + 1, 1);
        } else if (zf) {
            // A zero fen is cut off: "12.50" gives 壹拾贰元伍角.
            result.truncate(result.indexOf(QStringLiteral("零分")));
        }
    } else {
        result = result.isEmpty() ? QStringLiteral("零元整") : result + QStringLiteral("元整");
    }
    return sign + result;
}

}  // namespace TDMConv
