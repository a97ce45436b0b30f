/*
 * Does exact decimal arithmetic on a sign, a whole magnitude and a scale, the value being
 * magnitude / 10^scale. A magnitude below 10^38 lives in the 128-bit m_small, a larger one in base
 * 10^9 limbs. The main constructor picks the form and takes the sign off zero, so the operations
 * can branch on m_limbs.empty(). Sums and comparisons first bring both operands to one scale
 * through withScale(); divisions go through productQuotient(), which rounds half away from zero.
 */
#include "Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace decimal {

namespace {

using u128 = unsigned __int128;
using Limbs = std::vector<std::uint32_t>;

constexpr std::uint32_t kBase = 1000000000u;
constexpr int kSmallDigits = 38; // every magnitude below 10^38 fits in 128 bits
// An exponent beyond this is no figure of any database (the server's numeric stops far below).
constexpr int kMaxExponent = 100000;

// Powers 10^0 to 10^38, worked out at compile time. The table cannot grow: 10^39 no longer fits in
// 128 bits.
constexpr auto kPow10 = [] {
    struct Table {
        u128 v[kSmallDigits + 1];
    } t{};
    t.v[0] = 1;
    for (int i = 1; i <= kSmallDigits; ++i)
        t.v[i] = t.v[i - 1] * 10;
    return t;
}();

constexpr u128 pow10(int n) { return kPow10.v[n]; }
constexpr u128 kSmallLimit = pow10(kSmallDigits);

bool fits64(u128 v) { return v <= std::numeric_limits<std::uint64_t>::max(); }

// Zero counts as one digit. The value must be below 10^38, as the count stops there.
int digitCount(u128 v)
{
    int n = 1;
    while (n < kSmallDigits && v >= pow10(n))
        ++n;
    return n;
}

// Quotient and remainder by 10^n (n <= 38), on 64 bits where the value allows.
u128 divPow10(u128 v, int n, u128& rest)
{
    // 10^19 is the largest power of ten that fits in 64 bits, hence the limit on n.
    if (fits64(v) && n <= 19) {
        const auto p = static_cast<std::uint64_t>(pow10(n));
        const auto w = static_cast<std::uint64_t>(v);
        rest = w % p;
        return w / p;
    }
    rest = v % pow10(n);
    return v / pow10(n);
}

// --- base 10^9 limbs, least significant first, no leading zero limbs -------------------------

void trim(Limbs& l)
{
    // Zero ends up as an empty vector. compareLimbs() relies on this form, since it takes the
    // longer number for the greater one.
    while (!l.empty() && l.back() == 0)
        l.pop_back();
}

Limbs toLimbs(u128 v)
{
    Limbs l;
    while (v) {
        l.push_back(static_cast<std::uint32_t>(v % kBase));
        v /= kBase;
    }
    return l;
}

int compareLimbs(const Limbs& a, const Limbs& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

Limbs add(const Limbs& a, const Limbs& b)
{
    // One limb more than the longer operand leaves room for the last carry; trim() removes it when
    // unused.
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

// a - b with a >= b.
Limbs subtract(const Limbs& a, const Limbs& b)
{
    Limbs out(a.size(), 0);
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A negative difference borrows one from the next limb: for 1000000000 - 1 the lowest limb
        // gives -1, stored as 999999999, and the limb above goes from 1 to 0 and is trimmed.
        std::int64_t d = std::int64_t(a[i]) - borrow - (i < b.size() ? std::int64_t(b[i]) : 0);
        borrow = d < 0 ? 1 : 0;
        out[i] = static_cast<std::uint32_t>(d + borrow * std::int64_t(kBase));
    }
    trim(out);
    return out;
}

Limbs multiply(const Limbs& a, const Limbs& b)
{
    if (a.empty() || b.empty())
        return {};
    std::vector<std::uint64_t> acc(a.size() + b.size() + 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            // At most (10^9 - 1)^2 + 2 x (10^9 - 1) = 10^18 - 1, so the sum fits in 64 bits and
            // the carry stays below 10^9.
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

void multiplySmall(Limbs& a, std::uint32_t m)
{
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : a) {
        const std::uint64_t cur = std::uint64_t(limb) * m + carry;
        limb = static_cast<std::uint32_t>(cur % kBase);
        carry = cur / kBase;
    }
    // One extra limb is enough while m is below 10^9, because the carry then is too.
    if (carry)
        a.push_back(static_cast<std::uint32_t>(carry));
    trim(a);
}

void multiplyPow10(Limbs& a, int n)
{
    if (a.empty() || n <= 0)
        return;
    // Each zero limb put in front multiplies by 10^9 and the rest is an ordinary product: for n =
    // 20, two zero limbs and then times 100.
    a.insert(a.begin(), static_cast<std::size_t>(n / 9), 0u);
    multiplySmall(a, static_cast<std::uint32_t>(pow10(n % 9)));
}

// Divides in place; returns the remainder. `d` below 10^29 keeps rest x 10^9 within 128 bits.
u128 divideWide(Limbs& a, u128 d)
{
    u128 rest = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        // The remainder is always less than d, so the quotient of this step is below 10^9 and fits
        // one limb.
        const u128 cur = rest * kBase + a[i];
        a[i] = static_cast<std::uint32_t>(cur / d);
        rest = cur % d;
    }
    trim(a);
    return rest;
}

std::uint32_t divideSmall(Limbs& a, std::uint32_t d) { return static_cast<std::uint32_t>(divideWide(a, d)); }

// Truncates the last n decimal digits away.
void dropDigits(Limbs& a, int n)
{
    // Cuts up to nine digits a round, as 10^9 is the largest power of ten a 32-bit divisor holds:
    // 11 digits go as 9 and then 2. Truncating in steps gives the same result as truncating at
    // once.
    for (; n > 0; n -= 9)
        divideSmall(a, static_cast<std::uint32_t>(pow10(std::min(n, 9))));
}

// Long division one limb at a time, each quotient limb found by bisection: only for divisors of
// 29 digits and more, which no figure of the statements has.
Limbs divideLong(const Limbs& a, const Limbs& d)
{
    Limbs q(a.size(), 0);
    Limbs remainder;
    for (std::size_t i = a.size(); i-- > 0;) {
        // Brings down the next limb: the remainder becomes remainder x 10^9 + a[i]. It was less
        // than d before, so the quotient limb is below 10^9.
        remainder.insert(remainder.begin(), a[i]);
        trim(remainder);
        std::uint32_t lo = 0;
        std::uint32_t hi = kBase - 1;
        // Finds the largest lo with d x lo <= remainder. The middle is rounded up so that the
        // range always shrinks: between 4 and 5 it tries 5, where rounding down would try 4 for
        // ever.
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo + 1) / 2;
            Limbs t = d;
            multiplySmall(t, mid);
            if (compareLimbs(t, remainder) <= 0)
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

std::string limbDigits(const Limbs& a)
{
    // Needs at least one limb. The top limb is written as it is and the others are padded to nine
    // digits, so the limbs {5, 12} give 12000000005.
    std::string out = std::to_string(a.back());
    for (std::size_t i = a.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(a[i]);
        out.append(9 - part.size(), '0');
        out += part;
    }
    return out;
}

// Digits of v into `out`, returning their count.
int smallDigits(u128 v, char* out)
{
    if (fits64(v))
        return static_cast<int>(std::to_chars(out, out + 40, static_cast<std::uint64_t>(v)).ptr - out);
    // Below 10^38 both halves around 10^19 fit in 64 bits. The low half is padded to 19 digits, or
    // its leading zeros would be lost in the middle of the number.
    const u128 p19 = pow10(19);
    char* end = std::to_chars(out, out + 40, static_cast<std::uint64_t>(v / p19)).ptr;
    char low[20];
    const auto lowText = std::to_chars(low, low + sizeof low, static_cast<std::uint64_t>(v % p19));
    const int lowDigits = static_cast<int>(lowText.ptr - low);
    end = std::fill_n(end, 19 - lowDigits, '0');
    end = std::copy(low, lowText.ptr, end);
    return static_cast<int>(end - out);
}

} // namespace

// Each new value passes through here to get its one proper form, whichever form it was handed over
// in. Callers give either `small` or `limbs`, the other being zero or empty.
Decimal::Decimal(bool negative, unsigned __int128 small, Limbs limbs, int scale)
    : m_negative(negative), m_scale(scale), m_small(small), m_limbs(std::move(limbs))
{
    if (!m_limbs.empty() && m_small == 0) {
        trim(m_limbs);
        // Four limbs hold 36 digits and a fifth below 100 adds two, which makes exactly the 38
        // digits m_small may have.
        if (m_limbs.size() <= 4 || (m_limbs.size() == 5 && m_limbs.back() < 100)) {
            for (std::size_t i = m_limbs.size(); i-- > 0;)
                m_small = m_small * kBase + m_limbs[i];
            m_limbs.clear();
        }
    } else if (m_small >= kSmallLimit) {
        // Reached after a sum or product that fits in 128 bits but has passed 10^38.
        m_limbs = toLimbs(m_small);
        m_small = 0;
    }
    // A negative zero would compare as less than zero, since compare() looks at the signs first.
    if (isZero())
        m_negative = false;
}

// An empty vector is zero, and it keeps the scale asked for.
Decimal Decimal::fromLimbs(bool negative, Limbs limbs, int scale)
{
    return limbs.empty() ? Decimal(false, 0, {}, scale) : Decimal(negative, 0, std::move(limbs), scale);
}

Decimal::Limbs Decimal::limbs() const { return m_limbs.empty() ? toLimbs(m_small) : m_limbs; }

std::string Decimal::digits() const
{
    if (!m_limbs.empty())
        return limbDigits(m_limbs);
    char buf[40];
    return std::string(buf, static_cast<std::size_t>(smallDigits(m_small, buf)));
}

Decimal Decimal::fromInteger(std::int64_t v) { return fromScaled(v, 0); }

Decimal Decimal::fromScaled(__int128 units, int scale)
{
    // Negated as an unsigned number, because the lowest __int128 has no positive counterpart.
    const u128 magnitude = units < 0 ? 0 - static_cast<u128>(units) : static_cast<u128>(units);
    return Decimal(units < 0, magnitude, {}, std::max(scale, 0));
}

// Takes blanks around the number, one sign, digits with at most one point and an exponent; "5."
// and ".5" pass, while "." and a decimal comma give nothing. Zeros written at the end are kept in
// the scale: "0.050" becomes 50 with scale 3.
std::optional<Decimal> Decimal::parse(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int exponent = 0;
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        const std::string_view exp = text.substr(e + 1);
        // from_chars accepts a minus but no plus, so the plus is stepped over. The whole rest must
        // be read as a number, which refuses "1e" and "1e5x".
        const char* begin = exp.data() + (!exp.empty() && exp.front() == '+');
        const auto r = std::from_chars(begin, exp.data() + exp.size(), exponent);
        if (r.ec != std::errc() || r.ptr != exp.data() + exp.size() || std::abs(exponent) > kMaxExponent)
            return std::nullopt;
        text = text.substr(0, e);
    }
    int count = 0; // significant digits: leading zeros left out
    int scale = 0;
    bool point = false;
    bool anyDigit = false;
    std::uint64_t head = 0; // the first 19 significant digits, on 64 bits
    u128 small = 0;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
            scale += point ? 1 : 0;
            if (count > 0 || c != '0') {
                ++count;
                // The first 19 digits cannot overflow 64 bits. The 20th moves them over to the
                // 128-bit value, which goes on up to the 38th; beyond that the digits are only
                // counted here and read again below.
                if (count <= 19)
                    head = head * 10 + static_cast<unsigned>(c - '0');
                else if (count <= kSmallDigits)
                    small = (count == 20 ? u128(head) : small) * 10 + static_cast<unsigned>(c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (count <= 19)
        small = head;
    if (!anyDigit)
        return std::nullopt;
    Decimal d;
    if (count <= kSmallDigits) {
        d = Decimal(negative, small, {}, scale);
    } else {
        std::string run;
        for (char c : text)
            if (c != '.')
                run.push_back(c);
        Limbs l;
        // Cuts the digits into groups of nine from the right, the lowest limb first. Leading zeros
        // in the text may leave zero limbs at the top, which the constructor trims.
        for (std::size_t end = run.size(); end > 0; end = end > 9 ? end - 9 : 0) {
            const std::size_t begin = end > 9 ? end - 9 : 0;
            std::uint32_t limb = 0;
            std::from_chars(run.data() + begin, run.data() + end, limb);
            l.push_back(limb);
        }
        d = fromLimbs(negative, std::move(l), scale);
    }
    if (exponent == 0)
        return d;
    // An exponent only moves the point while the scale stays at zero or above: "1.25e-2" keeps 125
    // and goes from scale 2 to 4, which is 0.0125.
    if (scale - exponent >= 0) {
        d.m_scale = scale - exponent;
        return d;
    }
    // "1.5e3" has the digits 15 and scale 1; asking for scale 3 makes them 1500, and scale 0 then
    // reads them as 1500.
    d = d.withScale(exponent); // the digits times 10^(exponent - scale), then read as whole
    d.m_scale = 0;
    return d;
}

Decimal Decimal::fromStoredDouble(double v)
{
    if (v == 0)
        return {};
    // Amounts of whole cents, nearly every figure, take the short way: a decimal of at most 15
    // significant digits is what its nearest double reads back as.
    const double cents = std::nearbyint(v * 100);
    // Dividing back proves that the cents stand for this very double. For 12.5 the 1250 cents lose
    // their last zero and become 125 with scale 1.
    if (std::fabs(cents) < 1e15 && cents / 100 == v) {
        auto units = static_cast<std::int64_t>(cents);
        int scale = 2;
        while (scale > 0 && units % 10 == 0) {
            units /= 10;
            --scale;
        }
        return fromScaled(units, scale);
    }
    char buf[40];
    // Fifteen digits drop the noise of binary arithmetic: 0.1 + 0.2, stored as
    // 0.30000000000000004, is written 3.00000000000000e-01 and ends as 0.3.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    // d.dddddddddddddde±x: 15 digits standing for d.ddd... x 10^x
    std::uint64_t digits = 0;
    int count = 0;
    const char* p = buf;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
            ++count;
        }
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
    while (count > 1 && digits % 10 == 0) {
        digits /= 10;
        --count;
    }
    // The digits left after the first one, less the exponent: for 0.3 that is 1 - 1 + 1 = 1. A
    // value such as 1.5e20 gives 2 - 1 - 20 = -19 and gets its 19 zeros below.
    const int scale = count - 1 - exponent;
    Decimal d(v < 0, digits, {}, std::max(scale, 0));
    if (scale < 0) {
        d = d.withScale(-scale);
        d.m_scale = 0;
    }
    return d;
}

Decimal Decimal::fromDouble(double v)
{
    char buf[64];
    // The shortest text that reads back as the same double, so unlike fromStoredDouble() it keeps
    // 0.30000000000000004 as it is. Infinity and NaN do not parse and give zero.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return parse(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf))).value_or(Decimal());
}

Decimal Decimal::fromLongDouble(long double v, int significantDigits)
{
    // to_chars, unlike printf, ignores the C locale's decimal point.
    char buf[128];
    // One less than the digits wanted, because the scientific format counts only those after the
    // point.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific,
                                   std::clamp(significantDigits, 1, 36) - 1);
    return parse(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf))).value_or(Decimal());
}

