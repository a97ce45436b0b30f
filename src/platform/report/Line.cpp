/*
 * Turns a rule's start, length and direction into a frame.
 */
#include "Line.h"

namespace report {

Line::Line(const QString& name, Orientation orientation) : Component(name), m_orientation(orientation) {}

void Line::setLine(Coord left, Coord top, Coord length)
{
    // Thickness is read now: a later setWeight() or setOrientation() leaves the geometry unchanged
    // until setLine() runs again.
    const Coord thickness = pointsToUnits(m_weight);
    if (m_orientation == Orientation::Horizontal)
        setGeometry(left, top, length, thickness);
    else
        setGeometry(left, top, thickness, length);
}

} // namespace report
