/*
 * Measures text and builds glyph runs from the same per-character advances, so measured and
 * painted widths agree. TextMetrics::of() creates one FontMeasure per font on first request and
 * returns that one afterwards. Advances and glyph numbers of characters below kCachedChars are
 * looked up once and kept in tables that const methods fill without locking.
 */
#include "TextMetrics.h"

#include <cmath>
#include <limits>

namespace report {

namespace {
constexpr int kCachedChars = 0x180;
// Differs from 0, which is a real lookup result: the font lacks the character, and the search need
// not be repeated.
constexpr quint32 kUnknownGlyph = 0xffffffffu;

QFont makeFont(const FontSpec& fontSpec)
{
    QFont f(fontSpec.family);
    f.setPixelSize(fontSpec.pixelSize());
    f.setBold(fontSpec.bold);
    f.setItalic(fontSpec.italic);
    f.setUnderline(fontSpec.underline);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    return f;
}
} // namespace

FontMeasure::FontMeasure(const FontSpec& fontSpec)
    : m_font(makeFont(fontSpec)), m_metrics(m_font), m_advances(kCachedChars, std::numeric_limits<float>::quiet_NaN()),
      m_raw(QRawFont::fromFont(m_font)), m_glyphs(kCachedChars, kUnknownGlyph)
{
    m_ascent = m_metrics.ascent();
    m_descent = m_metrics.descent();
    m_lineSpacing = m_metrics.lineSpacing();
}

float FontMeasure::advance(ushort u) const
{
    float& a = m_advances[u];
    // NaN marks an empty slot, since 0 is a legitimate advance. Both callers check u against
    // kCachedChars first.
    if (std::isnan(a))
        a = static_cast<float>(m_metrics.horizontalAdvance(QChar(u)));
    return a;
}

double FontMeasure::width(QStringView text) const
{
    double w = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const ushort u = c.unicode();
        // For "A€B" the cached advance of A is added to the width of "€B".
        if (u >= kCachedChars || c.isSurrogate()) // measure the rest as one run
            return w + m_metrics.horizontalAdvance(text.mid(i).toString());
        w += advance(u);
    }
    return w;
}

bool FontMeasure::glyphRun(QStringView text, QGlyphRun& run) const
{
    if (!m_raw.isValid())
        return false;
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    double x = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= kCachedChars)
            return false;
        quint32& glyph = m_glyphs[u];
        if (glyph == kUnknownGlyph) {
            const QList<quint32> found = m_raw.glyphIndexesForString(QString(c));
            glyph = found.isEmpty() ? 0 : found.first();
        }
        // A space without a glyph may stay, as it paints nothing. The caller's run is written only
        // after the loop, so false leaves it untouched.
        if (glyph == 0 && !c.isSpace())
            return false;
        indexes.append(glyph);
        positions.append(QPointF(x, 0));
        x += advance(u);
    }
    run.setRawFont(m_raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    run.setUnderline(m_font.underline());
    return true;
}

TextMetrics& TextMetrics::instance()
{
    static TextMetrics metrics;
    return metrics;
}

const FontMeasure& TextMetrics::of(const FontSpec& fontSpec)
{
    auto it = m_fonts.find(fontSpec);
    if (it == m_fonts.end())
        it = m_fonts.insert(fontSpec, std::make_shared<FontMeasure>(fontSpec));
    return **it;
}

} // namespace report
