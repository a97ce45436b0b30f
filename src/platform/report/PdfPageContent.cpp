/*
 * Turns the display items of a page into PDF content operators in m_out, dispatched by kind in
 * paint(). Text goes from text() through PdfFontSet::place() into m_glyphs, then glyphs() writes
 * it as strings or hands single glyphs to glyphOutlines(). m_state mirrors the viewer's graphics
 * state so that fonts, colours and line widths are written only on change, and m_inText tells
 * whether a text object is open. Code that draws a path or an image calls endText() first. Images
 * and alpha values met are noted in sets, as the content refers to them by resource name.
 */
#include "PdfPageContent.h"

#include "Document.h"
#include "PageOutput.h"
#include "PdfSyntax.h"
#include "TextMetrics.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Layout units to points.
constexpr double kPointsPerUnit = 72.0 / kUnitsPerInch;
// A glyph further than this from where the engine puts it is moved there (layout units).
constexpr double kTolerance = 0.25;

// Whole hundredths, so that differences between line starts are exact and rounding does not build
// up.
long long hundredths(double v) { return std::llround(v * 100); }

} // namespace

PdfPageContent::PdfPageContent(const Document& document, PdfFontSet& fonts) : m_document(document), m_fonts(fonts)
{
    m_out.reserve(64 * 1024);
}

void PdfPageContent::num(long long v)
{
    pdfsyntax::append(m_out, v);
    m_out.push_back(' ');
}

void PdfPageContent::num(double v, int decimals)
{
    pdfsyntax::append(m_out, v, decimals);
    m_out.push_back(' ');
}

void PdfPageContent::paint(const Page& page, double heightPoints)
{
    m_out.clear();
    // A page's content starts from the default graphics state, so nothing remembered from the page
    // before may hold.
    m_state = State();
    m_inText = false;
    m_lineStarted = false;
    // Layout units from the top-left corner, y downwards, as the painter's transform.
    num(kPointsPerUnit, 10);
    op("0 0 ");
    num(-kPointsPerUnit, 10);
    op("0 ");
    // With k as the scale, a point (x, y) lands at (x * k, height - y * k): on a page 842 points
    // high, one inch down is 842 - 72 = 770.
    num(heightPoints, 3);
    op("cm\n");
    for (const DisplayItem& it : page.items) {
        switch (it.kind) {
        case DisplayItem::Kind::Text: text(it, page.number); break;
        case DisplayItem::Kind::Line: line(it); break;
        case DisplayItem::Kind::Rect: rect(it); break;
        case DisplayItem::Kind::Image: image(it); break;
        }
    }
    endText();
}

void PdfPageContent::beginText()
{
    if (m_inText)
        return;
    op("BT\n");
    m_inText = true;
    // BT resets the text matrix, so the next string needs a full Tm; font and colour outlive the
    // text object and stay in m_state.
    m_lineStarted = false;
}

void PdfPageContent::endText()
{
    if (!m_inText)
        return;
    op("ET\n");
    m_inText = false;
}

void PdfPageContent::setColor(QRgb color, bool stroke)
{
    int& currentAlpha = stroke ? m_state.strokeAlpha : m_state.fillAlpha;
    QRgb& current = stroke ? m_state.stroke : m_state.fill;
    const int alpha = qAlpha(color);
    // Opacity needs a named graphics state: a fill alpha of 128 writes "/ca128 gs", and the set
    // records 128 because the page's resources must define that name.
    if (alpha != currentAlpha) {
        m_out.append(stroke ? "/CA" : "/ca");
        pdfsyntax::append(m_out, static_cast<long long>(alpha));
        op(" gs\n");
        currentAlpha = alpha;
        (stroke ? m_strokeAlphas : m_fillAlphas).insert(alpha);
    }
    if ((color & 0xffffff) == (current & 0xffffff))
        return;
    num(qRed(color) / 255.0, 3);
    num(qGreen(color) / 255.0, 3);
    num(qBlue(color) / 255.0, 3);
    op(stroke ? "RG\n" : "rg\n");
    current = color;
}

void PdfPageContent::setLineWidth(double width)
{
    if (width == m_state.lineWidth)
        return;
    num(width, 2);
    op("w\n");
    m_state.lineWidth = width;
}

void PdfPageContent::rectPath(double x, double y, double w, double h)
{
    num(x);
    num(y);
    num(w);
    num(h);
    op("re ");
}

