/*
 * Paints a 180 by 72 pixel logo in memory and returns it as PNG bytes, with the parity of variant
 * choosing between two fixed designs.
 */
#include "LogoPainter.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <stdexcept>

namespace kavroserver {

QByteArray LogoPainter::png(int variant)
{
    QImage image(180, 72, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the fill must come before any shape.
    image.fill(Qt::white);
    {
        // The inner block destroys the painter, which ends painting, before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        if (variant % 2 == 0) {
            // Steel blue plate with an orange flame and three bars.
            p.setBrush(QColor(28, 74, 140));
            p.drawRoundedRect(QRectF(4, 4, 64, 64), 10, 10);
            p.setBrush(QColor(242, 140, 40));
            p.drawPolygon(QPolygonF({QPointF(36, 12), QPointF(58, 58), QPointF(14, 58)}));
            p.setBrush(QColor(28, 74, 140));
            // The bars shrink downwards: 92 wide at y 14, 72 at y 32 and 52 at y 50.
            for (int i = 0; i < 3; ++i)
                p.drawRect(QRectF(80, 14 + i * 18, 92 - i * 20, 10));
        } else {
            // Clay-red circle with a kiln arch and two grey bars.
            p.setBrush(QColor(176, 58, 46));
            p.drawEllipse(QRectF(4, 4, 64, 64));
            QPainterPath arch;
            arch.moveTo(20, 56);
            arch.lineTo(20, 36);
            // Qt measures angles counter-clockwise, so a sweep of -180 from 180 runs clockwise
            // over the top, from (20, 36) to (52, 36).
            arch.arcTo(QRectF(20, 20, 32, 32), 180, -180);
            arch.lineTo(52, 56);
            arch.closeSubpath();
            p.setBrush(Qt::white);
            p.drawPath(arch);
            p.setBrush(QColor(110, 110, 110));
            p.drawRect(QRectF(80, 22, 92, 10));
            p.drawRect(QRectF(80, 40, 64, 10));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("não foi possível gerar o logotipo PNG");
    return bytes;
}

} // namespace kavroserver
