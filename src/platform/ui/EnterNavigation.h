#pragma once

class QKeyEvent;
class QWidget;

namespace ui {

// Enter as a move to the next field, for windows that see each key before the focused control.
// In a data-aware grid (a QAbstractItemView whose "dataAwareGrid" property is true) Enter selects
// the next column, from the last the first, and goes on to the grid; in a multi-line text editor
// it stays a line break; anywhere else it is swallowed and the focus moves to the next control in
// tab order. Returns true when the key was swallowed.
bool enterAsNextControl(QWidget* window, QKeyEvent* event);

} // namespace ui
