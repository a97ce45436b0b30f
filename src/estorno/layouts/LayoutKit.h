#pragma once
#include "report/Band.h"
#include "report/DBCalc.h"
#include "report/DBText.h"
#include "report/Image.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/Shape.h"
#include "report/SystemVariable.h"

// Small helpers that let a layout be written as a list of its elements, in millimetres as the
// printed statements are measured: horizontal from the left margin, vertical from the band's top.
namespace layoutkit {

using report::Alignment;
using report::Band;
using report::FontSpec;

inline FontSpec arial(double points, bool bold = false, bool italic = false)
{
    return FontSpec(QStringLiteral("Arial"), points, bold, italic);
}
inline FontSpec arialBold(double points) { return arial(points, true); }
inline FontSpec arialItalic(double points) { return arial(points, false, true); }

// Height of a one-line text box in a font of that size.
report::Coord textHeight(double points);

// A fixed-width text box.
report::Label* label(Band* band, const QString& name, const QString& caption, double left, double top, double width,
                     const FontSpec& font, Alignment align = Alignment::Left);
// A text that takes its caption's width; right-aligned texts keep their right edge at `right`.
report::Label* labelEndingAt(Band* band, const QString& name, const QString& caption, double right, double top,
                             const FontSpec& font);
report::Label* labelStartingAt(Band* band, const QString& name, const QString& caption, double left, double top,
                               const FontSpec& font);
report::DBText* field(Band* band, const QString& name, const QString& fieldName, double left, double top, double width,
                      const FontSpec& font, Alignment align, const QString& format = QString());
report::DBCalc* sum(Band* band, const QString& name, const QString& fieldName, double left, double top, double width,
                    const FontSpec& font, const QString& format, report::Group* reset);
report::Line* hline(Band* band, const QString& name, double left, double top, double length);
report::Line* vline(Band* band, const QString& name, double left, double top, double length);
report::Image* logo(Band* band, const QString& name);
// The light grey report code box ("FIS007") at `left`, `top`.
void codeBox(Band* band, const QString& name, double left, double top, double width, const FontSpec& font);
report::SystemVariable* printDateTime(Band* band, const QString& name, double left, double top, const FontSpec& font);
report::SystemVariable* pageDescription(Band* band, const QString& name, double right, double top, double width,
                                        const FontSpec& font);

} // namespace layoutkit
