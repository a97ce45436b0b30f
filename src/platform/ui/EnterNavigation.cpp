/*
 * Turns Enter into a field move by looking at where the focus is. A grid around the focused widget
 * is tried first, then the text editors, and only what remains is turned into a Tab.
 */
#include "EnterNavigation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ui {

bool enterAsNextControl(QWidget* window, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !window->isAncestorOf(focused))
        return false;
    // Starts at the focused widget and climbs, since the focus may be in a cell editor inside the
    // grid.
    for (QWidget* w = focused; w && w != window; w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->property("dataAwareGrid").toBool()) {
            QAbstractItemModel* model = view->model();
            if (model && model->columnCount() > 0) {
                const QModelIndex current = view->currentIndex();
                const int row = current.isValid() ? current.row() : 0;
                // With 4 columns, column 1 leads to 2 and column 3 wraps to 0 in the same row;
                // without a current cell it starts at row 0, column 0.
                const int column = current.isValid() && current.column() < model->columnCount() - 1 ? current.column() + 1 : 0;
                view->setCurrentIndex(model->index(row, column));
            }
            return false; // the grid still receives the Enter
        }
    }
    if (qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
        return false;
    // The window moves the focus on as it would for Tab.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(window, &tab);
    return true;
}

} // namespace ui
