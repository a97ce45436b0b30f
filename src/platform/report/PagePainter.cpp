/*
 * Draws one page's display list in order, so later items cover earlier ones. Coordinates stay in
 * layout units and the painter's transform converts them; scaleFor() gives the factor a caller
 * needs for that. Text is positioned with the same font measurements as the layout, and font and
 * pen are changed just when an item needs it.
 */
#include "PagePainter.h"

#include "Document.h"
#include "TextMetrics.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace report {

// An inch is 25400 thousandths of a millimetre, so 96 dpi gives about 0.0038 pixels per unit.
double PagePainter::scaleFor(double dpi) { return dpi / kUnitsPerInch; }

void PagePainter::paint(const Document& document, int pageIndex, QPainter& painter)
{
    const Page& page = document.page(pageIndex);
    const double deviceScaleY = std::abs(painter.transform().m22());
    const double deviceScaleX = std::abs(painter.transform().m11());
    // A rule thinner than a device pixel would vanish on the screen: draw it one pixel wide.
    const double minHeight = deviceScaleY > 0 ? 1.0 / deviceScaleY : 0;
    const double minWidth = deviceScaleX > 0 ? 1.0 / deviceScaleX : 0;

    // No item has font -1, so the first text drawn sets font and measure before either is used.
    int currentFont = -1;
    QRgb currentColor = 0;
    const FontMeasure* measure = nullptr;
    QGlyphRun run;
    painter.setPen(QColor(Qt::black));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    for (const DisplayItem& it : page.items) {
        switch (it.kind) {
        case DisplayItem::Kind::Text: {
            // A late value gets its text from the document at painting time, using the page's
            // number rather than its index.
            const QString text = it.late == LateValue::None ? it.text : document.lateText(it.late, page.number);
            if (text.isEmpty())
                break;
            if (it.font != currentFont) {
                const FontSpec& fontSpec = document.font(it.font);
                measure = &TextMetrics::instance().of(fontSpec);
                painter.setFont(measure->font());
                currentFont = it.font;
                if (fontSpec.color != currentColor) {
                    painter.setPen(QColor::fromRgba(fontSpec.color));
                    currentColor = fontSpec.color;
                }
            }
            double x = it.x;
            if (it.alignment != Alignment::Left) {
                const double w = measure->width(text);
                // For a frame at x = 1000 with w = 5000 and a text 3000 wide, right alignment
                // starts at 3000 and centring at 2000. Text wider than the frame overhangs on the
                // left, or on both sides when centred.
                x += it.alignment == Alignment::Right ? it.w - w : (it.w - w) / 2;
            }
            // Qt draws text from its baseline while the item stores the top, hence the added
            // ascent.
            const QPointF baseline(x, it.y + measure->ascent());
            // Glyphs placed by the engine's own advances: no shaping per text, and the same
            // positions the layout measured.
            if (measure->glyphRun(text, run))
                painter.drawGlyphRun(baseline, run);
            else
                painter.drawText(baseline, text);
            break;
        }
        case DisplayItem::Kind::Line: {
            // Only the drawn size is widened; x and y stay, so a hairline grows right or down.
            const double w = std::max<double>(it.w, minWidth);
            const double h = std::max<double>(it.h, minHeight);
            painter.fillRect(QRectF(it.x, it.y, w, h), QColor::fromRgba(it.fill));
            break;
        }
        case DisplayItem::Kind::Rect: {
            const QRectF r(it.x, it.y, it.w, it.h);
            if (qAlpha(it.fill))
                painter.fillRect(r, QColor::fromRgba(it.fill));
            if (qAlpha(it.pen) && it.penWidth > 0) {
                // Save and restore bring back the text pen, which currentColor assumes is still
                // set for the next text item.
                painter.save();
                QPen pen(QColor::fromRgba(it.pen));
                pen.setWidthF(it.penWidth);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                // A pen straddles the edge it follows. Moving the edge in by half its width keeps
                // the outline inside the frame: a 200-unit pen on a 5000-unit width runs from 100
                // to 4900.
                const double half = it.penWidth / 2.0;
                painter.drawRect(r.adjusted(half, half, -half, -half));
                painter.restore();
            }
            break;
        }
        case DisplayItem::Kind::Image:
            // An index outside the document's images draws nothing.
            if (it.image >= 0 && it.image < document.imageCount())
                painter.drawImage(QRectF(it.x, it.y, it.w, it.h), document.image(it.image));
            break;
        }
    }
}

} // namespace report
