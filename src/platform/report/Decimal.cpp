/*
 * Does decimal arithmetic on strings of digits, the value being the digits divided by ten to the
 * power of the scale. Doubles and integers are first written as text and then go through parse, so
 * there is one way in for all numbers. Results are mostly built by make, which restores the normal
 * form that the comparison and the zero tests rely on: no leading zeros, and no sign on zero.
 * Addition first brings both sides to the same scale and then works on the bare digits, with the
 * sign settled apart.
 */
#include "Decimal.h"

#include <algorithm>
#include <charconv>

namespace report {

namespace {

// Magnitude comparison of two digit runs of the same scale.
int compareDigits(const std::string& a, const std::string& b)
{
    // With no leading zeros the longer run is the larger number, and runs of equal length compare
    // as text just as they do as numbers. Leading zeros would break both.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string addDigits(const std::string& a, const std::string& b)
{
    std::string out;
    out.reserve(std::max(a.size(), b.size()) + 1);
    int carry = 0;
    auto ia = a.rbegin();
    auto ib = b.rbegin();
    // The carry keeps the loop going after both runs end: "999" plus "1" gives "1000".
    while (ia != a.rend() || ib != b.rend() || carry) {
        int d = carry;
        if (ia != a.rend())
            d += *ia++ - '0';
        if (ib != b.rend())
            d += *ib++ - '0';
        out.push_back(static_cast<char>('0' + d % 10));
        carry = d / 10;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// a - b with a >= b.
std::string subtractDigits(const std::string& a, const std::string& b)
{
    std::string out;
    out.reserve(a.size());
    int borrow = 0;
    auto ib = b.rbegin();
    for (auto ia = a.rbegin(); ia != a.rend(); ++ia) {
        // The result keeps the length of a, so "100" minus "1" gives "099"; make strips the zeros
        // afterwards.
        int d = (*ia - '0') - borrow;
        if (ib != b.rend())
            d -= *ib++ - '0';
        borrow = d < 0 ? 1 : 0;
        out.push_back(static_cast<char>('0' + d + 10 * borrow));
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string stripLeadingZeros(std::string digits)
{
    // An empty run, like one of zeros only, becomes "0", so m_digits is never empty.
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return "0";
    digits.erase(0, first);
    return digits;
}

} // namespace

Decimal Decimal::make(bool negative, std::string digits, int scale)
{
    Decimal d;
    d.m_digits = stripLeadingZeros(std::move(digits));
    d.m_scale = scale;
    // Zero never carries a minus, so -0.004 rounded to two places prints as 0.00.
    d.m_negative = negative && d.m_digits != "0";
    return d;
}

// Accepts spaces on either side, and a point with digits on just one side ("5." or ".5"). Text
// without a digit, or with anything left over after the number, gives nullopt.
std::optional<Decimal> Decimal::parse(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::string digits;
    int scale = 0;
    bool seenPoint = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
            anyDigit = true;
            if (seenPoint)
                ++scale;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        int exponent = 0;
        std::size_t j = i + 1;
        // from_chars reads a minus but not a plus, so the plus has to be skipped here.
        if (j < text.size() && text[j] == '+')
            ++j;
        const auto res = std::from_chars(text.data() + j, text.data() + text.size(), exponent);
        if (res.ec != std::errc() || res.ptr == text.data() + j)
            return std::nullopt;
        i = static_cast<std::size_t>(res.ptr - text.data());
        // The exponent only moves the point: "1e-5" keeps the digit "1" and gets scale 5.
        scale -= exponent;
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size())
        return std::nullopt;
    // A negative scale is turned into real zeros: "1.5e3" has digits "15" and scale -2, which
    // become "1500" and scale 0. The other methods count on a scale of at least 0.
    if (scale < 0) {
        digits.append(static_cast<std::size_t>(-scale), '0');
        scale = 0;
    }
    return make(negative, std::move(digits), scale);
}

Decimal Decimal::fromDouble(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return parse(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf))).value_or(Decimal());
}

// 102275.87999999999 is written as 1.02275880000000e+05, read as 102275.880000000 and trimmed to
// 102275.88.
Decimal Decimal::fromStoredDouble(double v) { return fromLongDouble(v, 15).trimmed(0); }

Decimal Decimal::fromLongDouble(long double v, int significantDigits)
{
    // to_chars, unlike printf, ignores the C locale's decimal point.
    char buf[128];
    // In scientific form the precision counts the digits after the point; one more stands before
    // it, hence the minus one.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific,
                                   std::clamp(significantDigits, 1, 36) - 1);
    return parse(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf))).value_or(Decimal());
}

