#pragma once

class QWidget;

namespace ui {

// Esc over a drop-down list (or any other popup) open in `window` goes to the list, which closes,
// instead of to the window's own Esc shortcut: only an Esc with no list open closes the window.
// Lasts as long as the window.
void escClosesOpenListFirst(QWidget* window);

} // namespace ui
