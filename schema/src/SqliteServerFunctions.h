#pragma once

#include "SqliteSessionState.h"

#include <memory>

struct sqlite3;

namespace kavroserver {

// The stored routines of the server, registered on one SQLite connection with that
// connection's session state (flat names: kavro_set_empresa stands for
// KAVRO.PKG_KAVRO.SET_EMPRESA, and so on; schema/README.md lists them).
class SqliteServerFunctions {
public:
    static void registerAll(sqlite3* db, const std::shared_ptr<SqliteSessionState>& state);
};

} // namespace kavroserver
