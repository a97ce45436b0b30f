#pragma once
#include "ParametrosRelatorio.h"
#include "Variante.h"

namespace db {
class Query;
}

namespace estorno {

// Closes the query, gives it the variant's statement in the dialect of the query's database, sets
// it to read forward where the variant is read so, gives it the statements' server settings and
// binds the parameters; the caller opens it. Throws db::DbError when the database is unknown.
void prepararConsulta(db::Query& query, Variante v, const ParametrosRelatorio& p);

} // namespace estorno
