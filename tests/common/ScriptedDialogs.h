#pragma once
#include "ui/Dialogs.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

// Stands in for the person at the screen: records the boxes and the windows shown modally, answers
// the save dialog, and while a window is up runs what the test wants done there (clicks, keys).
// A window the test leaves open is rejected, so that a test never hangs on it.
//
// Installed as the module's dialogs while it lives (and while no other double replaced it).
class ScriptedDialogs : public ui::Dialogs {
public:
    using Act = std::function<void(QDialog*)>;
    // How a modal window runs: in its own event loop as in use (the act runs from that loop), or
    // shown without one, the act running at once and the window hidden after it.
    enum class Loop { Nested, None };

    explicit ScriptedDialogs(Loop loop = Loop::Nested);
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    QStringList messages;     // texts of the boxes shown
    QStringList shown;        // object names of the windows shown modally, in order
    QList<int> results;       // their modal results
    Act act;                  // run in every modal window ...
    QHash<QString, Act> acts; // ... or in the window of that object name
    QString saveAs;           // the save dialog's answer (empty: cancelled)
    bool actRan = false;      // an act ran in a window that was up
    bool leftOpen = false;    // an act left its window up

    void clear();

    void message(Kind kind, QWidget* parent, const QString& title, const QString& text) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter) override;
    int execModal(QDialog* dialog) override;

private:
    void runAct(QDialog* dialog);
    Loop m_loop;
};
