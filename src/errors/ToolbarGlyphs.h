#pragma once
#include <QIcon>

// Glyphs of the toolbar buttons of the single-grid windows, drawn for this module. The disabled
// look comes from the icon itself.
class ToolbarGlyphs {
public:
    static QIcon sair();
    static QIcon imprime();
};