void PdfPageContent::text(const DisplayItem& it, int pageNumber)
{
    const QString late = it.late == LateValue::None ? QString() : m_document.lateText(it.late, pageNumber);
    const QString& text = it.late == LateValue::None ? it.text : late;
    const QRgb color = m_fonts.color(it.font);
    if (text.isEmpty() || qAlpha(color) == 0)
        return;
    const PdfFontSet::Placement placed = m_fonts.place(it.font, text, m_glyphs);
    const double width = placed.width;
    double x = it.x;
    // In a box 100 wide, a text of 40 moves by 60 to the right edge or by 30 to the centre; a
    // centred text of 120 moves by -10 and overhangs both sides.
    if (it.alignment != Alignment::Left)
        x += it.alignment == Alignment::Right ? it.w - width : (it.w - width) / 2;
    const FontMeasure& measure = m_fonts.measure(it.font);
    const double baseline = it.y + measure.ascent();

    setColor(color, false);
    if (placed.shaped) {
        // Shaped glyphs (ligatures, marks, fallback fonts) carry the text itself for readers.
        endText();
        op("/Span<</ActualText");
        pdfsyntax::appendText(m_out, text);
        op(">>BDC\n");
        glyphs(x, baseline);
        // Closed before EMC, so that the span holds whole text objects.
        endText();
        op("EMC\n");
    } else {
        glyphs(x, baseline);
    }
    if (m_fonts.underline(it.font)) {
        endText();
        const QFontMetricsF metrics(measure.font());
        const double y = baseline + std::ceil(metrics.underlinePos()) + 0.5;
        setColor(color, true);
        setLineWidth(metrics.lineWidth());
        num(std::floor(x));
        num(y);
        op("m ");
        num(std::floor(x + width));
        num(y);
        op("l S\n");
    }
}

// Cuts m_glyphs, as place() left it, into runs of one face, size and height, each written as one
// string. The inner loop takes at least the run's first glyph, so the outer loop moves on.
void PdfPageContent::glyphs(double x, double baseline)
{
    std::size_t i = 0;
    while (i < m_glyphs.size()) {
        const PlacedGlyph& first = m_glyphs[i];
        if (!first.font->embeddable()) {
            glyphOutlines(first, x, baseline);
            ++i;
            continue;
        }
        beginText();
        if (first.font != m_state.font || first.size != m_state.fontSize) {
            m_out.push_back('/');
            m_out.append(first.font->name().constData(), static_cast<std::size_t>(first.font->name().size()));
            m_out.push_back(' ');
            num(static_cast<long long>(first.size));
            op("Tf\n");
            m_state.font = first.font;
            m_state.fontSize = first.size;
        }
        // Line start: the first one of a text object sets the matrix (text upright in the
        // page's downward y), the others move from the previous start.
        const long long startX = hundredths(x + first.x);
        const long long startY = hundredths(baseline + first.y);
        if (!m_lineStarted) {
            op("1 0 0 -1 ");
            num(startX / 100.0);
            num(startY / 100.0);
            op("Tm ");
            m_lineStarted = true;
        } else {
            num((startX - m_lineX) / 100.0);
            // The text matrix flips y, so moving down from 100 to 115 is written as -15.
            num((m_lineY - startY) / 100.0);
            op("Td ");
        }
        m_lineX = startX;
        m_lineY = startY;

        // The glyphs as two-byte codes (Identity-H), nudged back onto the engine's advances
        // wherever the font's own widths drift away from them.
        const double scale = first.size / 1000.0;
        double pdfX = startX / 100.0;
        const std::size_t open = m_out.size();
        m_out.push_back('(');
        bool adjusted = false;
        for (; i < m_glyphs.size(); ++i) {
            const PlacedGlyph& g = m_glyphs[i];
            if (g.font != first.font || g.size != first.size || g.y != first.y)
                break;
            const double drift = x + g.x - pdfX;
            if (std::abs(drift) > kTolerance) {
                // TJ numbers are thousandths of the font size and are subtracted: at size 10
                // (scale 0.01), a drift of 0.4 gives -40, and pdfX grows by 0.4.
                const double adjustment = std::round(-drift / scale * 100) / 100;
                // The array bracket goes in front of the string only once an adjustment is needed;
                // open is an index, which stays valid when m_out grows.
                if (!adjusted)
                    m_out.insert(open, 1, '[');
                m_out.push_back(')');
                pdfsyntax::append(m_out, adjustment, 2);
                m_out.push_back('(');
                pdfX -= adjustment * scale;
                adjusted = true;
            }
            // High byte first. Parentheses and backslashes would end or alter the string, so they
            // are escaped: glyph 0x0128 has '(' as its low byte.
            for (const char byte : {static_cast<char>(g.glyph >> 8), static_cast<char>(g.glyph & 0xff)}) {
                if (byte == '(' || byte == ')' || byte == '\\')
                    m_out.push_back('\\');
                else if (byte == '\r') {
                    // A bare carriage return in a literal string would be read as a line feed,
                    // changing the glyph id.
                    m_out.append("\\r");
                    continue;
                }
                m_out.push_back(byte);
            }
            pdfX += g.font->width(g.glyph) * scale;
        }
        m_out.append(adjusted ? ")]TJ\n" : ")Tj\n");
    }
}

