#pragma once
#include "Band.h"
#include "DataPipeline.h"
#include "Document.h"
#include "Group.h"
#include "PaperSize.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class RowCopy;

// How far a run has come: while its pages are laid out, the pages and rows so far; just before
// the print dialog; then while its pages go to the printer or the file, the pages done of those
// chosen.
struct RunProgress {
    enum class Phase { Layout, Dialog, Output };
    Phase phase = Phase::Layout;
    int pages = 0;
    qint64 rows = 0;
    int done = 0;  // output
    int total = 0; // output
};
using ProgressHandler = std::function<void(const RunProgress&)>;

// A banded report layout and its runs. Bands print in this order: page header; group headers,
// outermost first; detail; group footers, innermost first; summary; page footer at the foot of
// every page. A run first lays out every page into display lists (so "page N of M" is known), then
// the output device paints them: "Screen" (the viewers attached to the report), "Printer" (the
// print dialog, then the printer or a PDF file) or "PDF" (the file named by pdfFileName()).
class Report : public QObject {
    Q_OBJECT
public:
    enum class Orientation { Portrait, Landscape };

    static inline const QString DeviceScreen = QStringLiteral("Screen");
    static inline const QString DevicePrinter = QStringLiteral("Printer");
    static inline const QString DevicePdf = QStringLiteral("PDF");

    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // Paper: by name (standard size) or by size; orientation turns it.
    void setPaper(const QString& name);
    const QString& paperName() const { return m_paper.name; }
    int paperSizeCode() const { return m_paper.code; }
    void setPaperSize(Coord portraitWidth, Coord portraitHeight);
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    Coord pageWidth() const;
    Coord pageHeight() const;
    void setMargins(Coord top, Coord left, Coord right, Coord bottom);
    Coord marginTop() const { return m_marginTop; }
    Coord marginLeft() const { return m_marginLeft; }
    Coord marginRight() const { return m_marginRight; }
    Coord marginBottom() const { return m_marginBottom; }
    Coord printableWidth() const { return pageWidth() - m_marginLeft - m_marginRight; }

    Band* pageHeader() { return &m_pageHeader; }
    Band* detail() { return &m_detail; }
    Band* summary() { return &m_summary; }
    Band* pageFooter() { return &m_pageFooter; }
    // Adds a group inside the groups added before.
    Group* addGroup(const QString& name, const QString& breakField);
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }
    Group* findGroup(const QString& name) const;

    Component* findComponent(const QString& name) const;
    template <typename T> T* find(const QString& name) const { return dynamic_cast<T*>(findComponent(name)); }

    void setPipeline(DataPipeline* pipeline) { m_pipeline = pipeline; }
    DataPipeline* pipeline() const { return m_pipeline; }

    // Called while a run lays out its pages (after each page and every few hundred rows), before the
    // print dialog, and after each page sent to the printer or the PDF file. A long run keeps its
    // window alive from here, and may end the run by throwing (nothing of it is kept).
    void setProgress(ProgressHandler progress) { m_progress = std::move(progress); }
    const ProgressHandler& progress() const { return m_progress; }

    // Runs once per run, before the first page.
    void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }
    const std::function<void()>& beforePrint() const { return m_beforePrint; }

    // During a run, the value of the row being printed (a group footer prints its group's last
    // row); outside a run, the pipeline's current value.
    QVariant fieldValue(const QString& field) const;

    const QString& deviceType() const { return m_deviceType; }
    void setDeviceType(const QString& device) { m_deviceType = device; }
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool allow) { m_allowPrintToFile = allow; }
    const QString& documentName() const { return m_documentName; }
    void setDocumentName(const QString& name) { m_documentName = name; }
    const QString& pdfFileName() const { return m_pdfFileName; }
    void setPdfFileName(const QString& fileName) { m_pdfFileName = fileName; }

    // Lays out every page: runs the handlers, reads the pipeline once and closes it if asked.
    std::shared_ptr<Document> generate();
    // The pages of the last run (none before the first); during a run, the pages laid out so far
    // (the document is not complete until the run ends).
    std::shared_ptr<Document> document() const { return m_document; }

    // Generates the report to its output device.
    void print();
    // Generates the pages to the current device; for "Screen", into the attached viewers.
    void printToDevices();
    // Generates the report and writes it to a PDF file, whatever the device.
    void printToPdf(const QString& fileName);

    bool isRunning() const { return m_rows != nullptr; }

signals:
    void pageLaidOut(int pageNumber);
    // A run for the screen finished; its pages are in document().
    void screenPagesReady();

private:
    friend class ReportGenerator;
    void setRowCopy(const RowCopy* rows) { m_rows = rows; }

    PaperSize m_paper;
    Orientation m_orientation = Orientation::Portrait;
    Coord m_marginTop = mm(6.35);
    Coord m_marginLeft = mm(6.35);
    Coord m_marginRight = mm(6.35);
    Coord m_marginBottom = mm(6.35);
    Band m_pageHeader{Band::Kind::PageHeader};
    Band m_detail{Band::Kind::Detail};
    Band m_summary{Band::Kind::Summary};
    Band m_pageFooter{Band::Kind::PageFooter};
    std::vector<std::unique_ptr<Group>> m_groups;
    DataPipeline* m_pipeline = nullptr;
    std::function<void()> m_beforePrint;
    ProgressHandler m_progress;
    QString m_deviceType = DeviceScreen;
    bool m_allowPrintToFile = false;
    QString m_documentName = QStringLiteral("Report");
    QString m_pdfFileName;
    std::shared_ptr<Document> m_document;
    const RowCopy* m_rows = nullptr;
};

} // namespace report
