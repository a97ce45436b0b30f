#pragma once

namespace kavroserver {

// The two database engines the substitute schema runs on.
enum class Backend { Sqlite, Postgres };

} // namespace kavroserver