void PdfPageContent::glyphOutlines(const PlacedGlyph& g, double x, double baseline)
{
    // A face without TrueType outlines cannot be embedded here: its glyphs are drawn as shapes.
    endText();
    // Sized on a copy, since the shared face serves texts of other sizes.
    QRawFont raw = g.font->raw();
    raw.setPixelSize(g.size);
    const QPainterPath path = raw.pathForGlyph(g.glyph);
    if (path.isEmpty())
        return;
    const double ox = x + g.x;
    const double oy = baseline + g.y;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            num(ox + e.x);
            num(oy + e.y);
            op("m ");
        } else if (e.type == QPainterPath::LineToElement) {
            num(ox + e.x);
            num(oy + e.y);
            op("l ");
        } else if (e.type == QPainterPath::CurveToElement) {
            // Qt stores a cubic curve as three elements in a row, two control points and the end,
            // which are the operands of c; the step below skips the two extra ones.
            for (int k = 0; k < 3 && i + k < path.elementCount(); ++k) {
                const QPainterPath::Element p = path.elementAt(i + k);
                num(ox + p.x);
                num(oy + p.y);
            }
            op("c ");
            i += 2;
        }
    }
    op(path.fillRule() == Qt::WindingFill ? "f\n" : "f*\n");
}

void PdfPageContent::line(const DisplayItem& it)
{
    if (qAlpha(it.fill) == 0)
        return;
    // A rule thinner than a dot at the paged devices' resolution is drawn one dot thick, as the
    // painter does on such a device.
    constexpr double dot = kUnitsPerInch / PageOutput::kResolution;
    endText();
    setColor(it.fill, false);
    num(static_cast<long long>(it.x));
    num(static_cast<long long>(it.y));
    num(std::max<double>(it.w, dot));
    num(std::max<double>(it.h, dot));
    op("re f\n");
}

void PdfPageContent::rect(const DisplayItem& it)
{
    const bool fill = qAlpha(it.fill) != 0;
    const bool stroke = qAlpha(it.pen) != 0 && it.penWidth > 0;
    if (!fill && !stroke)
        return;
    endText();
    // The fill comes first: the outline lies within the filled box and would be covered otherwise.
    if (fill) {
        setColor(it.fill, false);
        rectPath(it.x, it.y, it.w, it.h);
        op("f\n");
    }
    if (stroke) {
        // The outline lies inside the box.
        setColor(it.pen, true);
        setLineWidth(it.penWidth);
        // A box at 10, 10 of 100 by 50 with a pen of 4 gives a path at 12, 12 of 96 by 46, and the
        // stroke spreads back to the box's edge.
        const double half = it.penWidth / 2.0;
        rectPath(it.x + half, it.y + half, it.w - it.penWidth, it.h - it.penWidth);
        op("S\n");
    }
}

void PdfPageContent::image(const DisplayItem& it)
{
    if (it.image < 0 || it.image >= m_document.imageCount() || m_document.image(it.image).isNull())
        return;
    endText();
    m_images.insert(it.image);
    // The image's unit square onto the box, its first row at the top.
    op("q ");
    num(static_cast<long long>(it.w));
    op("0 0 ");
    // The height is negative and the origin sits at y + h, because the page's y runs downwards
    // while an image's first row is at the top of its unit square.
    num(static_cast<long long>(-it.h));
    num(static_cast<long long>(it.x));
    num(static_cast<long long>(it.y + it.h));
    op("cm /I");
    pdfsyntax::append(m_out, static_cast<long long>(it.image));
    op(" Do Q\n");
}

} // namespace report
