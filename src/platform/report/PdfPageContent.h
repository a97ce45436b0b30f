#pragma once
#include "DisplayItem.h"
#include "PdfFontSet.h"

#include <QByteArray>
#include <set>
#include <string>
#include <vector>

namespace report {

class Document;
struct Page;

// Paints the display list of one page into a PDF content stream, drawing what PagePainter draws
// at the same positions: texts on the engine's advances, rules at least one device dot thick,
// rectangles, images and late values.
class PdfPageContent {
public:
    PdfPageContent(const Document& document, PdfFontSet& fonts);

    // Replaces the content with page `page`'s on a page `heightPoints` high.
    void paint(const Page& page, double heightPoints);
    const std::string& data() const { return m_out; }

    // Resources the pages have used so far.
    const std::set<int>& images() const { return m_images; }
    // Opacities (0..255) set for filling ("/caN gs") and stroking ("/CAN gs").
    const std::set<int>& fillAlphas() const { return m_fillAlphas; }
    const std::set<int>& strokeAlphas() const { return m_strokeAlphas; }

private:
    void text(const DisplayItem& item, int pageNumber);
    void glyphs(double x, double baseline);
    void glyphOutlines(const PlacedGlyph& g, double x, double baseline);
    void line(const DisplayItem& item);
    void rect(const DisplayItem& item);
    void image(const DisplayItem& item);

    void beginText();
    void endText();
    void setColor(QRgb color, bool stroke); // fill or stroke colour, with its opacity
    void setLineWidth(double width);

    void op(const char* text) { m_out.append(text); }
    void num(long long v);
    void num(double v, int decimals = 2);
    void rectPath(double x, double y, double w, double h);

    struct State {
        QRgb fill = 0xff000000;
        QRgb stroke = 0xff000000;
        int fillAlpha = 255;
        int strokeAlpha = 255;
        double lineWidth = 1;
        PdfFont* font = nullptr;
        int fontSize = 0;
    };

    const Document& m_document;
    PdfFontSet& m_fonts;
    std::string m_out;
    State m_state;
    bool m_inText = false;
    bool m_lineStarted = false; // a text line start (Tm) is set in the current text object
    long long m_lineX = 0;      // that start, in hundredths of a layout unit
    long long m_lineY = 0;
    std::vector<PlacedGlyph> m_glyphs;
    std::set<int> m_images;
    std::set<int> m_fillAlphas;
    std::set<int> m_strokeAlphas;
};

} // namespace report
