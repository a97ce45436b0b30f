/*
 * Builds a fixed text with auto-size on from the start.
 */
#include "Label.h"

namespace report {

Label::Label(const QString& name, const QString& caption) : TextComponent(name), m_caption(caption) { setAutoSize(true); }

} // namespace report