// Adds zeros and never rounds: the new scale must not be below m_scale, or the same digits would
// stand for another value. Use rounded() to lose places.
Decimal Decimal::withScale(int scale) const
{
    const int n = scale - m_scale;
    if (n <= 0 || isZero())
        return Decimal(m_negative, m_small, m_limbs, scale);
    // The bound on m_small keeps the product below 10^38, within both 128 bits and the small form.
    if (m_limbs.empty() && n <= kSmallDigits && m_small < pow10(kSmallDigits - n))
        return Decimal(m_negative, m_small * pow10(n), {}, scale);
    Limbs l = limbs();
    multiplyPow10(l, n);
    return fromLimbs(m_negative, std::move(l), scale);
}

// Zeros at the end count only when they stand before the point: 1.50 has two significant digits,
// 1500 has four and 0.05 has one.
int Decimal::significantDigits() const
{
    if (isZero())
        return 1;
    if (m_limbs.empty()) {
        int trailing = 0;
        u128 v = m_small;
        for (u128 rest = 0; trailing < m_scale; ++trailing) {
            const u128 q = divPow10(v, 1, rest);
            if (rest != 0)
                break;
            v = q;
        }
        return digitCount(m_small) - trailing;
    }
    const std::string d = digits();
    const std::size_t last = d.find_last_not_of('0');
    const int trailing = std::min(static_cast<int>(d.size() - 1 - last), m_scale);
    return static_cast<int>(d.size()) - trailing;
}

