#pragma once
#include "Report.h"
#include <QString>
#include <functional>

class QPrinter;

namespace report {

class Document;

// Prints a document: the print dialog first (printer, page range, and printing to a PDF file when
// allowed), then the chosen pages. Tests replace the dialog through setDialogRunner().
class PrinterDevice {
public:
    // Shows the dialog for `printer`; returns false when the user cancels.
    using DialogRunner = std::function<bool(QPrinter& printer, int pageCount, bool allowPrintToFile)>;

    // Returns false when the user cancelled the dialog.
    static bool print(const Document& document, const QString& documentName, bool allowPrintToFile,
                      const QString& defaultFileName = {}, const ProgressHandler& progress = {});

    static void setDialogRunner(DialogRunner runner);
    static bool runDefaultDialog(QPrinter& printer, int pageCount, bool allowPrintToFile);
};

} // namespace report
