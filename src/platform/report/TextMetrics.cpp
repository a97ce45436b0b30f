#include "TextMetrics.h"

#include <cmath>
#include <limits>

namespace report {

namespace {
constexpr int kCachedChars = 0x180;

QFont makeFont(const FontSpec& spec)
{
    QFont f(spec.family);
    f.setPixelSize(spec.pixelSize());
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    return f;
}
} // namespace

FontMeasure::FontMeasure(const FontSpec& spec)
    : m_font(makeFont(spec)), m_metrics(m_font),
      m_advances(kCachedChars, std::numeric_limits<float>::quiet_NaN())
{
    m_ascent = m_metrics.ascent();
    m_descent = m_metrics.descent();
    m_lineSpacing = m_metrics.lineSpacing();
}

double FontMeasure::width(QStringView text) const
{
    double w = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const ushort u = c.unicode();
        if (u >= kCachedChars || c.isSurrogate()) // measure the rest as one run
            return w + m_metrics.horizontalAdvance(text.mid(i).toString());
        float& a = m_advances[u];
        if (std::isnan(a))
            a = static_cast<float>(m_metrics.horizontalAdvance(c));
        w += a;
    }
    return w;
}

TextMetrics& TextMetrics::instance()
{
    static TextMetrics metrics;
    return metrics;
}

const FontMeasure& TextMetrics::of(const FontSpec& spec)
{
    auto it = m_fonts.find(spec);
    if (it == m_fonts.end())
        it = m_fonts.insert(spec, std::make_shared<FontMeasure>(spec));
    return **it;
}

} // namespace report