Decimal Decimal::abs() const { return Decimal(false, m_small, m_limbs, m_scale); }

Decimal Decimal::operator-() const { return Decimal(!m_negative, m_small, m_limbs, m_scale); }

Decimal Decimal::operator+(const Decimal& other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    const Decimal a = withScale(scale);
    const Decimal b = other.withScale(scale);
    if (a.m_limbs.empty() && b.m_limbs.empty()) {
        if (a.m_negative == b.m_negative)
            return Decimal(a.m_negative, a.m_small + b.m_small, {}, scale); // below 2 x 10^38
        // With opposite signs the smaller magnitude is taken from the larger, whose sign the
        // result keeps; the unsigned difference thus never wraps.
        if (a.m_small >= b.m_small)
            return Decimal(a.m_negative, a.m_small - b.m_small, {}, scale);
        return Decimal(b.m_negative, b.m_small - a.m_small, {}, scale);
    }
    const Limbs la = a.limbs();
    const Limbs lb = b.limbs();
    if (a.m_negative == b.m_negative)
        return fromLimbs(a.m_negative, add(la, lb), scale);
    if (compareLimbs(la, lb) >= 0)
        return fromLimbs(a.m_negative, subtract(la, lb), scale);
    return fromLimbs(b.m_negative, subtract(lb, la), scale);
}

