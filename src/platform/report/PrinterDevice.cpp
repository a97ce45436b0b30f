/*
 * Takes one QPrinter through a whole job. The page layout and the full page range are set first,
 * then the dialog runner, either the one installed or the default, may change them. Afterwards the
 * layout is applied again and the chosen range is read back as zero-based page indexes. PageOutput
 * paints those pages straight to the printer or, when an output file name is set, to a temporary
 * file handed out by safefile.
 */
#include "PrinterDevice.h"

#include "Document.h"
#include "PageOutput.h"
#include "SafeFile.h"

#include <QAbstractPrintDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

namespace report {

namespace {
PrinterDevice::DialogRunner& runner()
{
    // Empty until setDialogRunner() fills it, and an empty runner makes print() show the default
    // dialog.
    static PrinterDevice::DialogRunner r;
    return r;
}
} // namespace

void PrinterDevice::setDialogRunner(DialogRunner r) { runner() = std::move(r); }

bool PrinterDevice::runDefaultDialog(QPrinter& printer, int pageCount, bool allowPrintToFile)
{
    QPrintDialog dialog(&printer);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintPageRange
                                                       | QAbstractPrintDialog::PrintShowPageSize;
    if (allowPrintToFile)
        options |= QAbstractPrintDialog::PrintToFile;
    dialog.setOptions(options);
    // An empty document still gets the range 1 to 1, as the upper bound must not fall below the
    // lower.
    dialog.setMinMax(1, std::max(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

bool PrinterDevice::print(const Document& document, const QString& documentName, bool allowPrintToFile,
                          const QString& defaultFileName, const ProgressHandler& progress)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setFullPage(true);
    PageOutput::preparePageLayout(printer, document);
    if (allowPrintToFile && !defaultFileName.isEmpty())
        printer.setOutputFileName(defaultFileName);
    const int count = document.pageCount();
    printer.setFromTo(1, std::max(1, count));
    if (progress)
        progress(RunProgress{RunProgress::Phase::Dialog, count, 0, 0, 0});
    const bool accepted = runner() ? runner()(printer, count, allowPrintToFile)
                                   : runDefaultDialog(printer, count, allowPrintToFile);
    // An accepted dialog with no pages returns true without painting; the clamps below need a
    // count of at least 1.
    if (!accepted || count == 0)
        return accepted;
    int first = 0;
    int last = count - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        // Dialog pages count from 1. With 5 pages, a choice of 4 to 9 gives indexes 3 and 4; an
        // end before the start is raised to the start, so one page is printed.
        first = std::clamp(printer.fromPage() - 1, 0, count - 1);
        last = std::clamp(printer.toPage() - 1, first, count - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        last = first;
    }
    // The dialog may have changed the paper; the report's own page layout holds.
    printer.setFullPage(true);
    PageOutput::preparePageLayout(printer, document);
    // The name may be the default set above or one chosen in the dialog.
    const QString file = printer.outputFileName();
    if (file.isEmpty()) {
        PageOutput::paintPages(document, printer, first, last, progress);
        return true;
    }
    // Printed to a file: written beside it and put in its place only when complete.
    safefile::writeByPath(
        file,
        [&](const QString& temporary) {
            printer.setOutputFileName(temporary);
            PageOutput::paintPages(document, printer, first, last, progress);
        },
        QByteArrayLiteral("%%EOF"));
    printer.setOutputFileName(file);
    return true;
}

} // namespace report
