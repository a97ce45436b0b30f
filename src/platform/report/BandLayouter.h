#pragma once
#include "DisplayItem.h"
#include "Units.h"

#include <QString>
#include <utility>
#include <vector>

namespace report {

class Band;
class DBMemo;
class DBText;
class FontMeasure;
class LayoutState;
class TextComponent;

// One band turned into display items, positions relative to the band's top.
struct LaidOutBand {
    Coord height = 0;
    std::vector<DisplayItem> items;
    // Values of suppressing texts, printed or blanked, to remember once the band is placed.
    std::vector<std::pair<const DBText*, QString>> suppressedValues;
};

// Lays out the visible components of a band for the row and page of the run.
class BandLayouter {
public:
    explicit BandLayouter(LayoutState& state) : m_state(state) {}

    LaidOutBand layout(const Band& band);

    // Lines of `text` in `width` layout units: paragraphs kept (empty ones too), words kept whole,
    // a word wider than the width cut where it must be.
    static std::vector<QString> wrap(const QString& text, double width, const FontMeasure& measure);

private:
    void addText(LaidOutBand& out, const TextComponent& c, const QString& text, LateValue late = LateValue::None);
    void addMemo(LaidOutBand& out, const DBMemo& memo, const QString& text, bool bandCanGrow);
    QString fieldText(const DBText& c) const;

    LayoutState& m_state;
};

} // namespace report
