#include "ErrorPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kNavy(0, 0, 128);
}

QPixmap ErrorPictures::fundo()
{
    QPixmap pixmap(479, 209);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A soft band at the left, where the window has no text, and a thin frame: the window has no
    // border of its own.
    QLinearGradient band(0, 0, 150, 0);
    band.setColorAt(0, QColor(205, 217, 238));
    band.setColorAt(1, Qt::white);
    p.fillRect(QRect(1, 1, 150, 207), band);
    p.setPen(QPen(QColor(120, 140, 180), 1));
    p.drawRect(QRectF(0.5, 0.5, 478, 208));
    p.setPen(QPen(QColor(205, 217, 238), 1));
    p.drawLine(QPointF(159, 163.5), QPointF(464, 163.5));
    // A large faded exclamation mark in the band.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRoundedRect(QRectF(58, 40, 26, 90), 10, 10);
    p.drawEllipse(QRectF(57, 142, 28, 28));
    return pixmap;
}

QPixmap ErrorPictures::icone()
{
    QPixmap pixmap(48, 49);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(24, 3);
    triangle.lineTo(46, 44);
    triangle.lineTo(2, 44);
    triangle.closeSubpath();
    p.setPen(QPen(kNavy, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawRoundedRect(QRectF(21.5, 15, 5, 18), 2, 2);
    p.drawEllipse(QRectF(21.5, 36, 5, 5));
    return pixmap;
}
