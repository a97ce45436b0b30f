#pragma once
#include "FormatSettings.h"
#include "decimal/Decimal.h"

#include <QString>
#include <vector>

namespace report {

// A number display pattern in the layouts' notation: up to three sections separated by ';'
// (positive, negative, zero); '0' a digit always shown, '#' a digit shown when significant, '.' the
// place of the decimal separator, ',' anywhere asks for thousands groups; any other character, or
// text in quotes, is printed as it stands ("%" too: it never scales the value).
class NumberPattern {
public:
    explicit NumberPattern(const QString& pattern = {});

    bool isEmpty() const { return m_sections.empty(); }
    QString format(const decimal::Decimal& value, const FormatSettings& settings) const;

private:
    struct Section {
        QString prefix;
        QString suffix;
        int minIntegerDigits = 0;
        int minDecimals = 0;
        int maxDecimals = 0;
        bool thousands = false;
        bool hasDigits = false;
        bool empty = true;
    };
    static Section parseSection(const QString& text);
    const Section& sectionOrFirst(std::size_t index) const;
    static QString render(const Section& section, const decimal::Decimal& magnitude, const FormatSettings& settings);

    std::vector<Section> m_sections;
};

} // namespace report
