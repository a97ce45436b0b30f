/*
 * Does decimal arithmetic without binary rounding. A value is a sign, a magnitude and a scale: the
 * magnitude is held in limbs of nine decimal digits, least significant first, and the scale counts
 * the digits after the point, so 123.45 is 12345 with scale 2. The factories build such values,
 * the operators bring scales together and work on magnitudes through the limb helpers, and
 * normalise() closes their results. The helpers know no sign and count on trimmed limbs, with zero
 * as the empty vector.
 */
#include "ExactDecimal.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace kavroserver {

namespace {

// Digits of "d.ddddddddddddddde±x" into `digits` (no point) and the exponent of the first one.
void scientific15(double v, std::string& digits, int& exponent)
{
    char buf[40];
    // Precision 14 gives 15 significant digits, which drops binary noise: 0.1 + 0.2 becomes
    // 3.00000000000000e-01, that is the digit 3, fourteen zeros and exponent -1.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t e = text.find('e');
    digits.clear();
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
}

// Takes n from 0 to 9; 10^10 would no longer fit in 32 bits.
std::uint32_t pow10(int n)
{
    std::uint32_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

} // namespace

// Drops zero limbs at the most significant end. compare() decides by length first, so a limb left
// there would make a number look larger than it is.
void ExactDecimal::trim(Limbs& l)
{
    while (!l.empty() && l.back() == 0)
        l.pop_back();
}

int ExactDecimal::compare(const Limbs& a, const Limbs& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// The spare limb takes a last carry, and trim() removes it when there is none.
ExactDecimal::Limbs ExactDecimal::add(const Limbs& a, const Limbs& b)
{
    Limbs out(std::max(a.size(), b.size()) + 1, 0);
    std::uint32_t carry = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint64_t s = carry;
        if (i < a.size())
            s += a[i];
        if (i < b.size())
            s += b[i];
        out[i] = static_cast<std::uint32_t>(s % kBase);
        carry = static_cast<std::uint32_t>(s / kBase);
    }
    trim(out);
    return out;
}

// Needs a >= b, since a borrow left after the top limb would be lost. The callers compare the
// magnitudes first.
ExactDecimal::Limbs ExactDecimal::subtract(const Limbs& a, const Limbs& b)
{
    Limbs out(a.size(), 0);
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::int64_t d = std::int64_t(a[i]) - borrow - (i < b.size() ? std::int64_t(b[i]) : 0);
        borrow = d < 0 ? 1 : 0;
        out[i] = static_cast<std::uint32_t>(d + borrow * std::int64_t(kBase));
    }
    trim(out);
    return out;
}

ExactDecimal::Limbs ExactDecimal::multiply(const Limbs& a, const Limbs& b)
{
    if (a.empty() || b.empty())
        return {};
    // Each cell stays below the base between steps, so cell, product and carry together stay below
    // 10^18 and fit in 64 bits.
    std::vector<std::uint64_t> acc(a.size() + b.size() + 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            const std::uint64_t cur = acc[i + j] + std::uint64_t(a[i]) * b[j] + carry;
            acc[i + j] = cur % kBase;
            carry = cur / kBase;
        }
        for (std::size_t k = i + b.size(); carry; ++k) {
            const std::uint64_t cur = acc[k] + carry;
            acc[k] = cur % kBase;
            carry = cur / kBase;
        }
    }
    Limbs out(acc.begin(), acc.end());
    trim(out);
    return out;
}

// With m up to the base, the final carry is below m and fits in one more limb. A factor of 0
// leaves zero limbs, which trim() turns into the empty zero.
void ExactDecimal::multiplySmall(Limbs& a, std::uint32_t m)
{
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : a) {
        const std::uint64_t cur = std::uint64_t(limb) * m + carry;
        limb = static_cast<std::uint32_t>(cur % kBase);
        carry = cur / kBase;
    }
    if (carry)
        a.push_back(static_cast<std::uint32_t>(carry));
    trim(a);
}

// Nine powers of ten are one limb, so they are inserted as zero limbs at the low end, and only the
// rest is multiplied: n = 11 inserts one limb and multiplies by 100.
void ExactDecimal::multiplyPow10(Limbs& a, int n)
{
    if (a.empty() || n <= 0)
        return;
    a.insert(a.begin(), static_cast<std::size_t>(n / 9), 0u);
    multiplySmall(a, pow10(n % 9));
}

// Divides in place from the top limb down and returns the remainder; d must not be zero.
std::uint32_t ExactDecimal::divideSmall(Limbs& a, std::uint32_t d)
{
    std::uint64_t rem = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        const std::uint64_t cur = rem * kBase + a[i];
        a[i] = static_cast<std::uint32_t>(cur / d);
        rem = cur % d;
    }
    trim(a);
    return static_cast<std::uint32_t>(rem);
}

