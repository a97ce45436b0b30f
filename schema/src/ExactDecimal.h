#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavroserver {

// An exact decimal of any size, the server's NUMBER arithmetic where the embedded engine has only
// doubles: a sign, a magnitude in base 10^9 limbs (least significant first) and a scale (digits
// after the point). A double enters with the 15 significant digits it stands for, so that the
// binary noise of a sum (102275.87999999999) is not carried into the result.
class ExactDecimal {
public:
    ExactDecimal() = default;
    static ExactDecimal fromInteger(std::int64_t v);
    static ExactDecimal fromDouble(double v);                     // v finite
    static ExactDecimal fromScaled(__int128 mantissa, int scale); // mantissa x 10^-scale
    static std::optional<ExactDecimal> parse(std::string_view text);

    bool isZero() const { return m_limbs.empty(); }
    bool isNegative() const { return m_negative; }
    int scale() const { return m_scale; }

    ExactDecimal operator+(const ExactDecimal& other) const;
    ExactDecimal operator-(const ExactDecimal& other) const;
    // a * b / c rounded half away from zero to `places` digits after the point, with nothing
    // lost before that rounding. Throws std::domain_error when c is zero.
    static ExactDecimal productQuotient(const ExactDecimal& a, const ExactDecimal& b, const ExactDecimal& c, int places);

    // Plain text with '.' and no trailing zeros after the point ("-0.025", "10").
    std::string toString() const;
    int significantDigits() const; // of the trimmed value; 1 for zero
    double toDouble() const;       // the nearest double

private:
    using Limbs = std::vector<std::uint32_t>;
    static constexpr std::uint32_t kBase = 1000000000u;

    static void trim(Limbs& l);
    static int compare(const Limbs& a, const Limbs& b);
    static Limbs add(const Limbs& a, const Limbs& b);
    static Limbs subtract(const Limbs& a, const Limbs& b); // a >= b
    static Limbs multiply(const Limbs& a, const Limbs& b);
    static void multiplySmall(Limbs& a, std::uint32_t m);
    static void multiplyPow10(Limbs& a, int n);
    static std::uint32_t divideSmall(Limbs& a, std::uint32_t d); // returns the remainder
    static Limbs divide(const Limbs& a, const Limbs& d, Limbs& remainder);
    static std::string digits(const Limbs& a);
    ExactDecimal withScale(int scale) const; // scale >= m_scale
    void normalise();

    bool m_negative = false;
    Limbs m_limbs; // empty for zero
    int m_scale = 0;
};

} // namespace kavroserver
