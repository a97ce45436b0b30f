/*
 * Creates report components in a band and sets their geometry, font and alignment in one call, so
 * that layouts can be written as lists of positions. Text heights come from textHeight, while
 * callers choose the position. labelEndingAt, labelStartingAt and codeBox build on label, and the
 * pointers returned let a caller adjust a component further.
 */
#include "LayoutKit.h"

#include <cmath>

namespace layoutkit {

using report::mm;

// Rounds to hundredths of a millimetre: 7 pt gives 7 * 0.3528 * 1.25 = 3.087, so 3.09 mm, and 14
// pt gives 6.17 mm.
report::Coord textHeight(double points)
{
    // The line height of Arial, a little over the font size (1 pt = 0.3528 mm).
    return mm(std::round(points * 0.3528 * 1.25 * 100.0) / 100.0);
}

report::Label* label(Band* band, const QString& name, const QString& caption, double left, double top, double width,
                     const FontSpec& font, Alignment align)
{
    auto* l = band->add<report::Label>(name, caption);
    l->setGeometry(mm(left), mm(top), mm(width), textHeight(font.pointSize));
    l->setFont(font);
    l->setAlignment(align);
    return l;
}

report::Label* labelEndingAt(Band* band, const QString& name, const QString& caption, double right, double top,
                             const FontSpec& font)
{
    // Only a starting width, as auto-size then fits the box to its caption. With `right` at 25.98
    // the box starts at -4.02, and the right alignment is what holds the edge at 25.98.
    const double width = 30.0;
    report::Label* l = label(band, name, caption, right - width, top, width, font, Alignment::Right);
    l->setAutoSize(true);
    return l;
}

report::Label* labelStartingAt(Band* band, const QString& name, const QString& caption, double left, double top,
                               const FontSpec& font)
{
    // The 30 mm is provisional here too; left alignment holds the left edge when the caption is
    // replaced before printing.
    report::Label* l = label(band, name, caption, left, top, 30.0, font, Alignment::Left);
    l->setAutoSize(true);
    return l;
}

report::DBText* field(Band* band, const QString& name, const QString& fieldName, double left, double top, double width,
                      const FontSpec& font, Alignment align, const QString& format)
{
    auto* t = band->add<report::DBText>(name, fieldName);
    t->setGeometry(mm(left), mm(top), mm(width), textHeight(font.pointSize));
    t->setFont(font);
    t->setAlignment(align);
    // Text columns pass no format and keep the component's default.
    if (!format.isEmpty())
        t->setDisplayFormat(format);
    return t;
}

report::DBCalc* sum(Band* band, const QString& name, const QString& fieldName, double left, double top, double width,
                    const FontSpec& font, const QString& format, report::Group* reset)
{
    auto* c = band->add<report::DBCalc>(name, fieldName);
    c->setGeometry(mm(left), mm(top), mm(width), textHeight(font.pointSize));
    c->setFont(font);
    c->setAlignment(Alignment::Right);
    c->setDisplayFormat(format);
    // A null group means no reset, which is how the synthetic statements get their grand totals.
    c->setResetGroup(reset);
    return c;
}

report::Line* hline(Band* band, const QString& name, double left, double top, double length)
{
    auto* l = band->add<report::Line>(name, report::Line::Orientation::Horizontal);
    l->setLine(mm(left), mm(top), mm(length));
    l->setWeight(0.75);
    return l;
}

report::Line* vline(Band* band, const QString& name, double left, double top, double length)
{
    auto* l = band->add<report::Line>(name, report::Line::Orientation::Vertical);
    l->setLine(mm(left), mm(top), mm(length));
    l->setWeight(0.75);
    return l;
}

report::Image* logo(Band* band, const QString& name)
{
    auto* i = band->add<report::Image>(name);
    i->setGeometry(mm(1.06), mm(0.53), mm(40.75), mm(16.14));
    i->setStretch(true);
    // The picture is stretched to the whole 40.75 by 16.14 mm frame, whatever its proportions.
    i->setMaintainAspectRatio(false);
    i->setCenter(true);
    return i;
}

void codeBox(Band* band, const QString& name, double left, double top, double width, const FontSpec& font)
{
    auto* s = band->add<report::Shape>(name);
    s->setGeometry(mm(left), mm(top), mm(width), mm(5.03));
    s->setFillColor(report::Shape::colorFromValue(14145495));
    s->setOutlineColor(QColor()); // no outline
    report::Label* code = label(band, name + QStringLiteral("_Codigo"), QStringLiteral("FIS007"), left, top, width, font,
                                Alignment::Center);
    // label() puts the text at the box's top; this centres it. A 10 pt text is 4.41 mm high, which
    // leaves 0.62 mm, so it moves down by 0.31 mm.
    code->setTop(mm(top) + (mm(5.03) - code->height()) / 2);
}

report::SystemVariable* printDateTime(Band* band, const QString& name, double left, double top, const FontSpec& font)
{
    auto* v = band->add<report::SystemVariable>(name, report::SystemVariable::Kind::PrintDateTime);
    v->setGeometry(mm(left), mm(top), mm(25), textHeight(font.pointSize));
    v->setFont(font);
    v->setDisplayFormat(QStringLiteral("dd/mm/yyyy h:nn"));
    v->setAutoSize(true);
    return v;
}

report::SystemVariable* pageDescription(Band* band, const QString& name, double right, double top, double width,
                                        const FontSpec& font)
{
    auto* v = band->add<report::SystemVariable>(name, report::SystemVariable::Kind::PageDescription);
    // The caller gives the right edge: 283.76 with a width of 9.65 starts at 274.11.
    v->setGeometry(mm(right - width), mm(top), mm(width), textHeight(font.pointSize));
    v->setFont(font);
    v->setAlignment(Alignment::Right);
    v->setAutoSize(true);
    return v;
}

} // namespace layoutkit
