/*
 * Adds exact decimal subtraction, multiply-then-divide and summation to a SQLite connection.
 * Arguments become Decimal in decimalArgument and results leave through decimalResult, while
 * dec_sum takes shorter ways in for integers and two-decimal doubles. The running sum lives in
 * memory that SQLite keeps for each group: the step function fills it and the final function reads
 * it. Failures are thrown, and the guard around the callbacks turns them into SQL errors.
 */
#include "SqliteDecimalFunctions.h"

#include "SqliteGuard.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace kavroserver {

using decimal::Decimal;

namespace {

constexpr const char* kInvalidNumber = "ORA-01722: invalid number";

} // namespace

std::optional<Decimal> decimalArgument(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return Decimal::fromInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        // Infinity has no decimal digits, so it is refused like a text that is no number.
        if (!std::isfinite(d))
            throw std::runtime_error(kInvalidNumber);
        return Decimal::fromStoredDouble(d);
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        // The byte count is asked for after sqlite3_value_text, because that call may convert the
        // value and so change its length.
        const auto parsed = Decimal::parse(std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(v))));
        if (!parsed)
            throw std::runtime_error(kInvalidNumber);
        return parsed;
    }
    }
}

void decimalResult(sqlite3_context* ctx, const Decimal& d)
{
    if (d.significantDigits() <= 15) {
        sqlite3_result_double(ctx, d.toDouble());
        return;
    }
    const std::string text = d.trimmed(0).toString();
    // SQLITE_TRANSIENT makes SQLite take its own copy, since the string ends with this function.
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

namespace {

std::optional<Decimal> argument(sqlite3_value* v) { return decimalArgument(v); }

void result(sqlite3_context* ctx, const Decimal& d) { decimalResult(ctx, d); }

void decSub(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const auto a = argument(argv[0]);
        const auto b = argument(argv[1]);
        if (!a || !b)
            sqlite3_result_null(ctx);
        else
            result(ctx, *a - *b);
    });
}

void decMulDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const auto a = argument(argv[0]);
        const auto b = argument(argv[1]);
        const auto c = argument(argv[2]);
        // The places are tested for NULL here because sqlite3_value_int would read NULL as 0 and
        // round to whole units. This test also precedes the zero test, so a NULL amount over zero
        // gives NULL and no error.
        if (!a || !b || !c || sqlite3_value_type(argv[3]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        if (c->isZero())
            throw std::runtime_error("ORA-01476: divisor is equal to zero");
        result(ctx, Decimal::productQuotient(*a, *b, *c, sqlite3_value_int(argv[3])));
    });
}

// The running sum of dec_sum: a 128-bit count of units of 10^-scale. Amounts of two decimals
// take the short way in; anything else goes through its 15 significant digits. The engine's
// aggregate memory is aligned for 64 bits only, so the sum is kept as bytes.
struct SumState {
    unsigned char units[sizeof(__int128)];
    int scale;
    // SQLite hands the state out zeroed, so this starts false. It tells a group with no amounts,
    // whose sum is NULL, from one that adds up to zero.
    bool any;
};

__int128 unitsOf(const SumState& s)
{
    __int128 v;
    std::memcpy(&v, s.units, sizeof v);
    return v;
}

void setUnits(SumState& s, __int128 v) { std::memcpy(s.units, &v, sizeof v); }

// Ten to the 30th fits a signed 128-bit integer, which ends near 1.7 times ten to the 38th, so
// pow10 itself cannot overflow for a step between scales of 0 to 30.
constexpr int kMaxScale = 30;

__int128 pow10(int n)
{
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Only moves to a finer scale: 5 units at scale 0 become 500 at scale 2. Going the other way would
// lose digits, so addTo always rescales the coarser side.
void rescale(__int128& units, int from, int to)
{
    if (to > kMaxScale || __builtin_mul_overflow(units, pow10(to - from), &units))
        throw std::runtime_error("ORA-01426: numeric overflow");
}

// The first amount sets the scale, and later ones bring both sides to the finer of the two. For
// 1.5 plus 0.25, the sum of 15 at scale 1 becomes 150 at scale 2, and adding 25 gives 175, which
// is 1.75.
void addTo(SumState& s, __int128 units, int scale)
{
    if (!s.any) {
        setUnits(s, units);
        s.scale = scale;
        s.any = true;
        return;
    }
    __int128 sum = unitsOf(s);
    if (scale > s.scale) {
        rescale(sum, s.scale, scale);
        s.scale = scale;
    } else if (scale < s.scale) {
        rescale(units, scale, s.scale);
    }
    if (__builtin_add_overflow(sum, units, &sum))
        throw std::runtime_error("ORA-01426: numeric overflow");
    setUnits(s, sum);
}

void addDecimal(SumState& s, const Decimal& d)
{
    const Decimal t = d.trimmed(0);
    const std::optional<std::int64_t> units = t.units(t.scale());
    if (units) {
        addTo(s, *units, t.scale());
        return;
    }
    // Beyond 64 bits: the digits one by one, each step checked.
    __int128 v = 0;
    for (char c : t.integerDigits() + t.fractionDigits())
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, c - '0', &v))
            throw std::runtime_error("ORA-01426: numeric overflow");
    addTo(s, t.isNegative() ? -v : v, t.scale());
}

void decSumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
        if (!s)
            throw std::bad_alloc();
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL: return;
        case SQLITE_INTEGER: addTo(*s, sqlite3_value_int64(argv[0]), 0); return;
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(argv[0]);
            const double cents = std::nearbyint(v * 100);
            // The shortcut holds only when the cents lead back to the same double. 19.99 gives
            // 1999 and passes; 0.125 gives 12, which reads back as 0.12, so it takes the way
            // through Decimal. Infinity fails the bound and is refused there.
            if (std::fabs(cents) < 1e15 && cents / 100 == v) {
                addTo(*s, static_cast<__int128>(cents), 2);
                return;
            }
            [[fallthrough]];
        }
        default: addDecimal(*s, *argument(argv[0]));
        }
    });
}

void decSumFinal(sqlite3_context* ctx)
{
    guarded(ctx, [&] {
        // A size of 0 asks for the state without creating it, so a group whose step never ran gets
        // a null pointer here and the sum is NULL.
        auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
        if (!s || !s->any)
            sqlite3_result_null(ctx);
        else
            result(ctx, Decimal::fromScaled(unitsOf(*s), s->scale));
    });
}

void check(sqlite3* db, int rc, const char* name)
{
    if (rc != SQLITE_OK)
        throw std::runtime_error(std::string("não foi possível registrar a função ") + name + ": " + sqlite3_errmsg(db));
}

} // namespace

void SqliteDecimalFunctions::registerAll(sqlite3* db)
{
    // The results depend on the arguments alone, which is what SQLITE_DETERMINISTIC promises to
    // the query planner.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    check(db, sqlite3_create_function_v2(db, "dec_sub", 2, flags, nullptr, decSub, nullptr, nullptr, nullptr), "dec_sub");
    check(db, sqlite3_create_function_v2(db, "dec_mul_div", 4, flags, nullptr, decMulDiv, nullptr, nullptr, nullptr),
          "dec_mul_div");
    check(db, sqlite3_create_function_v2(db, "dec_sum", 1, flags, nullptr, nullptr, decSumStep, decSumFinal, nullptr), "dec_sum");
}

} // namespace kavroserver
