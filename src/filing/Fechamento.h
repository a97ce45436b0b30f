#pragma once
#include "Exportacao.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace filing {

// A document of the allocation as it stood when the month was closed.
struct DocumentoFechado {
    int empresa = 0;
    qint64 idNota = 0;
    QString rotulo;
    decimal::Decimal base;
    decimal::Decimal valor;
};

// A figure of the output side of the statements a closed month came from (own consumption and
// billing; per company, benefited outputs and outputs without return with their averages), as
// the statement gave it (exact decimal text). Company 0: the establishment's row as a whole.
struct FiguraFechada {
    int empresa = 0;
    QString item;
    QString valor;
    bool operator==(const FiguraFechada&) const = default;
};

// What a closed month exported: amount, the lines' SHA-256 (or "(nada a lançar)" for a month
// with nothing to file), the setting and its version, who closed it and when (as the database
// recorded them), the documents the amount was spread over and the output side it came from.
// A month closed again is a new version that names the closing it replaces.
struct Fechamento {
    int id = 0;
    QString cnpj;
    int ano = 0;
    int mes = 0;
    TipoEstorno tipo = TipoEstorno::ConsumoProprio;
    decimal::Decimal valor;
    QString codigo;
    QString sha256;
    int idAjuste = 0;
    int versaoAjuste = 0;
    QString usuario;
    QDateTime dataHora;
    QList<DocumentoFechado> documentos;
    QList<FiguraFechada> saidas;
    int versao = 0;    // 1 for the month's first closing
    int substitui = 0; // the closing this one replaces; 0 for the first
};

// The SHA-256 a closing records for an export: its lines', or "(nada a lançar)".
QString hashFechado(const Exportacao& exportacao);

// The closing of an export that files lines or has nothing to file (a zero month is a result
// too). `usuario` and `dataHora` are what the record shows until it is stored; the database
// stamps its own.
Fechamento fechamentoDe(const Exportacao& exportacao, const QString& usuario, const QDateTime& dataHora);

// The output side of an export's statement rows.
QList<FiguraFechada> saidasDe(const Exportacao& exportacao);

// The documents as one text (a line per document) and back; the same for the output side.
QString documentosEmTexto(const QList<DocumentoFechado>& documentos);
QList<DocumentoFechado> documentosDoTexto(const QString& texto);
QString saidasEmTexto(const QList<FiguraFechada>& saidas);
QList<FiguraFechada> saidasDoTexto(const QString& texto);

// What moved between a closing and a later run: the amount, the lines, the setting, each
// document added, gone or changed, and each output figure that changed (billing, benefited
// outputs, outputs without return). Empty when nothing moved.
struct Movimentacao {
    QString item;
    QString fechado;
    QString agora;
    QString diferenca;
};
QList<Movimentacao> oQueMudou(const Fechamento& fechado, const Exportacao& agora);

QString rotuloDocumento(const ParcelaRateio& p);

} // namespace filing
