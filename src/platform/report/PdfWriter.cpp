/*
 * Writes the file in one forward pass. Object numbers for the catalog, page tree, resources and
 * info are reserved first, so that a page can name its parent before that object is written. Page
 * streams go out as they are painted, while the shared PdfPageContent and PdfFontSet gather the
 * images, opacities and fonts in use; these are written after the page loop, once the sets are
 * complete. The page tree, catalog and info follow, and PdfOutput::finish() closes the file.
 */
#include "PdfWriter.h"

#include "Deflater.h"
#include "Document.h"
#include "PdfFontSet.h"
#include "PdfImage.h"
#include "PdfOutput.h"
#include "PdfPageContent.h"
#include "PdfSyntax.h"

#include <QCryptographicHash>
#include <QTimeZone>
#include <cmath>
#include <map>

namespace report {

namespace {

// Fonts and pictures are written once: worth the default level.
constexpr int kResourceCompression = 6;

// Rounds to the nearest whole point, at 72 points to the inch: half an inch of units gives 36.
int toPoints(Coord units) { return static_cast<int>(std::lround(units * 72.0 / kUnitsPerInch)); }

QByteArray pdfDate(const QDateTime& when)
{
    const int offset = when.offsetFromUtc();
    QByteArray date = "(D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    if (offset == 0)
        return date + "Z)";
    // The offset comes in seconds. Adding 100 and dropping the first digit pads each part to two
    // digits: -10800 is 180 minutes, so 103 and 100 become "03" and "00", and the date ends in
    // "-03'00')".
    const int minutes = std::abs(offset) / 60;
    date += offset > 0 ? '+' : '-';
    date += QByteArray::number(minutes / 60 + 100).mid(1) + '\'' + QByteArray::number(minutes % 60 + 100).mid(1) + "')";
    return date;
}

} // namespace

void PdfWriter::write(const Document& document, QIODevice& device, const QString& title, const PageWritten& pageWritten,
                      int compression)
{
    PdfOutput out(device);
    Deflater pageDeflater(compression);
    Deflater resourceDeflater(compression > 0 ? kResourceCompression : 0);
    const int catalog = out.reserve();
    const int pages = out.reserve();
    const int resources = out.reserve();
    const int info = out.reserve();

    PdfFontSet fonts(document, out);
    PdfPageContent content(document, fonts);
    const int widthPoints = toPoints(document.pageWidth());
    const int heightPoints = toPoints(document.pageHeight());
    const QByteArray parent = " " + QByteArray::number(pages) + " 0 R";

    QByteArray kids;
    const int pageCount = document.pageCount();
    // A document without pages still makes a valid file: one blank page.
    for (int i = 0; i < std::max(1, pageCount); ++i) {
        if (pageCount > 0)
            content.paint(document.page(i), heightPoints);
        else
            content.paint(Page(), heightPoints);
        const int page = out.reserve();
        const int stream = out.reserve();
        out.begin(page);
        out << "<</Type/Page/Parent" << parent << "/Contents";
        out.ref(stream);
        out << ">>";
        out.end();
        out.stream(stream, {}, content.data().data(), static_cast<qsizetype>(content.data().size()), pageDeflater);
        kids += QByteArray::number(page) + " 0 R ";
        // The blank page of an empty document is not reported, so the handler is never given a
        // count of 0.
        if (pageWritten && pageCount > 0)
            pageWritten(i + 1, pageCount);
    }

    std::map<int, int> images;
    for (const int image : content.images()) {
        images[image] = out.reserve();
        pdfimage::write(out, images[image], document.image(image), resourceDeflater);
    }
    fonts.write(resourceDeflater);

    out.begin(resources);
    out << "<</Font<<";
    for (const auto& face : fonts.faces())
        if (face->object() > 0) {
            out << '/' << face->name();
            out.ref(face->object());
        }
    out << ">>";
    if (!images.empty()) {
        out << "/XObject<<";
        for (const auto& [image, object] : images) {
            out << "/I" << image;
            out.ref(object);
        }
        out << ">>";
    }
    if (!content.fillAlphas().empty() || !content.strokeAlphas().empty()) {
        out << "/ExtGState<<";
        // The names must match the "/caN gs" and "/CAN gs" operators already written in the page
        // streams: a fill opacity of 128 gives "/ca128<</ca 0.502>>".
        for (const auto& [key, alphas] : {std::pair{"ca", &content.fillAlphas()}, std::pair{"CA", &content.strokeAlphas()}})
            for (const int alpha : *alphas) {
                QByteArray value;
                pdfsyntax::append(value, alpha / 255.0, 3);
                out << '/' << key << alpha << "<</" << key << ' ' << value << ">>";
            }
        out << ">>";
    }
    out << ">>";
    out.end();

    out.begin(pages);
    // Page size and resources stand on the page tree node and are inherited by its pages, which is
    // why the page objects carry neither.
    out << "<</Type/Pages/Count " << std::max(1, pageCount) << "/MediaBox[0 0 " << widthPoints << ' ' << heightPoints
        << "]/Resources";
    out.ref(resources);
    out << "/Kids[" << kids << "]>>";
    out.end();

    out.begin(catalog);
    out << "<</Type/Catalog/Pages";
    out.ref(pages);
    out << ">>";
    out.end();

    // Taken once, so that the creation date and the file identifier below agree even when the
    // clock is the fallback.
    const QDateTime when = document.printDateTime().isValid() ? document.printDateTime() : QDateTime::currentDateTime();
    out.begin(info);
    out << "<</Creator(estornos)/Producer(estornos)/CreationDate" << pdfDate(when);
    if (!title.isEmpty()) {
        QByteArray text;
        pdfsyntax::appendText(text, title);
        out << "/Title" << text;
    }
    out << ">>";
    out.end();

    // The identifier depends on title, time and page count, not on the page contents: two writes
    // of one document with the same title and a valid print time get the same one.
    QCryptographicHash id(QCryptographicHash::Md5);
    id.addData(title.toUtf8());
    id.addData(when.toString(Qt::ISODateWithMs).toUtf8());
    id.addData(QByteArray::number(pageCount));
    out.finish(catalog, info, id.result().toHex().toUpper());
}

} // namespace report
