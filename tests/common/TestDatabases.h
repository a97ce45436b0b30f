#pragma once
#include "db/Backend.h"
#include "db/ConnectionSpec.h"

#include <QString>

// Test databases of both backends with the substitute schema installed.
namespace testdb {

// Adds the `backend` column (db::Backend as int) with one row per backend; `suffix` names rows.
void addBackendRows(const char* suffix = "");
db::Backend currentBackend(); // reads the `backend` column of the running row
const char* backendName(db::Backend b);

// A fresh database (SQLite folder or PostgreSQL database of this run's cluster) with the schema
// installed and, when `demo` is set, the demo data at `scale` (its later year `year`, or this
// year when 0). Each call gives a new database.
db::ConnectionSpec freshDatabase(db::Backend backend, bool demo = false, int scale = 4, int year = 0);

// The same with the demo data's `historyYears` years before `year`, and on PostgreSQL the
// documents partitioned by year when `partitioned` is set.
db::ConnectionSpec freshHistoryDatabase(db::Backend backend, int scale, int year, int historyYears, bool partitioned = false);

// Sets a random role password for this process unless one is configured.
void ensureRolePassword();

} // namespace testdb
