/*
 * Shows one page of a report at a time and keeps page, zoom and status in step while further pages
 * are still being laid out. The report's signals arrive in pageLaidOut() and showDocument(), which
 * choose the document; navigation goes through go(). Both ways end in showPage(), which limits the
 * index, computes the scale and hands the page to the canvas. Zoom changes and resizes go through
 * relayout() instead, which keeps the page. m_followLast records that the reader asked for the
 * last page before the run had ended.
 */
#include "Viewer.h"

#include "Document.h"
#include "PagePainter.h"
#include "PrinterDevice.h"
#include "Report.h"
#include "ViewerCanvas.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace report {

Viewer::Viewer(QWidget* parent) : QWidget(parent), m_scroll(new QScrollArea(this)), m_canvas(new ViewerCanvas)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setObjectName(QStringLiteral("ScrollBox"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The scroll area takes ownership of the canvas, which was created without a parent.
    m_scroll->setWidget(m_canvas);
    // The canvas keeps its own size, since the zoom and not the view decides how large the page
    // is.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->installEventFilter(this);
    m_background = palette().color(QPalette::Dark);
    m_pageColor = palette().color(QPalette::Base);
    m_scroll->viewport()->setAutoFillBackground(true);
    QPalette pal = m_scroll->viewport()->palette();
    pal.setColor(QPalette::Window, m_background);
    m_scroll->viewport()->setPalette(pal);
    m_canvas->setColors(m_background, m_pageColor);
    m_canvas->show(nullptr, -1, 0, m_deadSpace);
}

Viewer::~Viewer() = default;

void Viewer::setReport(Report* report)
{
    if (m_report) {
        // Without this, runs of the previous report would still reach this viewer.
        disconnect(m_readyConnection);
        disconnect(m_progressConnection);
    }
    m_report = report;
    m_document.reset();
    m_pageIndex = -1;
    m_canvas->show(nullptr, -1, 0, m_deadSpace);
    if (report) {
        m_readyConnection = connect(report, &Report::screenPagesReady, this, &Viewer::showDocument);
        m_progressConnection = connect(report, &Report::pageLaidOut, this, &Viewer::pageLaidOut);
    }
    setStatus(QString());
}

int Viewer::pageCount() const { return m_document ? m_document->pageCount() : 0; }

void Viewer::showDocument()
{
    // m_report is a QPointer and turns null when the report is destroyed elsewhere.
    if (!m_report)
        return;
    const std::shared_ptr<const Document> document = m_report->document();
    if (document && document == m_document && m_pageIndex >= 0) {
        // The run that was being laid out has ended: the page shown stays, its late values (the
        // page count) are now known, and a reader following the last page goes on to it.
        showPage(m_followLast ? pageCount() - 1 : m_pageIndex, m_followLast);
        m_canvas->update();
        // Cleared only now, because both arguments of showPage() above depend on it.
        m_followLast = false;
        return;
    }
    m_document = document;
    // With no current page, showPage() treats page 0 as new and scrolls to the top even if the
    // first page was already on view.
    m_pageIndex = -1;
    m_followLast = false;
    showPage(0, true);
}

void Viewer::pageLaidOut(int page)
{
    if (!m_report)
        return;
    // The first page is shown as soon as it is laid out; the reader pages through the others
    // while the rest are laid out behind them.
    if (page == 1 || !m_document || m_document != m_report->document()) {
        m_document = m_report->document();
        m_pageIndex = -1;
        showPage(0, true);
    } else if (m_followLast) {
        showPage(pageCount() - 1, true);
    }
}

void Viewer::showPage(int index, bool resetScroll)
{
    if (!m_document || m_document->pageCount() == 0) {
        m_canvas->show(nullptr, -1, 0, m_deadSpace);
        setStatus(QString());
        return;
    }
    // Out-of-range requests end at the nearest page: with 12 pages, gotoPage(99) asks for index 98
    // and gets 11, and priorPage() on the first page stays there.
    index = std::clamp(index, 0, m_document->pageCount() - 1);
    // Compared before m_pageIndex is overwritten, so a request for the page already shown keeps
    // the scroll position.
    const bool samePage = index == m_pageIndex;
    m_pageIndex = index;
    m_scale = scaleForZoom();
    m_canvas->show(m_document, m_pageIndex, m_scale, m_deadSpace);
    if (resetScroll && !samePage)
        m_scroll->verticalScrollBar()->setValue(0);
    // Emitted before the status changes, so a slot that reads status() here still gets the
    // previous text.
    emit pageChanged();
    setStatus(m_document->pageDescription(absolutePageNo()));
}

bool Viewer::isComplete() const { return !m_document || m_document->isComplete(); }

void Viewer::firstPage() { go(0); }
void Viewer::priorPage() { go(m_pageIndex - 1); }
void Viewer::nextPage() { go(m_pageIndex + 1); }
void Viewer::lastPage()
{
    // go() clears m_followLast, so the flag has to be set after it.
    go(pageCount() - 1);
    // The last page laid out so far: the view follows the pages still to come.
    m_followLast = !isComplete();
}
void Viewer::gotoPage(int pageNumber) { go(pageNumber - 1); }

void Viewer::go(int index)
{
    m_followLast = false;
    showPage(index, true);
}

void Viewer::print()
{
    if (!m_report)
        return;
    if (!isComplete())
        throw std::runtime_error("Aguarde: as páginas do relatório ainda estão sendo geradas.");
    // Without a document on view the report is generated first. The local pointer keeps the
    // document alive if the viewer switches to another during printing.
    std::shared_ptr<const Document> doc = m_document ? m_document : m_report->generate();
    const QString before = m_status;
    setStatus(QStringLiteral("Imprimindo..."));
    try {
        PrinterDevice::print(*doc, m_report->documentName(), m_report->allowPrintToFile(), m_report->pdfFileName());
    } catch (...) {
        // The earlier status returns on failure too, and the exception goes on to the caller.
        setStatus(before);
        throw;
    }
    setStatus(before);
}

void Viewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    relayout();
}

