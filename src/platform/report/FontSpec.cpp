/*
 * Turns a font's point size into whole layout units, and the font into a readable description and
 * a hash key.
 */
#include "FontSpec.h"

#include "Units.h"

#include <cmath>

namespace report {

int FontSpec::pixelSize() const { return static_cast<int>(std::lround(pointSize * kUnitsPerPoint)); }

QString FontSpec::describe() const
{
    QString s = family + QLatin1Char(' ') + QString::number(pointSize);
    if (bold)
        s += QStringLiteral(" bold");
    if (italic)
        s += QStringLiteral(" italic");
    if (underline)
        s += QStringLiteral(" underline");
    if (color != 0xff000000)
        s += QLatin1Char(' ') + QColor::fromRgba(color).name();
    return s;
}

// Equality compares the point size, the hash its rounded pixel size. Equal fonts still hash alike;
// sizes that round to the same pixel merely collide.
size_t qHash(const FontSpec& f, size_t seed)
{
    return qHashMulti(seed, f.family, f.pixelSize(), f.bold, f.italic, f.underline, f.color);
}

} // namespace report
