#pragma once

struct sqlite3;

namespace kavroserver {

// ora_round, ora_to_number, ora_last_day and kavro_mes_extenso on one SQLite connection.
class SqliteOracleFunctions {
public:
    static void registerAll(sqlite3* db);
};

} // namespace kavroserver
