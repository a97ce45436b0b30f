#pragma once
#include "Component.h"
#include "DisplayItem.h"
#include "FontSpec.h"

namespace report {

// A component that prints one text in a font, aligned in its box. With auto size the box takes
// the text's width: a left-aligned box keeps its left edge, a right-aligned one its right edge and
// a centred one its centre.
class TextComponent : public Component {
public:
    using Component::Component;

    const FontSpec& font() const { return m_font; }
    void setFont(const FontSpec& font) { m_font = font; }

    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment) { m_alignment = alignment; }

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }

private:
    FontSpec m_font;
    Alignment m_alignment = Alignment::Left;
    bool m_autoSize = false;
};

} // namespace report
