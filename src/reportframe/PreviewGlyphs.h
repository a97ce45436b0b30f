#pragma once
#include <QIcon>

// The pictures of the preview window's buttons, drawn in code: exit, print and the four page
// arrows. Each icon has a normal and a disabled state.
class PreviewGlyphs {
public:
    enum class Glyph { Exit, Print, First, Prior, Next, Last };
    static QIcon icon(Glyph glyph);
};