Decimal Decimal::operator-(const Decimal& other) const { return *this + -other; }

Decimal Decimal::operator*(const Decimal& other) const
{
    const bool negative = m_negative != other.m_negative;
    // The scales add up and nothing is rounded: 1.25 x 0.5 is 125 x 5 = 625 with scale 3, or
    // 0.625. A product past 128 bits is worked out again in limbs.
    const int scale = m_scale + other.m_scale;
    u128 product = 0;
    if (m_limbs.empty() && other.m_limbs.empty() && !__builtin_mul_overflow(m_small, other.m_small, &product))
        return Decimal(negative, product, {}, scale);
    return fromLimbs(negative, multiply(limbs(), other.limbs()), scale);
}

Decimal Decimal::productQuotient(const Decimal& a, const Decimal& b, const Decimal& c, int places)
{
    if (c.isZero())
        throw std::domain_error("divisor igual a zero");
    places = std::max(places, 0);
    const bool negative = (a.m_negative != b.m_negative) != c.m_negative;
    // a*b/c = (A*B / C) x 10^(sc - sa - sb) with A, B, C the magnitudes. Worked out truncated to
    // one digit past `places` (and never fewer digits than the operands carry), that digit decides
    // the rounding: half away from zero rounds up from 5 on, ties included.
    const int working = std::max(places + 1, a.m_scale + b.m_scale - c.m_scale);
    // Neither shift nor drop can be negative, given how `working` is chosen. For 10 x 1 / 3 to 2
    // places, working and shift are 3 and drop is 0: 10000 / 3 = 3333, whose last digit rounds it
    // to 3.33.
    const int shift = working + c.m_scale - a.m_scale - b.m_scale;
    const int drop = working - places - 1;
    u128 n = 0;
    // The multiplications by b and by 10^shift are both checked; if either overflows, the limbs
    // below do the same work from the start.
    if (a.m_limbs.empty() && b.m_limbs.empty() && c.m_limbs.empty() && shift <= kSmallDigits
        && !__builtin_mul_overflow(a.m_small, b.m_small, &n) && !__builtin_mul_overflow(n, pow10(shift), &n)) {
        u128 q = fits64(n) && fits64(c.m_small) ? u128(std::uint64_t(n) / std::uint64_t(c.m_small)) : n / c.m_small;
        u128 rest = 0;
        // The quotient has at most 39 digits, so dropping 39 or more leaves nothing, and the table
        // has no power that high. With 1.2345 x 1.11 / 2 to 2 places, 685147 loses 3 digits to
        // 685, and the final 5 rounds it to 0.69.
        q = drop > kSmallDigits ? 0 : divPow10(q, drop, rest);
        q = divPow10(q, 1, rest);
        return Decimal(negative, q + (rest >= 5 ? 1 : 0), {}, places);
    }
    Limbs q = multiply(a.limbs(), b.limbs());
    multiplyPow10(q, shift);
    // divideWide() needs a divisor below 10^29 to stay within 128 bits.
    if (c.m_limbs.empty() && c.m_small < pow10(29))
        divideWide(q, c.m_small);
    else
        q = divideLong(q, c.limbs());
    dropDigits(q, drop);
    if (divideSmall(q, 10) >= 5)
        q = add(q, Limbs{1});
    return fromLimbs(negative, std::move(q), places);
}

