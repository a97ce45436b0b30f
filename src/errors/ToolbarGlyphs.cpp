/*
 * Draws the toolbar icons in code, so no image resource is needed. Each one starts from a
 * transparent 16 by 16 pixmap, paints its shapes with antialiasing and is returned as a QIcon.
 */
#include "ToolbarGlyphs.h"

#include <QPainter>
#include <QPixmap>

namespace {
const QColor kNavy(0, 0, 128);

QPixmap blank()
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    return pixmap;
}
} // namespace

QIcon ToolbarGlyphs::sair()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // An open door and an arrow leaving through it.
    p.setPen(QPen(kNavy, 1));
    p.setBrush(QColor(180, 120, 60));
    // Half coordinates centre the 1-pixel pen on whole pixels: at 2.5 it covers 2 to 3 and stays
    // sharp under antialiasing.
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    p.setPen(QPen(QColor(200, 0, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft and both head strokes meet at (14, 8), the arrow's tip.
    p.drawLine(QPointF(7, 8), QPointF(14, 8));
    p.drawLine(QPointF(11, 5), QPointF(14, 8));
    p.drawLine(QPointF(11, 11), QPointF(14, 8));
    return QIcon(pixmap);
}

QIcon ToolbarGlyphs::imprime()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A printer with a sheet coming out.
    p.setPen(QPen(kNavy, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(160, 160, 160));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.setPen(QPen(QColor(0, 160, 0), 1));
    p.drawPoint(QPointF(12.5, 8.5));
    return QIcon(pixmap);
}
