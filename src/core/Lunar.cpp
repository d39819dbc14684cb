/*
 * Turns solar dates into lunar ones and writes dates in six styles. SolarToLunar counts days from
 * a fixed start and takes off whole years, then months, using the lengths that LunarYearDays and
 * LunarMonthDays get from two tables; LunarLeapMonth tells which month, if any, is repeated. The
 * tables cover lunar 1901 to 2050, and the days of early 1901 that still belong to lunar 1900 are
 * handled apart. Only style 1 of LunarDateFormat uses the lunar date.
 */
#include "Lunar.h"

#include <cstdint>

namespace {

constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2050;

// Month lengths, one value a lunar year from 1901: from bit 15 down, the
// months in the order they occur (a leap month right after the month it
// repeats); a set bit is a month of 30 days.
constexpr uint16_t kMonthBits[kLastYear - kFirstYear + 1] = {
    0x4ae0, 0xa570, 0x5268, 0xd260, 0xd950, 0x6aa8, 0x56a0, 0x9ad0, 0x4ae8, 0x4ae0,  // 1901
    0xa4d8, 0xa4d0, 0xd250, 0xd548, 0xb550, 0x56a0, 0x96d0, 0x95b0, 0x49b8, 0x49b0,  // 1911
    0xa4b0, 0xb258, 0x6a50, 0x6d40, 0xada8, 0x2b60, 0x9570, 0x4978, 0x4970, 0x64b0,  // 1921
    0xd4a0, 0xea50, 0x6d48, 0x5ad0, 0x2b60, 0x9370, 0x92e0, 0xc968, 0xc950, 0xd4a0,  // 1931
    0xda50, 0xb550, 0x56a0, 0xaad8, 0x25d0, 0x92d0, 0xc958, 0xa950, 0xb4a8, 0x6ca0,  // 1941
    0xb550, 0x55a8, 0x4da0, 0xa5b0, 0x52b8, 0x52b0, 0xa950, 0xe950, 0x6aa0, 0xad50,  // 1951
    0xab50, 0x4b60, 0xa570, 0xa570, 0x5260, 0xe930, 0xd950, 0x5aa8, 0x56a0, 0x96d0,  // 1961
    0x4ae8, 0x4ad0, 0xa4d0, 0xd268, 0xd250, 0xd528, 0xb540, 0xb6a0, 0x96d0, 0x95b0,  // 1971
    0x49b0, 0xa4b8, 0xa4b0, 0xb258, 0x6a50, 0x6d40, 0xada0, 0xab60, 0x9370, 0x4978,  // 1981
    0x4970, 0x64b0, 0x6a50, 0xea50, 0x6b28, 0x5ac0, 0xab60, 0x9368, 0x92e0, 0xc960,  // 1991
    0xd4a8, 0xd4a0, 0xda50, 0x5aa8, 0x56a0, 0xaad8, 0x25d0, 0x92d0, 0xc958, 0xa950,  // 2001
    0xb4a0, 0xb550, 0xb550, 0x55a8, 0x4ba0, 0xa5b0, 0x52b8, 0x52b0, 0xa930, 0x74a8,  // 2011
    0x6aa0, 0xad50, 0x4da8, 0x4b60, 0x9570, 0xa4e0, 0xd260, 0xe930, 0xd530, 0x5aa0,  // 2021
    0x6b50, 0x96d0, 0x4ae8, 0x4ad0, 0xa4d0, 0xd258, 0xd250, 0xd520, 0xdaa0, 0xb5a0,  // 2031
    0x56d0, 0x4ad8, 0x49b0, 0xa4b8, 0xa4b0, 0xaa50, 0xb528, 0x6d20, 0xada0, 0x55b0,  // 2041
};

// Leap months, two years a byte: 1901 + 2k in the high half of byte k.
constexpr uint8_t kLeapMonths[(kLastYear - kFirstYear + 1) / 2] = {
    0x00, 0x50, 0x04, 0x00, 0x20, 0x60, 0x05, 0x00, 0x20, 0x70,  // 1901
    0x05, 0x00, 0x40, 0x02, 0x06, 0x00, 0x50, 0x03, 0x07, 0x00,  // 1921
    0x60, 0x04, 0x00, 0x20, 0x70, 0x05, 0x00, 0x30, 0x80, 0x06,  // 1941
    0x00, 0x40, 0x03, 0x07, 0x00, 0x50, 0x04, 0x08, 0x00, 0x60,  // 1961
    0x04, 0x0a, 0x00, 0x60, 0x05, 0x00, 0x30, 0x80, 0x05, 0x00,  // 1981
    0x40, 0x02, 0x07, 0x00, 0x50, 0x04, 0x09, 0x00, 0x60, 0x04,  // 2001
    0x00, 0x20, 0x60, 0x05, 0x00, 0x30, 0xb0, 0x06, 0x00, 0x50,  // 2021
    0x02, 0x07, 0x00, 0x50, 0x03,                                // 2041
};

bool inTable(int year) { return year >= kFirstYear && year <= kLastYear; }

// Replaces each ASCII digit by the character at that index, so digits must hold ten characters in
// the order 0 to 9. Other characters, such as 年, pass unchanged.
QString withDigits(const QString& text, const QString& digits)
{
    QString out;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += digits.at(c.unicode() - '0');
        else out += c;
    }
    return out;
}

}  // namespace