Decimal Decimal::dividedBy(const Decimal& divisor, int places) const
{
    return productQuotient(*this, fromInteger(1), divisor, places);
}

Decimal Decimal::rounded(int places) const
{
    places = std::max(places, 0);
    if (places >= m_scale)
        return withScale(places);
    const int drop = m_scale - places;
    if (m_limbs.empty()) {
        if (drop > kSmallDigits) // every digit is dropped, the first of them a zero
            return Decimal(false, 0, {}, places);
        // The remainder is compared with half of 10^drop: 1.005 to 2 places splits into 100 and 5,
        // half is 5, so it becomes 1.01. The sign is left out of it, so -1.005 becomes -1.01.
        u128 rest = 0;
        const u128 q = divPow10(m_small, drop, rest);
        return Decimal(m_negative, q + (rest >= 5 * pow10(drop - 1) ? 1 : 0), {}, places);
    }
    Limbs q = m_limbs;
    // All but one of the unwanted digits go first; the last one cut then decides the rounding, as
    // in productQuotient().
    dropDigits(q, drop - 1);
    if (divideSmall(q, 10) >= 5)
        q = add(q, Limbs{1});
    return fromLimbs(m_negative, std::move(q), places);
}

// Takes zeros off the end of the fraction but leaves minDecimals places, and adds none: with 2,
// the value 2.5000 becomes 2.50 and 2.5 stays as it is.
Decimal Decimal::trimmed(int minDecimals) const
{
    const int floor = std::max(minDecimals, 0);
    if (isZero())
        return Decimal(false, 0, {}, std::min(m_scale, floor));
    Decimal d = *this;
    if (d.m_limbs.empty()) {
        for (u128 rest = 0; d.m_scale > floor; --d.m_scale) {
            const u128 q = divPow10(d.m_small, 1, rest);
            if (rest != 0)
                break;
            d.m_small = q;
        }
        return d;
    }
    Limbs l = d.m_limbs;
    // The first limb is the least significant, so its last digit is the last digit of the number.
    // The value is not zero here, so the limbs never run out.
    while (d.m_scale > floor && l.front() % 10 == 0) {
        divideSmall(l, 10);
        --d.m_scale;
    }
    return fromLimbs(m_negative, std::move(l), d.m_scale);
}

