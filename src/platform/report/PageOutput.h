#pragma once
#include "Report.h"
#include <QString>

class QPagedPaintDevice;

namespace report {

class Document;

// Puts a laid-out document's pages out: written into a PDF file, or painted page by page on one
// of Qt's paged devices (the printer, and the print dialog's printing to a file). Margins are
// zero: everything stands where the layout's margins put it. Fonts are embedded, so the text
// stays selectable.
class PageOutput {
public:
    // Dots per inch of the paged devices the pages are painted on (a high-resolution printer's).
    static constexpr int kResolution = 1200;

    // The file is written by our own PDF writer, straight from the display lists, telling
    // `progress` after each page.
    static void write(const Document& document, const QString& fileName, const QString& title = {},
                      const ProgressHandler& progress = {});
    // Sets page size, orientation and zero margins of a paged device for the document.
    static void preparePageLayout(QPagedPaintDevice& device, const Document& document);
    // Paints pages [first, last] (0-based) onto an open paged device through PagePainter, telling
    // `progress` after each.
    static void paintPages(const Document& document, QPagedPaintDevice& device, int first, int last,
                           const ProgressHandler& progress = {});
};

} // namespace report
