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
    Centavos base = 0;
    Centavos valor = 0;
};

// What a closed month exported: amount, the lines' SHA-256, the setting and its version, who
// closed it and when, and the documents the amount was spread over.
struct Fechamento {
    int id = 0;
    QString cnpj;
    int ano = 0;
    int mes = 0;
    TipoEstorno tipo = TipoEstorno::ConsumoProprio;
    Centavos valor = 0;
    QString codigo;
    QString sha256;
    int idAjuste = 0;
    int versaoAjuste = 0;
    QString usuario;
    QDateTime dataHora;
    QList<DocumentoFechado> documentos;
};

// The closing of an export that files lines.
Fechamento fechamentoDe(const Exportacao& exportacao, const QString& usuario, const QDateTime& dataHora);

// The documents as one text (a line per document) and back.
QString documentosEmTexto(const QList<DocumentoFechado>& documentos);
QList<DocumentoFechado> documentosDoTexto(const QString& texto);

// What moved between a closing and a later run: the amount, the lines, the setting, and each
// document added, gone or changed. Empty when nothing moved.
struct Movimentacao {
    QString item;
    QString fechado;
    QString agora;
    QString diferenca;
};
QList<Movimentacao> oQueMudou(const Fechamento& fechado, const Exportacao& agora);

QString rotuloDocumento(const ParcelaRateio& p);

} // namespace filing
