#pragma once
#include "Exportacao.h"

#include <QString>

namespace filing {

// How a month's figure was made, in words for the E111/C197 description: each company's factor
// times its credit and what it gives. `detalhe` goes from 0 (every word) to 3 (a pointer to the
// calculation record with the total), for texts that must fit a field.
QString calculoDoMes(const Apuracao& apuracao, const Exportacao& exportacao, int detalhe = 0);

// The line's description from the setting's template and the month's figures: {MES}, {ANO},
// {CALCULO} (the arithmetic, above), {FATOR}, {CREDITO}, {VALOR} and {BASE_LEGAL}. The phrase the
// shipped templates carry, "fator {FATOR} sobre crédito de R$ {CREDITO}", stands for {CALCULO}. A
// template that would show a negative credit gives way to the default one. At most 255
// characters: the arithmetic is told more briefly until the text fits.
QString descricaoAjuste(const Apuracao& apuracao, const Exportacao& exportacao, const AjusteEstorno& ajuste);

} // namespace filing
