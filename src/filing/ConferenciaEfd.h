#pragma once
#include "Exportacao.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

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
// item in 0200 and access key valid (its issuer the participant, its month the document's). For a
// state that takes the reversal in C197: the NF-e de ajuste (C100) carrying our C197 and amount,
// and E110 field 03 counting it. The file is read as a stream. Throws ErroEfd only when the file
// cannot be read; `sha256` receives the SHA-256 of the bytes read.
QList<Verificacao> conferir(QIODevice& efd, const Exportacao& exportacao, QString* sha256 = nullptr);
QList<Verificacao> conferir(const QByteArray& efd, const Exportacao& exportacao);

int diferencas(const QList<Verificacao>& verificacoes);

} // namespace filing