// Long division one limb at a time, each quotient limb found by bisection: the operands are a few
// limbs long and the statements divide once per month, not per item.
ExactDecimal::Limbs ExactDecimal::divide(const Limbs& a, const Limbs& d, Limbs& remainder)
{
    Limbs q(a.size(), 0);
    remainder.clear();
    for (std::size_t i = a.size(); i-- > 0;) {
        // Inserting at the low end multiplies the remainder by the base and brings down the next
        // limb. The remainder was below d before, so the quotient limb found next is below the
        // base.
        remainder.insert(remainder.begin(), a[i]);
        trim(remainder);
        std::uint32_t lo = 0;
        std::uint32_t hi = kBase - 1;
        while (lo < hi) {
            // Rounding the middle up lets the search end when lo and hi are neighbours. It leaves
            // in lo the largest factor whose product with d does not exceed the remainder.
            const std::uint32_t mid = lo + (hi - lo + 1) / 2;
            Limbs t = d;
            multiplySmall(t, mid);
            if (compare(t, remainder) <= 0)
                lo = mid;
            else
                hi = mid - 1;
        }
        if (lo) {
            Limbs t = d;
            multiplySmall(t, lo);
            remainder = subtract(remainder, t);
        }
        q[i] = lo;
    }
    trim(q);
    return q;
}

std::string ExactDecimal::digits(const Limbs& a)
{
    if (a.empty())
        return "0";
    std::string out = std::to_string(a.back());
    for (std::size_t i = a.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(a[i]);
        // Every limb but the top one stands for nine digits, so its leading zeros count: limbs 5
        // and 1 read 1000000005.
        out.append(9 - part.size(), '0');
        out += part;
    }
    return out;
}

// Zero carries no sign, so a result such as -0 does not print a minus.
void ExactDecimal::normalise()
{
    trim(m_limbs);
    if (m_limbs.empty())
        m_negative = false;
}

// Only for a scale at or above the present one: multiplyPow10 leaves the limbs alone for a
// negative count, and the value would change.
ExactDecimal ExactDecimal::withScale(int scale) const
{
    ExactDecimal d = *this;
    multiplyPow10(d.m_limbs, scale - m_scale);
    d.m_scale = scale;
    return d;
}

ExactDecimal ExactDecimal::fromInteger(std::int64_t v)
{
    ExactDecimal d;
    d.m_negative = v < 0;
    // Negating in the unsigned type also gives the magnitude of the smallest int64, which has no
    // positive counterpart.
    std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    while (u) {
        d.m_limbs.push_back(static_cast<std::uint32_t>(u % kBase));
        u /= kBase;
    }
    return d;
}

ExactDecimal ExactDecimal::fromScaled(__int128 mantissa, int scale)
{
    ExactDecimal d;
    d.m_negative = mantissa < 0;
    unsigned __int128 u = mantissa < 0 ? 0 - static_cast<unsigned __int128>(mantissa) : static_cast<unsigned __int128>(mantissa);
    while (u) {
        d.m_limbs.push_back(static_cast<std::uint32_t>(u % kBase));
        u /= kBase;
    }
    d.m_scale = scale;
    return d;
}

ExactDecimal ExactDecimal::fromDouble(double v)
{
    if (v == 0)
        return {};
    std::string digits;
    int exponent = 0;
    scientific15(v, digits, exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // digits d1 d2 ... dn stand for d1.d2...dn x 10^exponent
    const int scale = static_cast<int>(digits.size()) - 1 - exponent;
    // The text has no point, so parse() reads an integer and the scale is set afterwards. 1234.5
    // gives digits 12345 and scale 1; 1500 gives digits 15 and scale -2, so two zeros are appended
    // and the scale becomes 0.
    std::string text = (v < 0 ? "-" : "") + digits;
    if (scale < 0)
        text.append(static_cast<std::size_t>(-scale), '0');
    ExactDecimal d = parse(text).value_or(ExactDecimal());
    d.m_scale = std::max(scale, 0);
    return d;
}

std::optional<ExactDecimal> ExactDecimal::parse(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    ExactDecimal d;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        d.m_negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int exponent = 0;
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        const std::string_view exp = text.substr(e + 1);
        // from_chars takes no plus sign, so it is stepped over here. The exponent must be read to
        // its end, which turns down "1e" and "1e5x".
        const auto r = std::from_chars(exp.data() + (!exp.empty() && exp.front() == '+'), exp.data() + exp.size(), exponent);
        if (r.ec != std::errc() || r.ptr != exp.data() + exp.size())
            return std::nullopt;
        text = text.substr(0, e);
    }
    std::string digits;
    int scale = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits.push_back(c);
            scale += point ? 1 : 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty())
        return std::nullopt;
    // The exponent moves the point: "1.25e1" has scale 2 - 1 = 1 and means 12.5, while "1.2e3" has
    // scale -2 and becomes 1200 with scale 0.
    scale -= exponent;
    if (scale < 0) {
        digits.append(static_cast<std::size_t>(-scale), '0');
        scale = 0;
    }
    // Cuts groups of nine digits from the right, giving the limb order the helpers expect.
    for (std::size_t end = digits.size(); end > 0; end = end > 9 ? end - 9 : 0) {
        const std::size_t begin = end > 9 ? end - 9 : 0;
        d.m_limbs.push_back(static_cast<std::uint32_t>(std::stoul(digits.substr(begin, end - begin))));
    }
    d.m_scale = scale;
    d.normalise();
    return d;
}

