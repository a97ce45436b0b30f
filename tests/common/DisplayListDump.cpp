/*
 * Writes a page's display items as lines of text, in the order in which the page holds them. The
 * full dump gives each item's kind, box and attributes, while the short one keeps just the strings
 * of text items. Both take the string from textOf, so a late value reads the same in either.
 */
#include "DisplayListDump.h"

#include "report/Document.h"

#include <QColor>

namespace report {

namespace {

QString alignName(Alignment a)
{
    switch (a) {
    case Alignment::Left: return QStringLiteral("left");
    case Alignment::Right: return QStringLiteral("right");
    case Alignment::Center: return QStringLiteral("center");
    }
    return {};
}

// Zero alpha reads as none. Otherwise name() gives #rrggbb without the alpha, so half-transparent
// and opaque red both read #ff0000.
QString colorName(QRgb c) { return qAlpha(c) ? QColor::fromRgba(c).name() : QStringLiteral("none"); }

QString textOf(const Document& doc, const Page& page, const DisplayItem& it)
{
    return it.late == LateValue::None ? it.text : doc.lateText(it.late, page.number);
}

} // namespace

QString DisplayListDump::page(const Document& document, int pageIndex)
{
    const Page& page = document.page(pageIndex);
    QString out;
    for (const DisplayItem& it : page.items) {
        const QString box = QStringLiteral("%1 %2 %3 %4").arg(it.x).arg(it.y).arg(it.w).arg(it.h);
        switch (it.kind) {
        case DisplayItem::Kind::Text:
            // One arg call with several strings replaces them in a single pass, so a "%1" inside
            // the page's text stays as it is.
            out += QStringLiteral("T %1 %2 %3 \"%4\"\n")
                       .arg(box, alignName(it.alignment), document.font(it.font).describe(), textOf(document, page, it));
            break;
        case DisplayItem::Kind::Line: out += QStringLiteral("L %1 %2\n").arg(box, colorName(it.fill)); break;
        case DisplayItem::Kind::Rect:
            out += QStringLiteral("R %1 fill=%2 pen=%3\n")
                       .arg(box, colorName(it.fill),
                            qAlpha(it.pen) ? QStringLiteral("%1/%2").arg(colorName(it.pen)).arg(it.penWidth)
                                           : QStringLiteral("none"));
            break;
        case DisplayItem::Kind::Image: out += QStringLiteral("I %1 image=%2\n").arg(box).arg(it.image); break;
        }
    }
    return out;
}

QString DisplayListDump::texts(const Document& document, int pageIndex)
{
    const Page& page = document.page(pageIndex);
    QString out;
    for (const DisplayItem& it : page.items)
        if (it.kind == DisplayItem::Kind::Text)
            out += textOf(document, page, it) + QLatin1Char('\n');
    return out;
}

} // namespace report
