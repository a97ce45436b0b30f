/*
 * Keeps the layout settings and bands, and starts the runs. generate() has a ReportGenerator lay
 * out the pages into m_document, and the output methods call it before handing that document on,
 * so they deliver a fresh run and not the pages of an earlier one. print() serves the printer and
 * PDF devices, printToDevices() the screen.
 */
#include "Report.h"

#include "PageOutput.h"
#include "PrinterDevice.h"
#include "ReportGenerator.h"
#include "RowCopy.h"

#include <stdexcept>

namespace report {

Report::Report(QObject* parent) : QObject(parent), m_paper(*PaperSize::byName(QStringLiteral("A4"))) {}

Report::~Report() = default;

void Report::setPaper(const QString& name)
{
    // Looked up before anything is assigned, so an unknown name throws and leaves the current
    // paper as it was.
    const auto paper = PaperSize::byName(name);
    if (!paper)
        throw std::invalid_argument(QStringLiteral("Papel desconhecido: %1").arg(name).toStdString());
    m_paper = *paper;
}

void Report::setPaperSize(Coord portraitWidth, Coord portraitHeight)
{
    m_paper.width = portraitWidth;
    m_paper.height = portraitHeight;
}

// The stored size stays in portrait and is swapped on reading, so paper and orientation can be set
// in either order.
Coord Report::pageWidth() const { return m_orientation == Orientation::Portrait ? m_paper.width : m_paper.height; }

Coord Report::pageHeight() const { return m_orientation == Orientation::Portrait ? m_paper.height : m_paper.width; }

void Report::setMargins(Coord top, Coord left, Coord right, Coord bottom)
{
    m_marginTop = top;
    m_marginLeft = left;
    m_marginRight = right;
    m_marginBottom = bottom;
}

Group* Report::addGroup(const QString& name, const QString& breakField)
{
    // The order of adding is the nesting order. The vector holds pointers, so a Group returned
    // earlier stays valid when it grows.
    m_groups.push_back(std::make_unique<Group>(name, breakField));
    return m_groups.back().get();
}

Group* Report::findGroup(const QString& name) const
{
    for (const auto& g : m_groups)
        if (g->name().compare(name, Qt::CaseInsensitive) == 0)
            return g.get();
    return nullptr;
}

Component* Report::findComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    std::vector<const Band*> bands{&m_pageHeader};
    for (const auto& g : m_groups)
        bands.push_back(g->header());
    bands.push_back(&m_detail);
    for (const auto& g : m_groups)
        bands.push_back(g->footer());
    bands.push_back(&m_summary);
    bands.push_back(&m_pageFooter);
    // With duplicate names the first band in this order wins: a group header's component hides one
    // of the same name in the detail.
    for (const Band* band : bands)
        if (Component* c = band->findComponent(name))
            return c;
    return nullptr;
}

QVariant Report::fieldValue(const QString& field) const
{
    if (!m_pipeline)
        return {};
    // While a group closes, the pipeline already stands on the next row, so the value must come
    // from the row copy for a footer to show its own group's last row.
    if (!m_rows)
        return m_pipeline->fieldValue(field);
    return m_rows->value(m_pipeline->fieldIndex(field));
}

std::shared_ptr<Document> Report::generate()
{
    // run() stores its unfinished document in m_document at the start, which is why the catch has
    // to clear it. The generator's destructor ends the running state on success and failure alike.
    ReportGenerator generator(*this);
    try {
        m_document = generator.run();
    } catch (...) {
        m_document.reset(); // a run stopped half-way leaves no pages behind
        throw;
    }
    return m_document;
}

void Report::print()
{
    if (m_deviceType == DevicePrinter) {
        // Pages are laid out before the dialog because it needs their count for the page range. A
        // cancelled dialog is not reported to the caller, and the pages stay in document().
        generate();
        PrinterDevice::print(*m_document, m_documentName, m_allowPrintToFile, m_pdfFileName, m_progress);
    } else if (m_deviceType == DevicePdf) {
        printToPdf(m_pdfFileName);
    } else {
        printToDevices();
    }
}

void Report::printToDevices()
{
    if (m_deviceType == DeviceScreen) {
        generate();
        emit screenPagesReady();
    } else {
        print();
    }
}

void Report::printToPdf(const QString& fileName)
{
    // Checked before generate(), so that a missing name fails before any data is read and the last
    // document is kept.
    if (fileName.isEmpty())
        throw std::invalid_argument("Nome do arquivo PDF não informado.");
    generate();
    PageOutput::write(*m_document, fileName, m_documentName, m_progress);
}

} // namespace report