void Viewer::setZoomPercentage(int percentage)
{
    m_zoomPercentage = std::clamp(percentage, 1, 1000);
    m_zoomSetting = ZoomSetting::Percentage;
    relayout();
}

void Viewer::setDeadSpace(int pixels)
{
    m_deadSpace = std::max(0, pixels);
    relayout();
}

void Viewer::setBackgroundColor(const QColor& color)
{
    m_background = color;
    // The viewport paints the area around the canvas, so both must get the same colour.
    QPalette pal = m_scroll->viewport()->palette();
    pal.setColor(QPalette::Window, color);
    m_scroll->viewport()->setPalette(pal);
    m_canvas->setColors(m_background, m_pageColor);
}

void Viewer::setPageColor(const QColor& color)
{
    m_pageColor = color;
    m_canvas->setColors(m_background, m_pageColor);
}

double Viewer::scaleForZoom() const
{
    if (m_zoomSetting == ZoomSetting::Percentage || !m_document)
        return m_zoomPercentage / 100.0 * PagePainter::scaleFor(logicalDpiX());
    const int frame = 2 * m_scroll->frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    const double pw = m_document->pageWidth();
    const double ph = m_document->pageHeight();
    // Uses the outer size of the scroll area, not the viewport's, so a scroll bar appearing or
    // vanishing does not alter the result and set off another resize. The minimum of 1 keeps the
    // scale above zero in a tiny window.
    const double availH = std::max(1, m_scroll->height() - frame - 2 * m_deadSpace);
    double availW = std::max(1, m_scroll->width() - frame - 2 * m_deadSpace);
    if (m_zoomSetting == ZoomSetting::WholePage)
        return std::min(availW / pw, availH / ph);
    // The page will be taller than the view: leave room for the vertical scroll bar.
    if (ph * (availW / pw) > availH)
        availW = std::max(1.0, availW - bar);
    return availW / pw;
}

void Viewer::relayout()
{
    if (!m_document || m_pageIndex < 0)
        return;
    const double scale = scaleForZoom();
    if (scale == m_scale)
        return;
    m_scale = scale;
    m_canvas->show(m_document, m_pageIndex, m_scale, m_deadSpace);
}

void Viewer::setStatus(const QString& status)
{
    // Setting the same text again emits no signal.
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

bool Viewer::eventFilter(QObject* watched, QEvent* event)
{
    // A percentage zoom does not depend on the view's size, so only the two fitting modes react to
    // a resize.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoomSetting != ZoomSetting::Percentage)
        relayout();
    return QWidget::eventFilter(watched, event);
}

} // namespace report
