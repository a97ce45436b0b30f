#pragma once
#include "RelatorioSecoes.h"

#include <QString>

namespace filing {

// Writes a document of sections as a spreadsheet at `caminho` (a path made safe to write; see
// report::safefile): one sheet, the title and identification lines on top, then each section under
// its title in bold, a table with its caption row in bold. Cells printed as numbers ("1.234,56",
// "12,0394%", "-0,50", "2026") are numbers with the decimals they were printed with; dates
// ("18/12/2026", with or without the time) are dates; anything else is text.
// Throws xlsx::Error when the file cannot be written.
void gravarXlsx(const DocumentoSecoes& documento, const QString& caminho);

} // namespace filing
