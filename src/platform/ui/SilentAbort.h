#pragma once
#include <exception>

namespace ui {

// A refusal the user has already been told about: the module's handler drops it without a message.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void abortSilently() { throw SilentAbort(); }

} // namespace ui
