/*
 * Passes a shape's name to its base and unpacks stored colours, red in the lowest byte.
 */
#include "Shape.h"

namespace report {

Shape::Shape(const QString& name) : Component(name) {}

QColor Shape::colorFromValue(quint32 value)
{
    return QColor(static_cast<int>(value & 0xff), static_cast<int>((value >> 8) & 0xff), static_cast<int>((value >> 16) & 0xff));
}

} // namespace report
