#pragma once

#include <sqlite3.h>

#include <exception>

namespace kavroserver {

// A registered function's failure never leaves the callback as a C++ exception: it becomes the
// statement's error, with the server's own text.
template <typename Body> void guarded(sqlite3_context* ctx, Body body)
{
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "erro interno em rotina do servidor", -1);
    }
}

} // namespace kavroserver
