/*
 * Holds the module's windows and decides what becomes of exceptions caught in its handlers. The
 * single instance is created on first use and destroyed by shutdown(), which deletes the windows
 * that are left. Windows are held through QPointer, so one deleted elsewhere turns null here
 * instead of being deleted twice.
 */
#include "ModuleApp.h"

#include "Dialogs.h"
#include "SilentAbort.h"

#include <QCoreApplication>
#include <QWidget>

namespace ui {

namespace {
ModuleApp* g_instance = nullptr;
}

ModuleApp& ModuleApp::instance()
{
    if (!g_instance)
        g_instance = new ModuleApp();
    return *g_instance;
}

void ModuleApp::shutdown()
{
    // A later call of instance() would build a new object, without the handler and windows of this
    // one.
    delete g_instance;
    g_instance = nullptr;
}

ModuleApp::ModuleApp() { setObjectName(QStringLiteral("ModuleApplication")); }

ModuleApp::~ModuleApp()
{
    // Windows still owned (modeless report windows above all) go with the application object,
    // but only while the host's application is whole: after it, they are left to the process.
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return;
    // Iterates over a copy, because deleting a window can run code that changes m_owned. If one
    // window's deletion takes another with it, that entry reads null and its delete does nothing.
    const auto owned = m_owned;
    for (const QPointer<QWidget>& w : owned)
        delete w.data();
    delete m_hidden.data();
}

void ModuleApp::setExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }

void ModuleApp::resetExceptionHandler() { m_handler = nullptr; }

QWidget* ModuleApp::ensureHiddenWindow()
{
    // Also true once the earlier hidden window has been deleted, in which case a new one is made.
    if (!m_hidden) {
        m_hidden = new QWidget(nullptr, Qt::Window);
        m_hidden->setObjectName(QStringLiteral("ModuleHiddenWindow"));
        m_hidden->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return m_hidden;
}

void ModuleApp::adopt(QWidget* window)
{
    if (!window)
        return;
    // Drops the entries of windows already gone, so the list does not grow with each window opened
    // and closed.
    m_owned.removeAll(nullptr);
    if (!m_owned.contains(window))
        m_owned.append(window);
}

QList<QWidget*> ModuleApp::ownedWindows() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : m_owned)
        if (w)
            out.append(w);
    return out;
}

void ModuleApp::handleException(QObject* sender, std::exception_ptr error) noexcept
{
    try {
        // Rethrown so that the catch clauses can sort it by type; the silent abort comes first and
        // ends without a box.
        std::rethrow_exception(error);
    } catch (const SilentAbort&) {
        return;
    } catch (const std::exception& e) {
        if (!m_handler) {
            showDefaultError(messageOf(e));
            return;
        }
        // The handler runs in its own try because an exception leaving this noexcept method would
        // terminate the process.
        try {
            m_handler(sender, e);
        } catch (const SilentAbort&) {
        } catch (const std::exception& handlerFailure) {
            // The handler's own failure takes the place of the one being handled.
            showDefaultError(messageOf(handlerFailure));
        } catch (...) {
            showDefaultError(QStringLiteral("Erro desconhecido."));
        }
    } catch (...) {
        showDefaultError(QStringLiteral("Erro desconhecido."));
    }
}

void ModuleApp::showDefaultError(const QString& message) noexcept
{
    // Even the error box may throw, and with nowhere left to report it the failure is swallowed.
    try {
        Dialogs::error(nullptr, message);
    } catch (...) {
    }
}

// Reads the bytes as UTF-8, which is what QString::toStdString() writes, so accented messages
// survive the trip through an exception.
QString messageOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

} // namespace ui
