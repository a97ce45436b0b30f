/*
 * Constructs a running total, which sums and never resets unless configured otherwise.
 */
#include "DBCalc.h"

namespace report {

DBCalc::DBCalc(const QString& name, const QString& field) : TextComponent(name), m_field(field) {}

} // namespace report
