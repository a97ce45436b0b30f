#pragma once
#include <QString>

namespace report {

class Document;

// A page's display list as text, one item a line: what the layout tests compare and print when
// a layout is wrong, without painting it. Positions in layout units; late values resolved.
//   T x y w h align font "text"      a text (font as "Arial 8 bold")
//   L x y w h #rrggbb                a rule
//   R x y w h fill=#rrggbb|none pen=#rrggbb/width|none
//   I x y w h image=N
class DisplayListDump {
public:
    static QString page(const Document& document, int pageIndex);
    // Only the texts of a page, in display-list order, one a line.
    static QString texts(const Document& document, int pageIndex);
};

} // namespace report
