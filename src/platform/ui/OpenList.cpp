#include "OpenList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

namespace {

// Whether a popup of `window` is open: a list's popup is a child of its box, so its parent chain
// leads into the window.
bool listOpenIn(const QWidget* window)
{
    const QWidget* popup = QApplication::activePopupWidget();
    for (const QWidget* w = popup ? popup->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w == window)
            return true;
    return false;
}

// The window's shortcuts are matched before the list sees the key; a shortcut override accepted
// here hands the key to the open list instead, where Esc closes it.
class EscToOpenList : public QObject {
public:
    explicit EscToOpenList(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel) || !listOpenIn(m_window))
            return false;
        event->accept();
        return true;
    }

private:
    QWidget* m_window;
};

} // namespace

void escClosesOpenListFirst(QWidget* window)
{
    // Deleted with the window, which also takes it out of the application's filters.
    qApp->installEventFilter(new EscToOpenList(window));
}

} // namespace ui