// Going through text lets the smallest long long pass without negating it, which would overflow.
Decimal Decimal::fromInteger(long long v)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return parse(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf))).value_or(Decimal());
}

Decimal Decimal::abs() const { return make(false, m_digits, m_scale); }

Decimal Decimal::negated() const { return make(!m_negative, m_digits, m_scale); }

// The value stays the same only when the scale grows or is unchanged, as the callers ensure. Zero
// keeps its single digit, since appended zeros would break the "0" form.
Decimal Decimal::withScale(int scale) const
{
    Decimal d = *this;
    if (scale > m_scale && d.m_digits != "0")
        d.m_digits.append(static_cast<std::size_t>(scale - m_scale), '0');
    d.m_scale = scale;
    return d;
}

Decimal Decimal::rounded(int decimals) const
{
    decimals = std::max(decimals, 0);
    if (decimals >= m_scale)
        return withScale(decimals);
    const int drop = m_scale - decimals;
    std::string digits = m_digits;
    // Pads so that a digit is left after the cut: 0.004 to two places has the digits "4", which
    // become "04" and leave "0".
    if (static_cast<int>(digits.size()) < drop + 1)
        digits.insert(0, static_cast<std::size_t>(drop + 1 - static_cast<int>(digits.size())), '0');
    // The first dropped digit alone decides. For 1.005 to two places, "1005" loses its "5", and
    // "100" goes up to "101", which is 1.01. The sign plays no part, so halves move away from
    // zero.
    const bool up = digits[digits.size() - static_cast<std::size_t>(drop)] >= '5';
    digits.resize(digits.size() - static_cast<std::size_t>(drop));
    if (up)
        digits = addDigits(digits, "1");
    return make(m_negative, std::move(digits), decimals);
}

Decimal Decimal::trimmed(int minDecimals) const
{
    Decimal d = *this;
    // Stops at the scale limit, so zeros of the integer part stay: 120.00 trimmed to 0 becomes
    // 120, not 12.
    while (d.m_scale > minDecimals && d.m_digits.size() > 1 && d.m_digits.back() == '0') {
        d.m_digits.pop_back();
        --d.m_scale;
    }
    // The loop leaves a lone "0" untouched, so the scale of a zero is cut here.
    if (d.m_digits == "0" && d.m_scale > minDecimals)
        d.m_scale = std::max(minDecimals, 0);
    return d;
}

Decimal Decimal::operator+(const Decimal& other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    const Decimal a = withScale(scale);
    const Decimal b = other.withScale(scale);
    if (a.m_negative == b.m_negative)
        return make(a.m_negative, addDigits(a.m_digits, b.m_digits), scale);
    // With unlike signs the smaller magnitude is taken from the larger, whose sign wins;
    // subtractDigits needs that order. 1.50 plus -0.25 is 150 - 25 = 125 at scale 2, or 1.25.
    const int cmp = compareDigits(a.m_digits, b.m_digits);
    if (cmp == 0)
        return make(false, "0", scale);
    if (cmp > 0)
        return make(a.m_negative, subtractDigits(a.m_digits, b.m_digits), scale);
    return make(b.m_negative, subtractDigits(b.m_digits, a.m_digits), scale);
}

std::string Decimal::integerDigits() const
{
    if (static_cast<int>(m_digits.size()) <= m_scale)
        return "0";
    return m_digits.substr(0, m_digits.size() - static_cast<std::size_t>(m_scale));
}

std::string Decimal::fractionDigits() const
{
    if (m_scale == 0)
        return {};
    if (m_digits == "0")
        return std::string(static_cast<std::size_t>(m_scale), '0');
    if (static_cast<int>(m_digits.size()) >= m_scale)
        return m_digits.substr(m_digits.size() - static_cast<std::size_t>(m_scale));
    // Puts back the zeros between the point and the first digit: 0.05 is held as "5" with scale 2
    // and gives "05".
    return std::string(static_cast<std::size_t>(m_scale) - m_digits.size(), '0') + m_digits;
}

std::string Decimal::toString() const
{
    std::string out = m_negative ? "-" : "";
    out += integerDigits();
    if (m_scale > 0)
        out += "." + fractionDigits();
    return out;
}

double Decimal::toDouble() const
{
    // Reading the text back gives the nearest double, whatever decimal point the C locale uses.
    const std::string text = toString();
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

} // namespace report
