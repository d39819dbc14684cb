/*
 * Does the arithmetic, parsing and printing of money held as a 64-bit integer with four decimals,
 * so 1.5 is raw 15000. Results are rounded half away from zero, mostly through roundDiv, which
 * works in 128 bits and throws when the quotient does not fit. Text comes in through tryParse,
 * which reports failure by its result, or parse, which throws instead; format and toString write
 * it out.
 */
#include "Money.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Division of a 128-bit value by a positive divisor, rounded half away from zero.
int64_t roundDiv(__int128 num, __int128 den)
{
    // divRaw may pass a negative divisor; moving the sign to num leaves the rounding below with a
    // positive den.
    if (den < 0) { num = -num; den = -den; }
    const bool neg = num < 0;
    __int128 n = neg ? -num : num;
    __int128 q = n / den;
    __int128 r = n % den;
    // Works on the magnitude, so halves go away from zero on both sides: -15 / 10 has q = 1 and r
    // = 5, which gives -2.
    if (r * 2 >= den) ++q;
    if (neg) q = -q;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw std::overflow_error("金额超出范围");
    return int64_t(q);
}

int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

}  // namespace

Money Money::fromDouble(double v)
{
    if (!std::isfinite(v)) throw std::invalid_argument("非法数值");
    const double scaled = v * double(Scale);
    return fromRaw(int64_t(std::llround(scaled)));
}

bool Money::tryParse(const QString& text, Money& out, bool emptyIsZero)
{
    QString t = text.trimmed();
    // Commas are removed wherever they stand, so "1,234.5" reads as 1234.5.
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) {
        if (!emptyIsZero) return false;
        out = Money();
        return true;
    }
    int i = 0;
    bool neg = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        ++i;
    }
    __int128 whole = 0;
    int digits = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++digits) {
        whole = whole * 10 + (t[i].unicode() - '0');
        // Tested at each digit, so that a very long number is refused before whole itself could
        // overflow.
        if (whole > __int128(std::numeric_limits<int64_t>::max() / Scale)) return false;
    }
    __int128 frac = 0;   // scaled to 5 decimals for rounding
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
            const int d = t[i].unicode() - '0';
            // Four decimals are kept and the fifth alone decides the rounding: "1.23456" gives
            // frac 2345 and roundUp, hence raw 12346. Later digits are only checked for being
            // digits.
            if (fracDigits < 4) frac = frac * 10 + d;
            else if (fracDigits == 4) roundUp = d >= 5;
            ++fracDigits;
            ++digits;
        }
    }
    // Refuses trailing characters and a text without digits, such as "-" or "."; ".5" and "5." are
    // accepted. out is untouched on failure.
    if (i != t.size() || digits == 0) return false;
    // Fills up to four decimals: "1.5" has frac 5, which becomes 5000.
    for (int k = fracDigits; k < 4; ++k) frac *= 10;
    __int128 raw = whole * Scale + frac + (roundUp ? 1 : 0);
    if (neg) raw = -raw;
    // Beyond the range of the type: refused, never wrapped.
    if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min()) return false;
    out = fromRaw(int64_t(raw));
    return true;
}

Money Money::parse(const QString& text)
{
    Money m;
    if (!tryParse(text, m)) throw std::invalid_argument(("不是有效的数值: " + text).toStdString());
    return m;
}

int64_t Money::roundToUnits() const { return roundDiv(raw_, Scale); }

Money Money::rounded(int decimals) const
{
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    const int64_t step = pow10(4 - decimals);
    // To two decimals, 1.255 is raw 12550 with step 100; the quotient 125.5 rounds to 126, giving
    // raw 12600.
    return fromRaw(roundDiv(raw_, step) * step);
}

QString Money::format(int decimals) const
{
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    const int64_t step = pow10(4 - decimals);
    const int64_t q = roundDiv(raw_, step);  // value in units of 10^-decimals
    // The sign comes from the rounded value, so -0.004 with two decimals prints as "0.00" without
    // a minus.
    const bool neg = q < 0;
    // Negating the smallest int64_t would overflow; adding 1 before the negation and again after
    // it, unsigned, does not.
    const uint64_t a = neg ? uint64_t(-(q + 1)) + 1 : uint64_t(q);
    const uint64_t p = uint64_t(pow10(decimals));
    QString s = QString::number(a / p);
    if (decimals > 0)
        s += QLatin1Char('.') + QStringLiteral("%1").arg(a % p, decimals, 10, QLatin1Char('0'));
    return neg ? QLatin1Char('-') + s : s;
}

QString Money::toString() const
{
    QString s = format(4);
    // Only zeros after the point may go: "100.0000" is cut back to the point and then loses it,
    // leaving "100".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

int64_t Money::mulRaw(int64_t a, int64_t b)
{
    // Most products fit 64 bits, where dividing by the constant scale is a
    // multiplication; a 128-bit division is many times slower.
    int64_t p;
    // Both factors carry the scale, so the product carries it twice and is divided once: 15000 *
    // 25000 / 10000 = 37500, or 3.75.
    if (__builtin_mul_overflow(a, b, &p)) return roundDiv(__int128(a) * b, Scale);
    int64_t q = p / Scale;
    const int64_t r = p % Scale;  // the sign of p
    // Rounds like roundDiv, so that both paths give the same result for the same quotient.
    if (r * 2 >= Scale) ++q;
    else if (r * 2 <= -Scale) --q;
    return q;
}

int64_t Money::divRaw(int64_t a, int64_t b)
{
    if (b == 0) throw std::domain_error("除数为零");
    // Multiplying by the scale first keeps the four decimals: 1 / 3 is 10000 * 10000 / 30000,
    // rounded to 3333. The product may exceed 64 bits, hence the wider type.
    return roundDiv(__int128(a) * Scale, b);
}

Money Money::operator*(Money o) const { return fromRaw(mulRaw(raw_, o.raw_)); }
Money Money::operator/(Money o) const { return fromRaw(divRaw(raw_, o.raw_)); }
