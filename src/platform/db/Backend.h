#pragma once

namespace db {

enum class Backend { Sqlite, Postgres };

} // namespace db
