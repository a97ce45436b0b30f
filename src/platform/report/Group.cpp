/*
 * Builds a group whose header and footer bands receive a pointer to it.
 */
#include "Group.h"

namespace report {

Group::Group(const QString& name, const QString& breakField)
    : m_name(name), m_breakField(breakField), m_header(Band::Kind::GroupHeader, this), m_footer(Band::Kind::GroupFooter, this)
{
}

} // namespace report
