#pragma once
#include "DbError.h"

#include <functional>

namespace db {

// While a statement waits for the server, or the embedded engine works through one, this is asked
// a few times a second whether to stop it. The window running a long report installs the question,
// and keeps itself painted and its Cancel button alive while it is asked; with nothing installed
// nothing is asked and statements run as they always did. One thread: the user interface's.
class Interruption {
public:
    using Poll = std::function<bool()>; // true: stop the statement now

    // Installs `poll` for the life of this object; the one it replaces comes back after it.
    explicit Interruption(Poll poll);
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    static bool active();
    // Runs the installed question; false when none is installed or the question itself fails.
    static bool stopRequested() noexcept;

private:
    Poll m_previous;
};

// A statement stopped at the user's request: nothing of it is kept, the connection is free.
class Interrupted : public DbError {
public:
    Interrupted() : DbError(QStringLiteral("Consulta interrompida pelo usuário.")) {}
};

} // namespace db
