/*
 * Holds the name and geometry shared by everything placed on a band; setGeometry() stores its
 * values unchecked.
 */
#include "Component.h"

namespace report {

Component::Component(const QString& name) : m_name(name) {}

Component::~Component() = default;

void Component::setGeometry(Coord left, Coord top, Coord width, Coord height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

} // namespace report
