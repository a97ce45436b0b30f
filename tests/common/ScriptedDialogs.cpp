/*
 * Runs a test's code inside each modal window and records the outcome. execModal shows the window
 * and has runAct activate it, call the act and close what is still open, either from the window's
 * own event loop or directly.
 */
#include "ScriptedDialogs.h"

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

ScriptedDialogs::ScriptedDialogs(Loop loop) : m_loop(loop) { ui::Dialogs::setCurrent(this); }

ScriptedDialogs::~ScriptedDialogs()
{
    if (&ui::Dialogs::current() == this)
        ui::Dialogs::setCurrent(nullptr);
}

void ScriptedDialogs::clear()
{
    messages.clear();
    shown.clear();
    results.clear();
    acts.clear();
    act = nullptr;
    actRan = leftOpen = false;
}

void ScriptedDialogs::message(Kind, QWidget*, const QString&, const QString& text) { messages << text; }

QString ScriptedDialogs::saveFileName(QWidget*, const QString&, const QString&, const QString&) { return saveAs; }

void ScriptedDialogs::runAct(QDialog* dialog)
{
    // The act may delete the dialog; the guarded pointer is then null and the check after the act
    // skips it.
    QPointer<QDialog> d(dialog);
    d->activateWindow();
    if (!QTest::qWaitForWindowActive(d))
        qWarning("%s did not become active", qPrintable(d->objectName()));
    const Act a = acts.value(d->objectName(), act);
    actRan = true;
    if (a)
        a(d);
    if (d && d->isVisible()) {
        leftOpen = true;
        // Rejecting ends the loop exec() is running; without a loop, hiding is enough.
        if (m_loop == Loop::Nested)
            d->reject();
        else
            d->hide();
    }
}

int ScriptedDialogs::execModal(QDialog* dialog)
{
    shown << dialog->objectName();
    int result = 0;
    if (m_loop == Loop::None) {
        dialog->show();
        runAct(dialog);
        result = dialog->result();
    } else {
        // Cleared once exec() returns, so a timer that fires late does not run the act.
        auto alive = std::make_shared<bool>(true);
        QPointer<QDialog> d(dialog);
        QTimer::singleShot(0, dialog, [this, alive, d] {
            if (*alive && d && d->isVisible())
                runAct(d);
        });
        result = dialog->exec();
        *alive = false;
    }
    results << result;
    return result;
}
