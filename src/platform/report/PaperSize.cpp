/*
 * Looks up paper sizes in one fixed table, by case-insensitive name or by size code, and gives
 * back a copy of the row, or nullopt when nothing matches.
 */
#include "PaperSize.h"

#include <array>

namespace report {

namespace {
const std::array<PaperSize, 6>& papers()
{
    static const std::array<PaperSize, 6> list = {{
        {QStringLiteral("Carta"), 1, mm(215.9), mm(279.4)},
        {QStringLiteral("Ofício"), 5, mm(215.9), mm(355.6)},
        {QStringLiteral("A3"), 8, mm(297), mm(420)},
        {QStringLiteral("A4"), 9, mm(210), mm(297)},
        {QStringLiteral("A5"), 11, mm(148), mm(210)},
        {QStringLiteral("Letter"), 1, mm(215.9), mm(279.4)},
    }};
    return list;
}
} // namespace

std::optional<PaperSize> PaperSize::byName(const QString& name)
{
    for (const PaperSize& p : papers())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

std::optional<PaperSize> PaperSize::byCode(int code)
{
    // Codes may repeat and the first row wins: code 1 gives "Carta", not "Letter", so the order of
    // the table matters.
    for (const PaperSize& p : papers())
        if (p.code == code)
            return p;
    return std::nullopt;
}

} // namespace report
