#pragma once
#include "FontSpec.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QStringView>
#include <memory>
#include <vector>

namespace report {

// Measures one font in layout units. The font is sized in pixels of a thousandth of a millimetre,
// without hinting and without kerning, so that a text's width is the sum of its glyph advances and
// is the same on the screen, the printer and the PDF.
class FontMeasure {
public:
    explicit FontMeasure(const FontSpec& fontSpec);

    const QFont& font() const { return m_font; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    double lineSpacing() const { return m_lineSpacing; }
    double width(QStringView text) const;
    // The glyphs of `text` placed by the same advances that width() adds up, for painting without
    // shaping each text again. False when a character is outside the cached range or missing from
    // the font (the caller then draws the text the ordinary way).
    bool glyphRun(QStringView text, QGlyphRun& run) const;

private:
    float advance(ushort u) const;
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_ascent = 0;
    double m_descent = 0;
    double m_lineSpacing = 0;
    mutable std::vector<float> m_advances; // Latin-1 and Latin Extended-A, filled on first use
    QRawFont m_raw;
    mutable std::vector<quint32> m_glyphs; // same range; kUnknownGlyph until looked up
};

// The one set of measures of every font the engine uses (user-interface thread only).
class TextMetrics {
public:
    static TextMetrics& instance();
    const FontMeasure& of(const FontSpec& fontSpec);

private:
    QHash<FontSpec, std::shared_ptr<FontMeasure>> m_fonts;
};

} // namespace report
