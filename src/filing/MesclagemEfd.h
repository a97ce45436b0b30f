#pragma once
#include "ApuracaoIcms.h"
#include "Exportacao.h"

#include <QByteArray>
#include <QStringList>

namespace filing {

struct ResultadoMescla {
    QByteArray arquivo; // the whole new file
    QByteArray blocoE;  // 0000 and block E alone, for the validator's block import
    bool substituiu = false;
    Centavos valorSubstituido = 0;
    // E110 fields 05, 11, 13 and 14 before and after.
    SaldosE110 antes, depois;
    Centavos debitoEspecial = 0; // field 15
    Centavos somaE116 = 0;
    Centavos diferencaE116 = 0; // (13 + 15) − Σ E116.VL_OR after the merge
    int linhasIncluidas = 0;
};

// Places the export's E111 group in the establishment's EFD file of the month, after the month's
// E110 adjustments, and recomputes E110 fields 05, 11, 13 and 14, E990 and block 9. An E111 with
// the same code is replaced only when `substituir` is set. E116 is left as it is; its difference
// is reported. Throws ErroEfd on a file that is not the month's, a broken line, counters that do
// not agree, or an export that is not an E111 group to file.
ResultadoMescla mesclar(const QByteArray& efd, const Exportacao& exportacao, bool substituir);

} // namespace filing
