#pragma once
#include "Exportacao.h"
#include "MesclagemEfd.h"

#include <QString>

namespace filing {

// What the merge takes from the database besides the export: the register of the participants
// the export's documents name (EFD_PARTICIPANTE), the materials of the items its E113 lines
// name, the state's way of paying its ICMS (EFD_RECOLHIMENTO), the participant code template,
// and the SHA-256 of every closing of the month. Throws db::DbError on a database failure.
CadastroMescla carregarCadastro(const Exportacao& exportacao, const QString& base = QStringLiteral("Data_Base"));

} // namespace filing
