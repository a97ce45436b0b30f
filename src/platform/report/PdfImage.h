#pragma once

class QImage;

namespace report {

class Deflater;
class PdfOutput;

// Writes a picture as an image object: grey or RGB samples, and a soft mask when the picture has
// transparent parts.
namespace pdfimage {
void write(PdfOutput& out, int object, const QImage& image, Deflater& deflater);
}

} // namespace report
