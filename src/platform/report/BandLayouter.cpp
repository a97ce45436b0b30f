/*
 * Turns one band into text, line, rectangle and image items for the current row and page. layout()
 * walks the visible components in order and switches on their type; text goes through addText(),
 * or through addMemo() and wrap() when it may need several lines. Horizontal positions already
 * include the page origin, while vertical ones stay relative to the band, so the result can be
 * placed at any height. Repeated values are only looked up here: the caller has to remember
 * suppressedValues once the band is placed.
 */
#include "BandLayouter.h"

#include "Band.h"
#include "DBCalc.h"
#include "DBMemo.h"
#include "DBText.h"
#include "DateTimePattern.h"
#include "Document.h"
#include "Image.h"
#include "Label.h"
#include "LayoutState.h"
#include "Line.h"
#include "RowCopy.h"
#include "Shape.h"
#include "SystemVariable.h"
#include "TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

Coord ceilUnits(double v) { return static_cast<Coord>(std::ceil(v - 1e-6)); }

// Longest prefix of `word` that fits `width`, at least one character.
int fittingPrefix(const QString& word, double width, const FontMeasure& measure)
{
    // Starting at one character guarantees progress in wrap() even when a single character is
    // wider than the line.
    int n = 1;
    while (n < word.size() && measure.width(QStringView(word).left(n + 1)) <= width)
        ++n;
    return n;
}

// The box of a text takes the text's width, keeping the edge (or the centre) it is aligned to.
void fitToText(DisplayItem& it, double textWidth)
{
    // For a box at 100 with width 50 and a text of 70, right alignment moves x to 80 and keeps the
    // edge at 150; centring moves it to 90 and keeps the middle at 125. The old width is needed
    // for this, so it is replaced last.
    const Coord width = ceilUnits(textWidth);
    if (it.alignment == Alignment::Right)
        it.x += it.w - width;
    else if (it.alignment == Alignment::Center)
        it.x += (it.w - width) / 2;
    it.w = width;
}

// A text wider than its box is printed whole, the box growing away from its alignment edge (the
// space beside a column is free): a value never loses characters.
void widenToText(DisplayItem& it, double textWidth)
{
    // One unit of excess is tolerated: in a box of 100, a text of 100.8 leaves the box alone,
    // while 101.5 widens it to 102.
    if (textWidth > it.w + 1)
        fitToText(it, textWidth);
}

QString systemText(const SystemVariable& v, const LayoutState& state, LateValue& late)
{
    const FormatSettings& fs = FormatSettings::current();
    const QDateTime when = state.printDateTime();
    switch (v.kind()) {
    case SystemVariable::Kind::PrintDateTime:
        return DateTimePattern::format(
            when, v.displayFormat().isEmpty() ? fs.shortDateFormat + QLatin1Char(' ') + fs.longTimeFormat : v.displayFormat(),
            fs);
    case SystemVariable::Kind::PrintDate:
        return DateTimePattern::format(when, v.displayFormat().isEmpty() ? fs.shortDateFormat : v.displayFormat(), fs);
    case SystemVariable::Kind::PrintTime:
        return DateTimePattern::format(when, v.displayFormat().isEmpty() ? fs.longTimeFormat : v.displayFormat(), fs);
    case SystemVariable::Kind::PageNumber: return QString::number(state.pageNumber());
    // Values that are not known during layout return no text and set late, which makes addText()
    // place an item to be filled in afterwards.
    case SystemVariable::Kind::PageCount: late = LateValue::PageCount; return {};
    case SystemVariable::Kind::PageDescription: late = LateValue::PageDescription; return {};
    }
    return {};
}

} // namespace

std::vector<QString> BandLayouter::wrap(const QString& text, double width, const FontMeasure& measure)
{
    std::vector<QString> lines;
    QString normalized = text;
    // Dropping carriage returns makes a CR LF pair count as one line break.
    normalized.remove(QLatin1Char('\r'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            lines.push_back(QString());
            continue;
        }
        QString current;
        // Empty parts are kept, so repeated spaces inside a line survive.
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (int i = 0; i < words.size(); ++i) {
            QString word = words.at(i);
            const QString candidate = i == 0 ? word : current + QLatin1Char(' ') + word;
            if (measure.width(candidate) <= width) {
                current = candidate;
                continue;
            }
            // The line so far is complete once the next word does not fit; for the first word
            // there is none yet.
            if (i > 0)
                lines.push_back(current);
            // At one unit per character and width 4, "ab cdefgh i" gives "ab", then "cdef" cut
            // from the long word; the rest, "gh", starts a new line that still takes the "i". The
            // last piece is never empty, because a word that is too wide always leaves a
            // remainder.
            while (word.size() > 1 && measure.width(word) > width) {
                const int n = fittingPrefix(word, width, measure);
                lines.push_back(word.left(n));
                word = word.mid(n);
            }
            current = word;
        }
        lines.push_back(current);
    }
    return lines;
}

