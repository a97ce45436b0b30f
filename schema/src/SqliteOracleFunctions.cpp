/*
 * Registers SQL functions for rounding, number conversion, month ends and month names. The
 * callbacks read their arguments as SqliteValue, leave the rule itself to OracleCompat and store
 * the answer in the SQLite context. No state is kept between calls, so the functions can be
 * registered as deterministic.
 */
#include "SqliteOracleFunctions.h"

#include "OracleCompat.h"
#include "SqliteValue.h"

#include "SqliteGuard.h"

#include <sqlite3.h>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace kavroserver {

namespace {

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// ora_round(x) and ora_round(x, n)
void oraRound(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const SqliteValue x = SqliteValue::from(argv[0]);
        int places = 0;
        if (argc > 1) {
            const auto n = SqliteValue::from(argv[1]).number();
            if (!n) {
                sqlite3_result_null(ctx);
                return;
            }
            // The fraction of the places is cut towards zero: 2.9 rounds to 2 places and -1.5 to
            // -1.
            places = int(std::trunc(*n));
        }
        // Integers stay in 64-bit arithmetic, because a double would lose units beyond 2 to the
        // 53rd. The result is then an integer as well.
        if (x.kind() == SqliteValue::Kind::Integer) {
            sqlite3_result_int64(ctx, OracleCompat::round(sqlite3_value_int64(argv[0]), places));
            return;
        }
        const auto value = x.number();
        if (!value) {
            sqlite3_result_null(ctx);
            return;
        }
        sqlite3_result_double(ctx, OracleCompat::round(*value, places));
    });
}

void oraToNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const SqliteValue v = SqliteValue::from(argv[0]);
        // Numbers and NULL go back as they came, so an integer is not turned into a double; only
        // other kinds are parsed as text.
        if (v.kind() == SqliteValue::Kind::Integer || v.kind() == SqliteValue::Kind::Real || v.isNull()) {
            v.result(ctx);
            return;
        }
        const auto n = OracleCompat::toNumber(v.text());
        if (!n)
            sqlite3_result_null(ctx);
        else if (n->isInteger)
            sqlite3_result_int64(ctx, n->integer);
        else
            sqlite3_result_double(ctx, n->real);
    });
}

void oraLastDay(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const SqliteValue v = SqliteValue::from(argv[0]);
        if (v.isNull()) {
            sqlite3_result_null(ctx);
            return;
        }
        resultText(ctx, OracleCompat::lastDay(v.text()));
    });
}

void monthName(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const auto n = SqliteValue::from(argv[0]).number();
        // A number with a fraction, such as 2.5, names no month and gives NULL instead of being
        // cut to 2. NULL takes the same path.
        const QString name = n && std::floor(*n) == *n ? OracleCompat::monthName(int(*n)) : QString();
        if (name.isEmpty())
            sqlite3_result_null(ctx);
        else
            resultText(ctx, name);
    });
}

void add(sqlite3* db, const char* name, int args, void (*fn)(sqlite3_context*, int, sqlite3_value**))
{
    const int rc = sqlite3_create_function_v2(db, name, args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fn, nullptr, nullptr,
                                              nullptr);
    if (rc != SQLITE_OK)
        throw std::runtime_error(std::string("não foi possível registrar a função ") + name + ": " + sqlite3_errmsg(db));
}

} // namespace

void SqliteOracleFunctions::registerAll(sqlite3* db)
{
    // SQLite chooses a function by name and argument count, so the two forms are registered
    // separately. They share one callback, which tells them apart by argc.
    add(db, "ora_round", 1, oraRound);
    add(db, "ora_round", 2, oraRound);
    add(db, "ora_to_number", 1, oraToNumber);
    add(db, "ora_last_day", 1, oraLastDay);
    add(db, "kavro_mes_extenso", 1, monthName);
}

} // namespace kavroserver
