#pragma once
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace ui {

// Message boxes and modal showing go through one replaceable object, so tests can answer a box or
// end a modal loop without timers scattered through the tests.
class Dialogs {
public:
    enum class Kind { Information, Warning, Error };
    virtual ~Dialogs() = default;

    // One OK button; returns when the user closed the box.
    virtual void message(Kind kind, QWidget* parent, const QString& title, const QString& text);
    // Runs `dialog` modally and returns its result code.
    virtual int execModal(QDialog* dialog);
    // Asks where to save a file; empty when the user cancels.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);

    static Dialogs& current();
    // Installs `dialogs` (not owned); nullptr restores the real boxes.
    static void setCurrent(Dialogs* dialogs);

    static void information(QWidget* parent, const QString& text);
    static void warning(QWidget* parent, const QString& text);
    static void error(QWidget* parent, const QString& text);
};

} // namespace ui