ExactDecimal ExactDecimal::operator+(const ExactDecimal& other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    const ExactDecimal a = withScale(scale);
    const ExactDecimal b = other.withScale(scale);
    ExactDecimal out;
    out.m_scale = scale;
    // Equal signs add the magnitudes. Otherwise the smaller is taken from the larger, whose sign
    // wins: 2 + (-5) gives 5 - 2 with a minus.
    if (a.m_negative == b.m_negative) {
        out.m_limbs = add(a.m_limbs, b.m_limbs);
        out.m_negative = a.m_negative;
    } else if (compare(a.m_limbs, b.m_limbs) >= 0) {
        out.m_limbs = subtract(a.m_limbs, b.m_limbs);
        out.m_negative = a.m_negative;
    } else {
        out.m_limbs = subtract(b.m_limbs, a.m_limbs);
        out.m_negative = b.m_negative;
    }
    out.normalise();
    return out;
}

ExactDecimal ExactDecimal::operator-(const ExactDecimal& other) const
{
    ExactDecimal negated = other;
    negated.m_negative = !other.m_negative && !other.isZero();
    return *this + negated;
}

ExactDecimal ExactDecimal::productQuotient(const ExactDecimal& a, const ExactDecimal& b, const ExactDecimal& c, int places)
{
    if (c.isZero())
        throw std::domain_error("divisor igual a zero");
    places = std::max(places, 0);
    // a*b/c = (A*B / C) * 10^(sc - sa - sb) with A, B, C the digit runs. Worked out truncated to
    // one digit past `places` (and never fewer digits than the operands carry), that digit decides
    // the rounding: half away from zero rounds up from 5 on, ties included.
    const int working = std::max(places + 1, a.m_scale + b.m_scale - c.m_scale);
    Limbs n = multiply(a.m_limbs, b.m_limbs);
    // The power is never negative, because `working` is at least a's scale plus b's minus c's. For
    // 2 * 1 / 3 to 2 places, working is 3 and 2000 / 3 gives 666.
    multiplyPow10(n, working + c.m_scale - a.m_scale - b.m_scale);
    Limbs rest;
    Limbs q = divide(n, c.m_limbs, rest);
    for (int drop = working - places - 1; drop > 0; drop -= 9)
        divideSmall(q, drop >= 9 ? kBase : pow10(drop));
    // The digit past `places` leaves the quotient here: 666 becomes 66 with last 6, rounded up to
    // 67, which is 0.67. The division's remainder is not needed, as it cannot change that digit.
    const std::uint32_t last = divideSmall(q, 10);
    if (last >= 5)
        q = add(q, Limbs{1});
    ExactDecimal out;
    out.m_limbs = std::move(q);
    out.m_scale = places;
    out.m_negative = (a.m_negative != b.m_negative) != c.m_negative;
    out.normalise();
    return out;
}

std::string ExactDecimal::toString() const
{
    std::string d = digits(m_limbs);
    if (m_scale > 0) {
        // Pads so that a digit stands before the point: 5 with scale 3 becomes 0005 and then
        // 0.005. Zeros at the end are cut only after a point, so 100 stays 100.
        if (static_cast<int>(d.size()) <= m_scale)
            d.insert(0, static_cast<std::size_t>(m_scale - static_cast<int>(d.size()) + 1), '0');
        d.insert(d.size() - static_cast<std::size_t>(m_scale), 1, '.');
        while (d.back() == '0')
            d.pop_back();
        if (d.back() == '.')
            d.pop_back();
    }
    return (m_negative ? "-" : "") + d;
}

// Counts on the printed form, where zeros ending a fraction are gone: 0.0120 has 2 digits, 1200
// has 4 and zero counts as 1.
int ExactDecimal::significantDigits() const
{
    std::string d = toString();
    d.erase(std::remove_if(d.begin(), d.end(), [](char c) { return c < '0' || c > '9'; }), d.end());
    const std::size_t first = d.find_first_not_of('0');
    if (first == std::string::npos)
        return 1;
    d.erase(0, first);
    return static_cast<int>(d.size());
}

double ExactDecimal::toDouble() const
{
    const std::string t = toString();
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

} // namespace kavroserver
