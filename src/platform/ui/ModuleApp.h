#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

#include <QWidget>

#include "QtTranslations.h"

namespace ui {

// The module's own application object: owner of every module window, holder of the module's
// exception handler and of its hidden top-level window. Separate from the host's QApplication.
class ModuleApp : public QObject {
    Q_OBJECT
public:
    // Receives the failure's message text; `sender` is the object whose handler failed (may be null).
    using ExceptionHandler = std::function<void(QObject* sender, const std::exception& e)>;

    static ModuleApp& instance();
    // Destroys the instance and every window it still owns (library unload).
    static void shutdown();

    void setExceptionHandler(ExceptionHandler handler);
    void resetExceptionHandler();
    bool hasCustomHandler() const { return static_cast<bool>(m_handler); }

    // Routes a caught exception: a silent abort is dropped; anything else goes to the installed
    // handler, or to the default error box until one is installed. Never throws: a failure of
    // the handler itself is shown in a plain error box.
    void handleException(QObject* sender, std::exception_ptr error) noexcept;

    // The hidden top-level window, created on first request.
    QWidget* hiddenWindow() const { return m_hidden; }
    QWidget* ensureHiddenWindow();

    // Makes the application object the owner of `window` (deleted with it unless deleted before).
    void adopt(QWidget* window);
    QList<QWidget*> ownedWindows() const;

    // Short date format of every date-to-text conversion in the module.
    QString shortDateFormat() const { return m_shortDateFormat; }
    void setShortDateFormat(const QString& qtFormat) { m_shortDateFormat = qtFormat; }

    // Qt's own dialogs and texts in the module's language (LANGUAGE's numbers) while the module
    // is loaded; the catalogue leaves the application with this object.
    bool setQtLanguage(int language) { return m_qtTexts.install(language); }
    const QtTranslations& qtTranslations() const { return m_qtTexts; }

private:
    ModuleApp();
    ~ModuleApp() override;
    void showDefaultError(const QString& message) noexcept;

    ExceptionHandler m_handler;
    QPointer<QWidget> m_hidden;
    QList<QPointer<QWidget>> m_owned;
    QString m_shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QtTranslations m_qtTexts;
};

// Message text of any exception object, as a user would read it.
QString messageOf(const std::exception& e);

} // namespace ui
