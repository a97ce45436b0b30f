#pragma once

struct sqlite3;

namespace kavroserver {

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
