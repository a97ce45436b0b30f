/*
 * Turns the texts of a document into placed glyphs and keeps the faces they come from. place()
 * walks a text through a per-font table of characters, filled on first sight; the first character
 * it cannot serve hands the whole text to shape(), which starts the glyph list again through Qt's
 * text layout. Both mark the glyphs on their face, and faceFor() lets fonts that resolve to the
 * same face share it. write() comes last, once the marks are complete.
 */
#include "PdfFontSet.h"

#include "Document.h"
#include "PdfOutput.h"
#include "TextMetrics.h"

#include <QGlyphRun>
#include <QTextLayout>

namespace report {

namespace {
// The characters the engine measures from its own table (Latin-1 and Latin Extended-A).
constexpr int kFastChars = 0x180;
} // namespace

PdfFontSet::PdfFontSet(const Document& document, PdfOutput& out) : m_document(document), m_out(out)
{
    m_uses.resize(static_cast<std::size_t>(document.fontCount()));
}

PdfFontSet::~PdfFontSet() = default;

PdfFontSet::FontUse& PdfFontSet::use(int font)
{
    // A font is resolved on its first use and then kept; an index outside the document's fonts
    // makes at() throw.
    auto& slot = m_uses.at(static_cast<std::size_t>(font));
    if (!slot) {
        const FontSpec& described = m_document.font(font);
        slot = std::make_unique<FontUse>();
        slot->measure = &TextMetrics::instance().of(described);
        slot->face = faceFor(QRawFont::fromFont(slot->measure->font()));
        slot->size = described.pixelSize();
        slot->color = described.color;
        slot->underline = described.underline;
        slot->chars.resize(kFastChars);
    }
    return *slot;
}

const FontMeasure& PdfFontSet::measure(int font) { return *use(font).measure; }

QRgb PdfFontSet::color(int font) const { return m_document.font(font).color; }

bool PdfFontSet::underline(int font) const { return m_document.font(font).underline; }

PdfFont* PdfFontSet::faceFor(const QRawFont& raw)
{
    // The pixel size is not in the key: texts of 10 and 20 pixels share one embedded face, and
    // each placed glyph carries its own size.
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') + QString::number(raw.weight())
                        + QLatin1Char('|') + QString::number(raw.style());
    const auto it = m_faceIndex.constFind(key);
    if (it != m_faceIndex.constEnd())
        return *it;
    // The index becomes the resource name, F0 for the first. Faces are held by pointer so that the
    // addresses in m_faceIndex and in placed glyphs survive growth of the vector.
    m_faces.push_back(std::make_unique<PdfFont>(raw, static_cast<int>(m_faces.size())));
    PdfFont* face = m_faces.back().get();
    m_faceIndex.insert(key, face);
    return face;
}

PdfFontSet::Placement PdfFontSet::place(int font, QStringView text, std::vector<PlacedGlyph>& glyphs)
{
    FontUse& u = use(font);
    glyphs.clear();
    double x = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // UTF-16 surrogates lie above this limit too, so a pair is never split here.
        if (code >= kFastChars)
            return shape(u, text, glyphs);
        CharGlyph& g = u.chars[code];
        if (g.state == CharGlyph::Unknown) {
            const QRawFont& raw = u.face->raw();
            int found = 1;
            if (!raw.isValid() || !raw.glyphIndexesForChars(&c, 1, &g.glyph, &found) || found != 1)
                g.glyph = 0;
            g.advance = static_cast<float>(u.measure->width(QStringView(&c, 1)));
            // As the painter: a character missing from the font (other than a space) sends the
            // text to the shaper, which finds it in a fallback font.
            g.state = (g.glyph != 0 || c.isSpace()) ? CharGlyph::Fast : CharGlyph::Shaped;
            if (g.state == CharGlyph::Fast)
                u.face->use(g.glyph, code);
        }
        if (g.state != CharGlyph::Fast)
            return shape(u, text, glyphs);
        glyphs.push_back({u.face, u.size, g.glyph, x, 0});
        x += g.advance;
    }
    return {x, false};
}

PdfFontSet::Placement PdfFontSet::shape(FontUse& u, QStringView text, std::vector<PlacedGlyph>& glyphs)
{
    glyphs.clear();
    const QString string = text.toString();
    QTextLayout layout(string, u.measure->font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return {u.measure->width(text), true};
    line.setPosition(QPointF(0, 0));
    // Glyph positions count from the top of the line: with an ascent of 12, a glyph at y 12 is
    // stored as 0 and one at 9 as -3.
    const double baseline = line.ascent();
    const auto runs = layout.glyphRuns();
    for (const QGlyphRun& run : runs) {
        const QRawFont raw = run.rawFont();
        PdfFont* face = faceFor(raw);
        const int size = qRound(raw.pixelSize());
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // What each glyph stands for, as far as one character maps to one glyph.
        QHash<quint32, char32_t> characters;
        for (qsizetype i = 0; i < string.size(); ++i) {
            const char32_t code = string.at(i).isHighSurrogate() && i + 1 < string.size()
                                      ? QChar::surrogateToUcs4(string.at(i), string.at(i + 1))
                                      : string.at(i).unicode();
            const QString one = code > 0xffff ? string.mid(i, 2) : string.mid(i, 1);
            const QList<quint32> g = raw.glyphIndexesForString(one);
            // Glyph 0 and characters that need several glyphs are left out, and the first
            // character wins when two share a glyph. A ligature that no single character maps to
            // is recorded as 0, unknown.
            if (g.size() == 1 && g.first() != 0 && !characters.contains(g.first()))
                characters.insert(g.first(), code);
            if (code > 0xffff)
                ++i;
        }
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            face->use(indexes.at(i), characters.value(indexes.at(i), 0));
            glyphs.push_back({face, size, indexes.at(i), positions.at(i).x(), positions.at(i).y() - baseline});
        }
    }
    // The width is the engine's measure, not the shaper's, so alignment agrees with the layout.
    return {u.measure->width(text), true};
}

void PdfFontSet::write(Deflater& deflater)
{
    // Faces skipped here keep object number 0.
    for (const auto& face : m_faces)
        if (face->embeddable() && face->used())
            face->write(m_out, deflater);
}

} // namespace report
