#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace decimal {

// An exact decimal number of any size: a sign, a magnitude and a scale (the count of digits after
// the point). Fiscal figures are added, divided, rounded and shown in this form, so that rounding
// is decided on decimal digits (1.005 to two places is 1.01, half away from zero), never on the
// binary value of a double. A double that a database stored stands for its 15 significant digits:
// the binary noise of 102275.87999999999 below them is not part of it.
//
// The magnitude stays in one 128-bit integer while it has at most 38 digits, which every amount
// and every rate of the system has; longer ones (a quotient carried to forty places, a text of any
// length) go to base 10^9 limbs, with the same results.
class Decimal {
public:
    Decimal() = default;

    static Decimal fromInteger(std::int64_t v);
    // units x 10^-scale, scale >= 0 (cents are fromScaled(cents, 2)).
    static Decimal fromScaled(__int128 units, int scale);
    // Text with '.' as decimal point, blanks around it, an optional sign and an optional exponent
    // ("-12.50", " 1e-5 ", ".5"); nothing when it is no such number.
    static std::optional<Decimal> parse(std::string_view text);
    // A number a database kept as a double: the decimal it stands for, at 15 significant digits,
    // with no trailing zeros after the point. `v` must be finite.
    static Decimal fromStoredDouble(double v);
    // The shortest decimal text that reads back as the same double. `v` must be finite.
    static Decimal fromDouble(double v);
    // `v` rounded to `significantDigits` significant digits (1 to 36; the edit control's 20).
    static Decimal fromLongDouble(long double v, int significantDigits);

    bool isZero() const { return m_limbs.empty() && m_small == 0; }
    bool isNegative() const { return m_negative; }
    // -1, 0 or 1.
    int sign() const { return isZero() ? 0 : (m_negative ? -1 : 1); }
    int scale() const { return m_scale; }
    // Digits from the first non-zero one to the last one that is not a trailing zero after the
    // point ("0.0250" has 2, "100" has 3); 1 for zero.
    int significantDigits() const;

    Decimal abs() const;
    Decimal operator-() const;
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal operator*(const Decimal& other) const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    // a x b / c rounded half away from zero to `places` digits after the point, with nothing lost
    // before that rounding. Throws std::domain_error when c is zero.
    static Decimal productQuotient(const Decimal& a, const Decimal& b, const Decimal& c, int places);
    Decimal dividedBy(const Decimal& divisor, int places) const;

    // Rounded half away from zero to exactly `places` digits after the point (0 when negative).
    Decimal rounded(int places) const;
    // Trailing zeros of the fraction removed, keeping at least `minDecimals` digits after the point.
    Decimal trimmed(int minDecimals) const;
    // The value in units of 10^-places (cents for 2) when it is whole in them and fits.
    std::optional<std::int64_t> units(int places) const;

    // By value: -1, 0 or 1; 1.5 equals 1.50. (No <=>: Qt's moc cannot read <compare>.)
    static int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator!=(const Decimal& a, const Decimal& b) { return compare(a, b) != 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return compare(a, b) <= 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return compare(a, b) > 0; }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return compare(a, b) >= 0; }
    // Against a whole number: x > 0 is a positive amount, whatever its scale.
    friend bool operator==(const Decimal& a, std::int64_t b) { return a == fromInteger(b); }
    friend bool operator!=(const Decimal& a, std::int64_t b) { return a != fromInteger(b); }
    friend bool operator<(const Decimal& a, std::int64_t b) { return a < fromInteger(b); }
    friend bool operator<=(const Decimal& a, std::int64_t b) { return a <= fromInteger(b); }
    friend bool operator>(const Decimal& a, std::int64_t b) { return a > fromInteger(b); }
    friend bool operator>=(const Decimal& a, std::int64_t b) { return a >= fromInteger(b); }

    // Digits before the point (at least "0") and after it (exactly scale() digits).
    std::string integerDigits() const;
    std::string fractionDigits() const;
    // Plain text with '.' as decimal point and scale() digits after it ("-0.50").
    std::string toString() const;
    // Rounded to `places` first ("1234.57").
    std::string toString(int places) const { return rounded(places).toString(); }
    // As Brazilians read it: thousands grouped by '.', ',' as decimal point, scale() digits after
    // it ("-1.234,50").
    std::string toBrazilian() const;
    // The nearest double.
    double toDouble() const;

private:
    using Limbs = std::vector<std::uint32_t>;

    Decimal(bool negative, unsigned __int128 small, Limbs limbs, int scale);
    Decimal withScale(int scale) const; // scale >= m_scale
    Limbs limbs() const;
    std::string digits() const;
    static Decimal fromLimbs(bool negative, Limbs limbs, int scale);

    bool m_negative = false;
    int m_scale = 0;
    unsigned __int128 m_small = 0; // the magnitude while it has at most 38 digits
    Limbs m_limbs;                 // else: base 10^9, least significant first
};

} // namespace decimal
