/*
 * Shows one page of a report as a fixed-size widget. show() keeps the document and view settings
 * and works out the widget's size from them, then paintEvent() draws from that stored state alone,
 * so a change needs only a store and an update().
 */
#include "ViewerCanvas.h"

#include "Document.h"
#include "PagePainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace report {

// Qt no longer clears the widget before painting, so paintEvent() has to fill the whole exposed
// area itself.
ViewerCanvas::ViewerCanvas(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ViewerCanvas::setColors(const QColor& background, const QColor& page)
{
    m_background = background;
    m_page = page;
    update();
}

void ViewerCanvas::show(std::shared_ptr<const Document> document, int pageIndex, double scale, int deadSpace)
{
    m_document = std::move(document);
    m_pageIndex = pageIndex;
    m_scale = scale;
    m_deadSpace = deadSpace;
    if (m_document) {
        // Rounded up so a fractional page edge still fits: width 595 at scale 1.5 is 892.5, so
        // 893, plus twice a dead space of 10 gives 913.
        m_size = QSize(static_cast<int>(std::ceil(m_document->pageWidth() * scale)) + 2 * deadSpace,
                       static_cast<int>(std::ceil(m_document->pageHeight() * scale)) + 2 * deadSpace);
    } else {
        m_size = QSize(0, 0);
    }
    setFixedSize(m_size);
    update();
}

void ViewerCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_background);
    if (!m_document || m_pageIndex < 0 || m_pageIndex >= m_document->pageCount())
        return;
    const QRectF pageRect(m_deadSpace, m_deadSpace, m_document->pageWidth() * m_scale, m_document->pageHeight() * m_scale);
    painter.fillRect(pageRect, m_page);
    // Set before the translation and scaling, because pageRect is in widget pixels.
    painter.setClipRect(pageRect);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(m_deadSpace, m_deadSpace);
    painter.scale(m_scale, m_scale);
    PagePainter::paint(*m_document, m_pageIndex, painter);
}

} // namespace report
