#pragma once
#include <QString>
#include <functional>

class QIODevice;

namespace report {

class Document;

// Writes a laid-out document as a PDF: one content stream per page, painted straight from the
// display list, the fonts embedded as subsets with their text mapping, pictures as image objects.
// Pages are written as they are read from the document and then forgotten, so memory does not
// grow with the page count. Pages have the document's size rounded to whole points, as the
// printer's PDF output has.
class PdfWriter {
public:
    // zlib level of the page streams: the fast one (the streams are mostly short repeated
    // operators, which the fast level packs nearly as well as the default).
    static constexpr int kFastCompression = 1;

    // Told after each page is written (pages written, pages in all). What it throws stops the
    // writer and leaves the writer's caller to drop the file.
    using PageWritten = std::function<void(int written, int count)>;

    // `compression` 0 writes every stream as it is (for reading the file in tests).
    static void write(const Document& document, QIODevice& device, const QString& title, const PageWritten& pageWritten = {},
                      int compression = kFastCompression);
};

} // namespace report