int LunarLeapMonth(int year)
{
    if (!inTable(year)) return 0;
    const int k = (year - kFirstYear) / 2;
    const uint8_t b = kLeapMonths[k];
    // Odd years sit in the high half, even ones in the low half. For 1906, k is 2 and the
    // remainder 1, so the low half of 0x04 gives month 4.
    return (year - kFirstYear) % 2 == 0 ? (b >> 4) : (b & 0x0f);
}

LunarMonthLength LunarMonthDays(int year, int month)
{
    LunarMonthLength r;
    if (year < kFirstYear) return {30, 0};
    // Outside the table or the months 1 to 12 both lengths are 0.
    if (!inTable(year) || month < 1 || month > 12) return r;
    const uint16_t bits = kMonthBits[year - kFirstYear];
    const int leap = LunarLeapMonth(year);
    // Example 1903, bits 0x5268 with leap month 5: month 5 is bit 11, clear, 29 days; its
    // repetition is bit 10, clear, 29 days; month 6 has moved down to bit 9, set, 30 days.
    auto bit = [bits](int n) { return (bits >> n) & 1 ? 30 : 29; };
    // Months after the leap repetition sit one bit lower.
    r.days = (leap > 0 && month > leap) ? bit(15 - month) : bit(16 - month);
    // Without a leap month leap is 0, which no valid month equals, so leapDays stays 0.
    if (leap == month) r.leapDays = bit(15 - leap);
    return r;
}

// Sums the twelve months and the repetition, if there is one. 1901 has six set bits in 0x4ae0: 12
// * 29 + 6 = 354 days. A year after the table gives 0.
int LunarYearDays(int year)
{
    int sum = 0;
    for (int m = 1; m <= 12; ++m) {
        const LunarMonthLength l = LunarMonthDays(year, m);
        sum += l.days + l.leapDays;
    }
    return sum;
}

LunarDate SolarToLunar(const QDate& date)
{
    LunarDate r;
    qint64 n = QDate(1901, 1, 1).daysTo(date);
    // 1 January 1901 is day 11 of lunar month 11 of 1900. That month has 29 days, so n = 18 is its
    // last and n = 19 the first of month 12, whose 30 days end at n = 48.
    if (n < 49) {
        r.year = 1900;
        if (n < 19) {
            r.month = 11;
            r.day = int(n) + 11;
        } else {
            r.month = 12;
            r.day = int(n) - 18;
        }
        return r;
    }
    // From here n counts from 19 February 1901, the first day of lunar 1901, starting at 0.
    n -= 49;
    int year = kFirstYear;
    // Past the table the year would have no days; the last year of the
    // table stops the walk so that a date after it stays defined.
    while (year <= kLastYear && n >= LunarYearDays(year)) {
        n -= LunarYearDays(year);
        ++year;
    }
    int month = 1;
    if (year <= kLastYear) {
        // n is now less than the days of the year, so the walk stops at a month of 12 or below.
        while (month <= 12) {
            const LunarMonthLength l = LunarMonthDays(year, month);
            if (n < l.days) break;
            n -= l.days;
            if (l.leapDays > 0) {
                // The repetition gets the same month number. With n = 150 in 1903, months 1 to 4
                // take 118 and month 5 takes 29; the remaining 3 fall in the repetition, giving
                // month 5, day 4.
                if (n < l.leapDays) break;  // inside the repetition
                n -= l.leapDays;
            }
            ++month;
        }
    }
    r.year = year;
    r.month = month;
    // n is a count of days already past, so the first day of a month has n = 0.
    r.day = int(n) + 1;
    return r;
}

QString LunarDateFormat(int style, const QDate& date)
{
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString y = QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
    // Built before the switch because styles 4, 5 and 6 share it. The month has two digits, the
    // day has no leading zero.
    const QString style4 = y + QStringLiteral("年") + two(date.month()) + QStringLiteral("月") +
                           QString::number(date.day()) + QStringLiteral("日");
    switch (style) {
    case 1: {
        const LunarDate l = SolarToLunar(date);
        return two(l.month) + QLatin1Char('-') + two(l.day);
    }
    case 2: return y + QLatin1Char('-') + two(date.month()) + QLatin1Char('-') + QString::number(date.day());
    case 3: return y + QLatin1Char('/') + two(date.month()) + QLatin1Char('/') + QString::number(date.day());
    case 4: return style4;
    // Digits are replaced one by one, not read as numbers: day 15 becomes 一五, and month 3 becomes
    // ○三.
    case 5: return withDigits(style4, QStringLiteral("○一二三四五六七八九"));
    case 6: return withDigits(style4, QStringLiteral("零壹贰叁肆伍陆柒捌玖"));
    default: return QString();
    }
}
