#pragma once
#include "ui/Dialogs.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

// Stands in for the person at the screen: records the boxes and the windows shown modally, and
// while a window is up runs what the test wants done there (clicks, keys). A window the test
// leaves open is closed with the result -1 so that a test never hangs on it.
class ModalDriver : public ui::Dialogs {
public:
    using Act = std::function<void(QDialog*)>;

    QStringList messages;         // texts of the boxes shown
    QStringList shown;            // object names of the windows shown modally, in order
    QList<int> results;           // their modal results
    QHash<QString, Act> acts;     // by object name

    void clear()
    {
        messages.clear();
        shown.clear();
        results.clear();
        acts.clear();
    }

    void message(Kind, QWidget*, const QString&, const QString& text) override { messages << text; }

    int execModal(QDialog* dialog) override
    {
        shown << dialog->objectName();
        const Act act = acts.value(dialog->objectName());
        QTimer::singleShot(0, dialog, [dialog, act] {
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog))
                qWarning("%s did not become active", qPrintable(dialog->objectName()));
            if (act)
                act(dialog);
            if (dialog->isVisible())
                dialog->done(-1);
        });
        const int result = dialog->exec();
        results << result;
        return result;
    }
};
