#pragma once
#include "FontSpec.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringView>
#include <memory>
#include <vector>

namespace report {

// Measures one font in layout units. The font is sized in pixels of a thousandth of a millimetre,
// without hinting and without kerning, so that a text's width is the sum of its glyph advances and
// is the same on the screen, the printer and the PDF.
class FontMeasure {
public:
    explicit FontMeasure(const FontSpec& spec);

    const QFont& font() const { return m_font; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    double lineSpacing() const { return m_lineSpacing; }
    double width(QStringView text) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_ascent = 0;
    double m_descent = 0;
    double m_lineSpacing = 0;
    mutable std::vector<float> m_advances; // Latin-1 and Latin Extended-A, filled on first use
};

// The one set of measures of every font the engine uses (user-interface thread only).
class TextMetrics {
public:
    static TextMetrics& instance();
    const FontMeasure& of(const FontSpec& spec);

private:
    QHash<FontSpec, std::shared_ptr<FontMeasure>> m_fonts;
};

} // namespace report