std::optional<std::int64_t> Decimal::units(int places) const
{
    places = std::max(places, 0);
    // Exact or nothing: to 2 places 1.500 gives 150, while 1.505 still has three decimals after
    // trimming and gives no value.
    const Decimal t = m_scale > places ? trimmed(places) : *this;
    if (t.m_scale > places)
        return std::nullopt;
    const Decimal w = t.withScale(places);
    // One limit serves both signs, so the lowest 64-bit integer is refused as well.
    if (!w.m_limbs.empty() || w.m_small > static_cast<u128>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    const auto v = static_cast<std::int64_t>(w.m_small);
    return w.m_negative ? -v : v;
}

int Decimal::compare(const Decimal& a, const Decimal& b)
{
    // Enough to settle it because zero never carries a sign. Scales do not matter: 1.5 and 1.50
    // compare as equal.
    if (a.m_negative != b.m_negative)
        return a.m_negative ? -1 : 1;
    const int scale = std::max(a.m_scale, b.m_scale);
    const Decimal x = a.withScale(scale);
    const Decimal y = b.withScale(scale);
    int magnitude = 0;
    if (x.m_limbs.empty() && y.m_limbs.empty())
        magnitude = x.m_small < y.m_small ? -1 : (x.m_small > y.m_small ? 1 : 0);
    else
        magnitude = compareLimbs(x.limbs(), y.limbs());
    // Among negative numbers the greater magnitude is the lesser value.
    return a.m_negative ? -magnitude : magnitude;
}

std::string Decimal::integerDigits() const
{
    const std::string d = digits();
    // With no more digits than decimals the value is below one: 5 with scale 2 is 0.05, and its
    // integer part is written as 0.
    if (static_cast<int>(d.size()) <= m_scale)
        return "0";
    return d.substr(0, d.size() - static_cast<std::size_t>(m_scale));
}

std::string Decimal::fractionDigits() const
{
    if (m_scale == 0)
        return {};
    const std::string d = digits();
    if (static_cast<int>(d.size()) >= m_scale)
        return d.substr(d.size() - static_cast<std::size_t>(m_scale));
    // Puts back the zeros between the point and the first digit: 5 with scale 3 gives 005.
    return std::string(static_cast<std::size_t>(m_scale) - d.size(), '0') + d;
}

// Writes all the decimals of the scale, trailing zeros included, and never an exponent, so parse()
// reads back the same value and scale.
std::string Decimal::toString() const
{
    std::string out = m_negative ? "-" : "";
    out += integerDigits();
    if (m_scale > 0) {
        out += '.';
        out += fractionDigits();
    }
    return out;
}

std::string Decimal::toBrazilian() const
{
    const std::string integer = integerDigits();
    std::string out = m_negative ? "-" : "";
    const std::size_t n = integer.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A dot goes where the digits left are a multiple of three, except at the very start:
        // 1234567.89 becomes 1.234.567,89.
        if (i > 0 && (n - i) % 3 == 0)
            out += '.';
        out += integer[i];
    }
    if (m_scale > 0) {
        out += ',';
        out += fractionDigits();
    }
    return out;
}

double Decimal::toDouble() const
{
    // Both exact as doubles, so one correctly rounded division gives the nearest double.
    if (m_limbs.empty() && m_small < (u128(1) << 53) && m_scale <= 22) {
        // 10^22 is the largest power of ten a double holds exactly, and whole numbers up to 2^53
        // are exact too.
        const double v = static_cast<double>(static_cast<std::uint64_t>(m_small)) / static_cast<double>(pow10(m_scale));
        return m_negative ? -v : v;
    }
    // Larger values go through their text, as from_chars rounds correctly and ignores the locale;
    // dividing two inexact doubles could miss the nearest one.
    const std::string text = toString();
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

} // namespace decimal
