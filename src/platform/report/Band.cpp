/*
 * Stores a band's components, which the band owns, and finds them by name.
 */
#include "Band.h"

namespace report {

Band::Band(Kind kind, Group* group) : m_kind(kind), m_group(group) {}

void Band::adopt(std::unique_ptr<Component> component)
{
    // The back pointer is set before ownership moves, while the argument still holds the
    // component.
    component->m_band = this;
    m_components.push_back(std::move(component));
}

Component* Band::findComponent(const QString& name) const
{
    for (const auto& c : m_components)
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

} // namespace report
