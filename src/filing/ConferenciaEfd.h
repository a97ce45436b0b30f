#pragma once
#include "Exportacao.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace filing {

// One check of the reconciliation: OK, or a difference with what was expected, what the file
// holds and, for amounts, file minus expected.
struct Verificacao {
    QString grupo; // "Identificação", "Ajuste", "E110", "E116", "E113", "Cadastros", "Estrutura"
    QString item;
    bool ok = true;
    QString esperado;
    QString noArquivo;
    QString diferenca;
};

// Reconciles the establishment's EFD file of the month with the export: identity (CNPJ, state,
// period), the file's counters, our adjustment with the same amount, E110 field 05 against the
// reversal E111 lines (those not ours listed), the chain of fields 11, 13 and 14, the E116 sum,
// our E113 lines against the file's (missing, extra, different), and every participant in 0150,
// item in 0200 and access key valid. Throws ErroEfd only when the file cannot be read.
QList<Verificacao> conferir(const QByteArray& efd, const Exportacao& exportacao);

int diferencas(const QList<Verificacao>& verificacoes);

} // namespace filing
