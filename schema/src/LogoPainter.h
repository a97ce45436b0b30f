#pragma once

#include <QByteArray>

namespace kavroserver {

// Small company logos for the demo, drawn with shapes only (no fonts, so it works in a
// program without a GUI application object) and encoded as PNG.
class LogoPainter {
public:
    static QByteArray png(int variant);
};

} // namespace kavroserver
