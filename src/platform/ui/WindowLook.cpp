/*
 * Gives the windows a font sized in pixels, the same height whatever the screen's dpi, and white
 * panels that belong to their parent.
 */
#include "WindowLook.h"

#include <QFrame>

namespace ui {

QFont windowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

QFrame* whitePanel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::white);
    f->setPalette(p);
    return f;
}

} // namespace ui
