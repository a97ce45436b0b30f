#pragma once

#include <QSqlDatabase>

namespace kavroserver {

// The demo's filing settings: São Paulo takes both reversals in E111 (own consumption SP010309;
// benefited outputs SP010399, whose description the setting gives), Minas Gerais in C197
// MG50000999 with an NF-e de ajuste. The company codes of one CGC are one establishment, so they
// share its state registration. Each state's way of paying its ICMS (for an E116) comes
// with them.
void writeDemoFilingSettings(QSqlDatabase& db);

// The register of the participants the demo's documents name (for the 0150 the merge writes):
// run after the documents.
void writeDemoParticipants(QSqlDatabase& db);

} // namespace kavroserver
