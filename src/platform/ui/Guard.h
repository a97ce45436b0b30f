#pragma once
#include <QObject>
#include <functional>

namespace ui {

// Runs an event handler's body; any exception it raises goes to the module's handler instead of
// Qt's event loop. Every handler bound to a signal or event of a module window runs through here.
void guarded(QObject* sender, const std::function<void()>& body) noexcept;

// Connects `signal` of `sender` to `body`, run through guarded() with `sender` as the sender.
template <typename Sender, typename Signal, typename Body>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, Body body)
{
    return QObject::connect(sender, signal, context, [sender, body](auto&&... args) {
        guarded(sender, [&] { body(std::forward<decltype(args)>(args)...); });
    });
}

} // namespace ui
