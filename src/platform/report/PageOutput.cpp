/*
 * Sends a finished document either to a PDF file or to a paged Qt device. For a device,
 * preparePageLayout() sets the paper and paintPages() then draws a range of pages with one
 * painter; paintPages() does not set the layout itself. write() takes the other path, handing the
 * file to PdfWriter. Both report progress in the same form.
 */
#include "PageOutput.h"

#include "Document.h"
#include "PagePainter.h"
#include "PdfWriter.h"
#include "SafeFile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <stdexcept>

namespace report {

void PageOutput::preparePageLayout(QPagedPaintDevice& device, const Document& document)
{
    const double w = document.pageWidth() / kUnitsPerMm;
    const double h = document.pageHeight() / kUnitsPerMm;
    // The size is given upright and the orientation turns it: a page 297 mm wide and 210 high
    // becomes 210 x 297 in landscape. ExactMatch keeps Qt from replacing it with a standard size
    // that is merely close.
    const QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const QPageLayout layout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                             QPageLayout::Millimeter);
    device.setPageLayout(layout);
}

void PageOutput::paintPages(const Document& document, QPagedPaintDevice& device, int first, int last,
                            const ProgressHandler& progress)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("Não foi possível iniciar a impressão do relatório.");
    const double sx = PagePainter::scaleFor(device.logicalDpiX());
    const double sy = PagePainter::scaleFor(device.logicalDpiY());
    for (int i = first; i <= last; ++i) {
        // The device already stands on its first page when painting begins, so a new one is
        // started just between pages.
        if (i > first)
            device.newPage();
        // Without the reset, the scale of each page would multiply that of the one before.
        painter.resetTransform();
        painter.scale(sx, sy);
        PagePainter::paint(document, i, painter);
        if (!progress)
            continue;
        try {
            // Progress counts within the range, from 1: for pages 4 to 6, finishing page 4 reports
            // 1 of 3.
            progress(RunProgress{RunProgress::Phase::Output, document.pageCount(), 0, i - first + 1, last - first + 1});
        } catch (...) {
            // Stopped half-way: a printer's job is dropped rather than printed in part.
            if (auto* printer = dynamic_cast<QPrinter*>(&device))
                printer->abort();
            throw;
        }
    }
    if (!painter.end())
        throw std::runtime_error("Falha ao concluir a impressão do relatório.");
}

void PageOutput::write(const Document& document, const QString& fileName, const QString& title, const ProgressHandler& progress)
{
    safefile::write(fileName, [&](QIODevice& file) {
        PdfWriter::write(document, file, title, [&](int written, int count) {
            // The handler may be empty, and calling an empty std::function would throw.
            if (progress)
                progress(RunProgress{RunProgress::Phase::Output, count, 0, written, count});
        });
    });
}

} // namespace report
