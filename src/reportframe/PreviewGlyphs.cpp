/*
 * Paints the button pictures as shapes on a transparent pixmap. icon() has draw() paint the glyph
 * twice, in navy for the normal state and in grey for the disabled one, so both have the same
 * outline.
 */
#include "PreviewGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

void triangle(QPainter& p, bool pointsLeft, double x)
{
    // x is the left edge whichever way it points; the height runs from 4 to 16, centred in a
    // 20-pixel picture.
    QPolygonF t;
    if (pointsLeft)
        t << QPointF(x + 6, 4) << QPointF(x, 10) << QPointF(x + 6, 16);
    else
        t << QPointF(x, 4) << QPointF(x + 6, 10) << QPointF(x, 16);
    p.drawPolygon(t);
}

QPixmap draw(PreviewGlyphs::Glyph glyph, const QColor& ink)
{
    // The coordinates below are laid out for these sizes and do not scale with them.
    const int size = glyph == PreviewGlyphs::Glyph::Exit || glyph == PreviewGlyphs::Glyph::Print ? 24 : 20;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    switch (glyph) {
    case PreviewGlyphs::Glyph::Exit: {
        // A door with an arrow leaving it.
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 3, 11, 18));
        p.drawLine(QPointF(9, 12), QPointF(21, 12));
        p.drawLine(QPointF(17, 8), QPointF(21, 12));
        p.drawLine(QPointF(17, 16), QPointF(21, 12));
        break;
    }
    case PreviewGlyphs::Glyph::Print:
        // A printer: paper on top, the body, the sheet coming out.
        p.drawRect(QRectF(7, 2, 10, 7));
        p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
        p.setBrush(Qt::white);
        p.setPen(QPen(ink, 1));
        // Half-pixel corners put the 1-pixel outline on whole pixels, so antialiasing does not
        // blur it.
        p.drawRect(QRectF(6.5, 15.5, 11, 7));
        break;
    case PreviewGlyphs::Glyph::First:
        p.drawRect(QRectF(4, 4, 2, 12));
        triangle(p, true, 7);
        triangle(p, true, 12);
        break;
    case PreviewGlyphs::Glyph::Prior: triangle(p, true, 7); break;
    case PreviewGlyphs::Glyph::Next: triangle(p, false, 7); break;
    // The mirror image of First about x = 10: its bar at 4 to 6 lies here at 14 to 16.
    case PreviewGlyphs::Glyph::Last:
        triangle(p, false, 2);
        triangle(p, false, 7);
        p.drawRect(QRectF(14, 4, 2, 12));
        break;
    }
    return pm;
}

} // namespace

QIcon PreviewGlyphs::icon(Glyph glyph)
{
    QIcon icon;
    icon.addPixmap(draw(glyph, QColor(0, 0, 128)), QIcon::Normal);
    icon.addPixmap(draw(glyph, QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}
