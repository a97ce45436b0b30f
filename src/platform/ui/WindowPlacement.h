#pragma once

class QWidget;

namespace ui {

// Places `window` (not yet shown) a title bar's height below and right of `previous` (shown), so
// that windows opened one after the other stay visible; where that would leave the screen's
// available area, it starts again at that area's top left corner.
void cascadeFrom(QWidget* window, const QWidget* previous);

} // namespace ui