QString BandLayouter::fieldText(const DBText& c) const
{
    const int field = m_state.fieldIndexOf(&c);
    const RowCopy& row = m_state.row();
    return c.displayFormat().format(row.value(field), row.decimalText(field));
}

void BandLayouter::addText(LaidOutBand& out, const TextComponent& c, const QString& text, LateValue late)
{
    // An empty text needs no item unless its value comes later.
    if (text.isEmpty() && late == LateValue::None)
        return;
    DisplayItem it;
    it.kind = DisplayItem::Kind::Text;
    it.alignment = c.alignment();
    it.late = late;
    it.font = static_cast<std::uint16_t>(m_state.document().addFont(c.font()));
    it.x = m_state.originX() + c.left();
    it.y = c.top();
    it.w = c.width();
    it.h = c.height();
    // A late value has no width to measure yet, so its item keeps the designed box, even when
    // auto-sized.
    if (late == LateValue::None) {
        const double w = TextMetrics::instance().of(c.font()).width(text);
        // An auto-sized text takes its own width; a fixed box wider than the text stays.
        if (c.autoSize())
            fitToText(it, w);
        else
            widenToText(it, w);
        it.text = text;
    }
    out.items.push_back(std::move(it));
}

void BandLayouter::addMemo(LaidOutBand& out, const DBMemo& memo, const QString& text, bool bandCanGrow)
{
    if (text.isEmpty())
        return;
    const FontMeasure& measure = TextMetrics::instance().of(memo.font());
    const std::vector<QString> lines = wrap(text, memo.width(), measure);
    const Coord lineHeight = ceilUnits(measure.lineSpacing());
    const bool grows = memo.stretch() && bandCanGrow;
    std::size_t count = lines.size();
    // Without growth only whole lines that fit are printed, but at least one: height 50 with line
    // height 20 gives 2 lines, height 10 still gives 1. The test on the line height avoids a
    // division by zero.
    if (!grows && lineHeight > 0)
        count = std::min(count, std::max<std::size_t>(1, static_cast<std::size_t>(memo.height() / lineHeight)));
    const int font = m_state.document().addFont(memo.font());
    for (std::size_t i = 0; i < count; ++i) {
        // A blank line yields no item but still takes its height, since positions come from the
        // line index.
        if (lines[i].isEmpty())
            continue;
        DisplayItem it;
        it.kind = DisplayItem::Kind::Text;
        it.alignment = memo.alignment();
        it.font = static_cast<std::uint16_t>(font);
        it.x = m_state.originX() + memo.left();
        it.y = memo.top() + static_cast<Coord>(i) * lineHeight;
        it.w = memo.width();
        it.h = lineHeight;
        widenToText(it, measure.width(lines[i]));
        it.text = lines[i];
        out.items.push_back(std::move(it));
    }
    if (grows) {
        const Coord needed = static_cast<Coord>(count) * lineHeight;
        // The band grows by what the memo lacks: band 100, memo 20 and five lines of 20 give 100 +
        // 100 - 20 = 180. A short text never shrinks the band, and other components keep their
        // positions.
        out.height = std::max(out.height, out.height + needed - memo.height());
    }
}

