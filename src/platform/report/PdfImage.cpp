/*
 * Splits a picture into colour samples and an alpha plane in one pass, then writes them as one or
 * two image objects. The mask, when needed, goes out first as an object of its own, and the
 * picture's dictionary refers to it by number. The caller supplies the picture's own number,
 * reserved beforehand.
 */
#include "PdfImage.h"

#include "PdfOutput.h"

#include <QImage>

namespace report::pdfimage {

void write(PdfOutput& out, int object, const QImage& image, Deflater& deflater)
{
    // Unpremultiplied 32-bit pixels: the soft mask applies the alpha, so the colours must not
    // carry it already.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width();
    const int h = argb.height();
    const bool gray = argb.allGray();
    bool opaque = true;
    QByteArray samples;
    QByteArray alpha;
    samples.reserve(static_cast<qsizetype>(w) * h * (gray ? 1 : 3));
    alpha.reserve(static_cast<qsizetype>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            if (gray) {
                // Red, green and blue are equal in a grey picture, so one stands for all three.
                samples.append(static_cast<char>(qRed(p)));
            } else {
                samples.append(static_cast<char>(qRed(p)));
                samples.append(static_cast<char>(qGreen(p)));
                samples.append(static_cast<char>(qBlue(p)));
            }
            alpha.append(static_cast<char>(qAlpha(p)));
            opaque = opaque && qAlpha(p) == 255;
        }
    }
    const QByteArray size = "/Width " + QByteArray::number(w) + "/Height " + QByteArray::number(h) + "/BitsPerComponent 8";
    int mask = 0;
    if (!opaque) {
        mask = out.reserve();
        const QByteArray dictionary = "/Type/XObject/Subtype/Image" + size + "/ColorSpace/DeviceGray";
        out.stream(mask, std::string_view(dictionary.constData(), dictionary.size()), alpha.constData(), alpha.size(), deflater);
    }
    // Scaling is left to the viewer (asking for interpolation blurs small pictures into gradients).
    QByteArray dictionary = "/Type/XObject/Subtype/Image" + size
                            + (gray ? QByteArrayLiteral("/ColorSpace/DeviceGray") : QByteArrayLiteral("/ColorSpace/DeviceRGB"));
    // Numbers from reserve() start at 1, so 0 can mean no mask.
    if (mask)
        dictionary += "/SMask " + QByteArray::number(mask) + " 0 R";
    out.stream(object, std::string_view(dictionary.constData(), dictionary.size()), samples.constData(), samples.size(),
               deflater);
}

} // namespace report::pdfimage
