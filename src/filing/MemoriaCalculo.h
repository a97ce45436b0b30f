#pragma once
#include "ConferenciaEfd.h"
#include "Exportacao.h"
#include "Fechamento.h"
#include "FonteApuracao.h"
#include "RelatorioSecoes.h"

#include <QDateTime>
#include <optional>

namespace filing {

// The calculation record of an establishment and month: the companies of the scope, the
// statements' figures per company, the rounding, the setting used and its legal basis, the lines
// and the E110 field they feed, the allocation table, the returns left out of it, what moved since
// the month was closed, the user and the time.
DocumentoSecoes memoriaDeCalculo(const Exportacao& exportacao, const QString& usuario, const QDateTime& quando,
                                 const std::optional<Fechamento>& fechado = std::nullopt);

// The reconciliation of a month's EFD file, one section per group of checks.
DocumentoSecoes documentoConferencia(const Exportacao& exportacao, const QList<Verificacao>& verificacoes, const QString& arquivo,
                                     const QString& usuario, const QDateTime& quando);

// The credit reversal of the month on both bases of the factor, side by side (each company code
// on its own; the establishment with its companies' averages added up), which one the state's
// setting files, and why the two differ: added after the month's figures of the record.
void acrescentarBasesFator(DocumentoSecoes& memoria, const ComparacaoBasesFator& comparacao);

// 12.345.678/0001-95 (a CPF as 123.456.789-09); other texts as they are.
QString cnpjFormatado(const QString& digitos);

} // namespace filing
