#pragma once
// Exact fixed-point money: amounts, prices, quantities, rates and costs.
// The value is an int64 scaled by 10,000 (four decimals). Sums and
// differences are exact; every product and every quotient is rounded half
// away from zero to four decimals as soon as it is formed (2.5 x 0.00001 is
// 0.0001, -0.00005 is -0.0001), before it takes part in the next operation,
// so that a chain such as price x quantity x discount gives the same figure
// here and in SQL (mmul, mdiv), to the last fen.

#include <QString>
#include <cstdint>
#include <compare>

class Money {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    // Whole units (e.g. Money(3) == 3.0000).
    constexpr explicit Money(int units) : raw_(int64_t(units) * Scale) {}
    static constexpr Money fromRaw(int64_t raw) { Money m; m.raw_ = raw; return m; }
    static constexpr Money fromUnits(int64_t units) { return fromRaw(units * Scale); }
    // Nearest four-decimal value (half away from zero); only for values that
    // come from outside as binary floating point.
    static Money fromDouble(double v);

    // Parses "12", "-0.5", "1,234.50", " 3.14159 " (rounded half away from
    // zero to four decimals). Returns false on anything else; the empty text
    // parses as 0 only when emptyIsZero.
    static bool tryParse(const QString& text, Money& out, bool emptyIsZero = true);
    // Throws std::invalid_argument when the text is not a number.
    static Money parse(const QString& text);

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / double(Scale); }
    // Rounded half away from zero to whole units.
    int64_t roundToUnits() const;
    bool isZero() const { return raw_ == 0; }

    // Fixed number of decimals (0..4), half away from zero: format(2) gives
    // "0.00" style, format(3) the "1.000" style of rates.
    QString format(int decimals = 2) const;
    // Shortest exact text: 12.5, 3, -0.0001.
    QString toString() const;

    // Rounded to the given number of decimals (0..4), half away from zero.
    Money rounded(int decimals) const;

    constexpr Money operator-() const { return fromRaw(-raw_); }
    constexpr Money operator+(Money o) const { return fromRaw(raw_ + o.raw_); }
    constexpr Money operator-(Money o) const { return fromRaw(raw_ - o.raw_); }
    Money& operator+=(Money o) { raw_ += o.raw_; return *this; }
    Money& operator-=(Money o) { raw_ -= o.raw_; return *this; }
    // Product and quotient rounded to four decimals.
    Money operator*(Money o) const;
    Money operator/(Money o) const;  // throws std::domain_error on division by zero
    Money& operator*=(Money o) { return *this = *this * o; }
    Money& operator/=(Money o) { return *this = *this / o; }

    constexpr auto operator<=>(const Money&) const = default;
    constexpr bool operator==(const Money&) const = default;

    // Raw arithmetic shared with the SQL functions (values already scaled).
    static int64_t mulRaw(int64_t a, int64_t b);
    static int64_t divRaw(int64_t a, int64_t b);

private:
    int64_t raw_ = 0;
};

inline Money abs(Money m) { return m.raw() < 0 ? -m : m; }
