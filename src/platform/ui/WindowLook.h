#pragma once
#include <QFont>

class QFrame;
class QWidget;

namespace ui {

// The windows' font: 8 points on the 96-dpi screens the windows were drawn for.
QFont windowFont();
// A panel painted white, as the windows' toolbars are.
QFrame* whitePanel(QWidget* parent, const char* name);

} // namespace ui
