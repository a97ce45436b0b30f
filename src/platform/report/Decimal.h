#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace report {

// An exact decimal number: a sign, a run of digits and the count of those digits that stand after
// the decimal point. Amounts are formatted and summed in this form so that rounding is decided on
// decimal digits (1.005 to two places is 1.01), never on the binary value of a double.
class Decimal {
public:
    Decimal() = default;

    // Text with '.' as decimal point, an optional sign and an optional exponent ("-12.50", "1e-5").
    static std::optional<Decimal> parse(std::string_view text);
    // The shortest decimal text that reads back as the same double. `v` must be finite.
    static Decimal fromDouble(double v);
    // A number a database kept as a double: the decimal it stands for, at 15 significant digits
    // (the binary noise of 102275.87999999999 below them is not part of it). `v` must be finite.
    static Decimal fromStoredDouble(double v);
    // `v` rounded to `significantDigits` significant digits (the edit control's 20-digit rule).
    static Decimal fromLongDouble(long double v, int significantDigits);
    static Decimal fromInteger(long long v);

    bool isZero() const { return m_digits == "0"; }
    bool isNegative() const { return m_negative; }
    int scale() const { return m_scale; }

    Decimal abs() const;
    Decimal negated() const;
    // Rounded half away from zero to exactly `decimals` digits after the point.
    Decimal rounded(int decimals) const;
    // Trailing zeros of the fraction removed, keeping at least `minDecimals` digits after the point.
    Decimal trimmed(int minDecimals) const;
    Decimal operator+(const Decimal& other) const;

    // Digits before the point (at least "0") and after it (exactly scale() digits).
    std::string integerDigits() const;
    std::string fractionDigits() const;
    // Plain text with '.' as decimal point.
    std::string toString() const;
    double toDouble() const;

private:
    static Decimal make(bool negative, std::string digits, int scale);
    Decimal withScale(int scale) const;

    bool m_negative = false;
    std::string m_digits = "0"; // no leading zeros; "0" for zero
    int m_scale = 0;
};

} // namespace report
