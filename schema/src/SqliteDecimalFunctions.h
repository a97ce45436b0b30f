#pragma once
#include "decimal/Decimal.h"

#include <optional>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace kavroserver {

// An argument of a registered function as an exact decimal: nothing for NULL; a double with the
// 15 significant digits it stands for; a text that is no number throws ORA-01722.
std::optional<decimal::Decimal> decimalArgument(sqlite3_value* value);
// A result as these functions give it: a double up to 15 significant digits, else its text.
void decimalResult(sqlite3_context* ctx, const decimal::Decimal& value);

// The server's exact decimal arithmetic on one SQLite connection, for the amounts that must come
// out to the cent on both engines:
//   dec_sum(x)              aggregate: the exact sum of the amounts
//   dec_sub(a, b)           a - b
//   dec_mul_div(a, b, c, p) a * b / c rounded half away from zero to p decimal places
// A double argument counts with the 15 significant digits it stands for. A result comes back as
// a double when it has at most 15 significant digits (it reads back exactly), otherwise as its
// decimal text.
class SqliteDecimalFunctions {
public:
    static void registerAll(sqlite3* db);
};

} // namespace kavroserver
