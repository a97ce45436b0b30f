/*
 * Keeps one shared question that Interruption objects replace and put back like a stack, so they
 * must end in the reverse order of their creation.
 */
#include "Interruption.h"

namespace db {

namespace {

Interruption::Poll& installed()
{
    static Interruption::Poll poll;
    return poll;
}

} // namespace

Interruption::Interruption(Poll poll) : m_previous(std::exchange(installed(), std::move(poll))) {}

Interruption::~Interruption() { installed() = std::move(m_previous); }

bool Interruption::active() { return static_cast<bool>(installed()); }

bool Interruption::stopRequested() noexcept
{
    // An exception leaving a noexcept function would end the program.
    try {
        return installed() && installed()();
    } catch (...) {
        return false;
    }
}

} // namespace db