LaidOutBand BandLayouter::layout(const Band& band)
{
    LaidOutBand out;
    out.height = band.height();
    const Coord designHeight = band.height();
    for (const auto& owned : band.components()) {
        const Component& c = *owned;
        if (!c.isVisible())
            continue;
        switch (c.type()) {
        case Component::Type::Label: {
            const auto& label = static_cast<const Label&>(c);
            addText(out, label, label.caption());
            break;
        }
        case Component::Type::DBText: {
            const auto& text = static_cast<const DBText&>(c);
            const QString value = fieldText(text);
            if (text.suppressRepeatedValues()) {
                // Recorded before the repeat test, so a blanked value is remembered as well as a
                // printed one.
                out.suppressedValues.emplace_back(&text, value);
                if (m_state.isRepeated(&text, value))
                    break;
            }
            addText(out, text, value);
            break;
        }
        case Component::Type::DBMemo: {
            const auto& memo = static_cast<const DBMemo&>(c);
            const QString value = fieldText(memo);
            if (memo.suppressRepeatedValues()) {
                out.suppressedValues.emplace_back(&memo, value);
                if (m_state.isRepeated(&memo, value))
                    break;
            }
            const Coord before = out.height;
            // Each memo is measured from the designed height and the tallest result wins. In a
            // band of 100, memos needing 80 and 40 more give 180; without this reset their growth
            // would add up to 220.
            out.height = designHeight;
            addMemo(out, memo, value, band.canGrow());
            out.height = std::max(before, out.height);
            break;
        }
        case Component::Type::DBCalc: {
            const auto& calc = static_cast<const DBCalc&>(c);
            addText(out, calc, m_state.calcText(&calc));
            break;
        }
        case Component::Type::SystemVariable: {
            const auto& var = static_cast<const SystemVariable&>(c);
            LateValue late = LateValue::None;
            const QString text = systemText(var, m_state, late);
            addText(out, var, text, late);
            break;
        }
        case Component::Type::Line: {
            const auto& line = static_cast<const Line&>(c);
            DisplayItem it;
            it.kind = DisplayItem::Kind::Line;
            it.x = m_state.originX() + line.left();
            it.y = line.top();
            // At least one unit thick, so a very light line does not vanish. The component's size
            // across the line is ignored.
            const Coord thickness = std::max<Coord>(1, pointsToUnits(line.weight()));
            const bool horizontal = line.orientation() == Line::Orientation::Horizontal;
            it.w = horizontal ? line.width() : thickness;
            it.h = horizontal ? thickness : line.height();
            it.fill = line.color().rgba();
            out.items.push_back(std::move(it));
            break;
        }
        case Component::Type::Shape: {
            const auto& shape = static_cast<const Shape&>(c);
            DisplayItem it;
            it.kind = DisplayItem::Kind::Rect;
            it.x = m_state.originX() + shape.left();
            it.y = shape.top();
            it.w = shape.width();
            it.h = shape.height();
            // A colour of 0 stands for no fill or no outline, and without an outline the pen width
            // is 0 too.
            it.fill = shape.fillColor().isValid() ? shape.fillColor().rgba() : 0;
            it.pen = shape.outlineColor().isValid() ? shape.outlineColor().rgba() : 0;
            it.penWidth = it.pen ? pointsToUnits(shape.outlineWeight()) : 0;
            out.items.push_back(std::move(it));
            break;
        }
        case Component::Type::Image: {
            const auto& image = static_cast<const Image&>(c);
            const QImage& pic = image.picture();
            if (pic.isNull())
                break;
            double w = image.width();
            double h = image.height();
            // Unstretched pictures take their size from their pixels at a fixed resolution,
            // whatever the component's box.
            if (!image.stretch()) {
                w = pic.width() * kUnitsPerInch / kPicturePixelsPerInch;
                h = pic.height() * kUnitsPerInch / kPicturePixelsPerInch;
            } else if (image.maintainAspectRatio() && pic.width() > 0 && pic.height() > 0) {
                // The smaller ratio keeps the whole picture inside the box: 200 x 100 pixels in a
                // box of 100 x 100 scale by 0.5 to 100 x 50.
                const double scale = std::min(image.width() / double(pic.width()), image.height() / double(pic.height()));
                w = pic.width() * scale;
                h = pic.height() * scale;
            }
            DisplayItem it;
            it.kind = DisplayItem::Kind::Image;
            it.x = m_state.originX() + image.left();
            it.y = image.top();
            // Half the spare room goes on each side, 25 above in that example; a picture larger
            // than its box gets a negative offset and overhangs evenly.
            if (image.center()) {
                it.x += static_cast<Coord>(std::lround((image.width() - w) / 2));
                it.y += static_cast<Coord>(std::lround((image.height() - h) / 2));
            }
            it.w = static_cast<Coord>(std::lround(w));
            it.h = static_cast<Coord>(std::lround(h));
            it.image = m_state.document().addImage(pic);
            out.items.push_back(std::move(it));
            break;
        }
        }
    }
    return out;
}

} // namespace report
