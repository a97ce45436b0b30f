#pragma once

class QPainter;

namespace report {

class Document;

// Paints one page of a document. The painter's transform must map layout units (thousandths of a
// millimetre from the page's top-left corner) to the device; every device uses this one path, so
// the screen shows what the printer and the PDF get.
class PagePainter {
public:
    static void paint(const Document& document, int pageIndex, QPainter& painter);
    // Scale of a device of `dpi` dots per inch.
    static double scaleFor(double dpi);
};

} // namespace report
