/*
 * Catches whatever the body throws, so no exception reaches the noexcept boundary and terminates
 * the process.
 */
#include "Guard.h"

#include "ModuleApp.h"

namespace ui {

void guarded(QObject* sender, const std::function<void()>& body) noexcept
{
    try {
        body();
    } catch (...) {
        ModuleApp::instance().handleException(sender, std::current_exception());
    }
}

} // namespace ui
