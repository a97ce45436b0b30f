#pragma once
#include <QColor>
#include <QHashFunctions>
#include <QString>

namespace report {

// A font as a layout names it. Sizes are in points; the engine draws and measures the font at a
// pixel size in layout units (thousandths of a millimetre), the same on every device.
struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QRgb color = 0xff000000;

    FontSpec() = default;
    FontSpec(const QString& family, double pointSize, bool bold = false, bool italic = false)
        : family(family), pointSize(pointSize), bold(bold), italic(italic)
    {
    }

    int pixelSize() const;
    // "Arial 8 bold italic" (colour as #rrggbb when not black).
    QString describe() const;

    bool operator==(const FontSpec& o) const
    {
        return family == o.family && pointSize == o.pointSize && bold == o.bold && italic == o.italic && underline == o.underline
               && color == o.color;
    }
};

size_t qHash(const FontSpec& f, size_t seed = 0);

} // namespace report
