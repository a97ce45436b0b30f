/*
 * Parses a display pattern once into sections and then formats any number of values with them. The
 * constructor splits the pattern and parseSection() reduces each part to digit counts and literal
 * text; format() picks a section by sign and zero, and render() writes the magnitude with the
 * separators of the given settings. An empty pattern has no sections and formats everything as an
 * empty string.
 */
#include "NumberPattern.h"

namespace report {

using decimal::Decimal;

NumberPattern::NumberPattern(const QString& pattern)
{
    if (pattern.isEmpty())
        return;
    // Split on ';' outside quoted literals.
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            // The quotes stay in the section text because parseSection() needs them to tell a
            // literal '0' or '#' from a digit place.
            current += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            m_sections.push_back(parseSection(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last section has no ';' after it. A pattern ending in ';' therefore gains an empty
    // section, which sectionOrFirst() treats as absent.
    m_sections.push_back(parseSection(current));
}

NumberPattern::Section NumberPattern::parseSection(const QString& text)
{
    Section s;
    s.empty = text.isEmpty();
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (s.hasDigits ? s.suffix : s.prefix) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            s.hasDigits = true;
            if (afterPoint) {
                ++s.maxDecimals;
                // A '0' makes the decimals before it compulsory too: "0.0#" gives minimum 1 and
                // maximum 2, while "0.#0" gives 2 and 2.
                if (c == QLatin1Char('0'))
                    s.minDecimals = s.maxDecimals;
            } else if (c == QLatin1Char('0')) {
                ++s.minIntegerDigits;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            s.thousands = true;
        } else {
            (s.hasDigits ? s.suffix : s.prefix) += c;
        }
    }
    return s;
}

const NumberPattern::Section& NumberPattern::sectionOrFirst(std::size_t index) const
{
    if (index < m_sections.size() && !m_sections[index].empty)
        return m_sections[index];
    // Needs at least one section; format() returns early when there is none.
    return m_sections.front();
}

QString NumberPattern::render(const Section& section, const Decimal& magnitude, const FormatSettings& settings)
{
    if (!section.hasDigits)
        return section.prefix + section.suffix;
    const Decimal r = magnitude.rounded(section.maxDecimals).trimmed(section.minDecimals);
    std::string integer = r.integerDigits();
    // With no '0' before the point, a lone zero is dropped: 0.5 in "#.00" prints as ",50" with
    // Brazilian settings.
    if (integer == "0" && section.minIntegerDigits == 0)
        integer.clear();
    if (static_cast<int>(integer.size()) < section.minIntegerDigits)
        integer.insert(0, static_cast<std::size_t>(section.minIntegerDigits) - integer.size(), '0');

    QString out = section.prefix;
    out.reserve(out.size() + static_cast<int>(integer.size()) * 4 / 3 + r.scale() + 2 + section.suffix.size());
    const int n = static_cast<int>(integer.size());
    for (int i = 0; i < n; ++i) {
        // Counts digits from the right, padding zeros included: 1234567 has n = 7, so separators
        // fall before i = 1 and i = 4, giving 1.234.567.
        if (section.thousands && i > 0 && (n - i) % 3 == 0)
            out += settings.thousandSeparator;
        out += QLatin1Char(integer[static_cast<std::size_t>(i)]);
    }
    // Follows the scale left after trimming, not the pattern, so a number without decimals gets no
    // dangling separator.
    if (r.scale() > 0) {
        out += settings.decimalSeparator;
        out += QLatin1String(r.fractionDigits().c_str());
    }
    out += section.suffix;
    return out;
}

QString NumberPattern::format(const Decimal& value, const FormatSettings& settings) const
{
    if (m_sections.empty())
        return {};
    const Decimal magnitude = value.abs();
    const Section& chosen = value.isNegative() ? sectionOrFirst(1) : m_sections.front();
    // A value that rounds to zero is zero: its own section if there is one, and never "-0,00".
    if (magnitude.rounded(chosen.maxDecimals).isZero())
        return render(sectionOrFirst(2), magnitude, settings);
    const QString text = render(chosen, magnitude, settings);
    // A negative section carries its own sign marks: -5 in "0.00;(0.00)" gives "(5,00)". Without
    // one, the minus goes before the prefix, so "R$ 0.00" gives "-R$ 5,00".
    const bool ownNegativeSection = m_sections.size() > 1 && !m_sections[1].empty;
    if (value.isNegative() && !ownNegativeSection)
        return QLatin1Char('-') + text;
    return text;
}

} // namespace report
