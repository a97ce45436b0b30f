#include "WindowPlacement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace ui {

void cascadeFrom(QWidget* window, const QWidget* previous)
{
    const QRect frame = previous->frameGeometry();
    // The window manager's title bar where there is one; the style's guess otherwise.
    const int titleBar = previous->geometry().top() - frame.top();
    const int step = std::max(titleBar, previous->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize frameSize = window->size() + (frame.size() - previous->size());
    const QScreen* screen = previous->screen();
    const QRect area = screen ? screen->availableGeometry() : frame;
    QPoint at = frame.topLeft() + QPoint(step, step);
    if (!area.contains(QRect(at, frameSize)))
        at = area.topLeft();
    window->move(at); // a moved window keeps its place: no centring when shown
}

} // namespace ui
