#pragma once
#include "Units.h"

#include <QRgb>
#include <QString>
#include <cstdint>

namespace report {

enum class Alignment : std::uint8_t { Left, Right, Center };

// Values known only once the whole report is laid out; they are resolved when a page is painted.
enum class LateValue : std::uint8_t { None, PageCount, PageDescription };

// One thing drawn on a page: a text in a box, a filled rule, a rectangle or an image. Positions are
// in layout units from the page's top-left corner (margins included).
struct DisplayItem {
    enum class Kind : std::uint8_t { Text, Line, Rect, Image };

    Kind kind = Kind::Text;
    Alignment alignment = Alignment::Left;
    LateValue late = LateValue::None;
    std::uint16_t font = 0; // index into the document's fonts (text)
    Coord x = 0;
    Coord y = 0;
    Coord w = 0;
    Coord h = 0;
    QRgb fill = 0;           // line colour, rectangle fill (alpha 0: none)
    QRgb pen = 0;            // rectangle outline colour (alpha 0: none)
    Coord penWidth = 0;      // rectangle outline width
    std::int32_t image = -1; // index into the document's images
    QString text;
};

} // namespace report
