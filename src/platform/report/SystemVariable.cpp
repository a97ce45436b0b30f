/*
 * Creates engine-supplied texts, whose boxes start with auto size on.
 */
#include "SystemVariable.h"

namespace report {

SystemVariable::SystemVariable(const QString& name, Kind kind) : TextComponent(name), m_kind(kind) { setAutoSize(true); }

} // namespace report
