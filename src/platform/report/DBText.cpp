/*
 * Starts with suppression off, no reset group and an empty display pattern.
 */
#include "DBText.h"

namespace report {

DBText::DBText(const QString& name, const QString& field) : TextComponent(name), m_field(field) {}

} // namespace report
