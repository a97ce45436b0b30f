#pragma once
#include "Apuracao.h"
#include "Fechamento.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Where the filing meets the database: the report statements' rows (through the statements
// themselves, never a second computation), the companies of the scope, the documents' participant
// and access key from the document views, the filing settings, and the record of closed months.
namespace db {
class Query;
}

namespace filing {

// The establishment-month a closing or a check belongs to, as the binds :CGC, :ANO, :MES, :TIPO.
void vincularMes(db::Query& q, const QString& cnpj, int ano, int mes, TipoEstorno tipo);
// Runs a statement that records one numbered row (a closing, a check) and returns its number:
// on the server the routine returns it, on SQLite it is the row's own key.
int gravarNumerado(db::Query& q);

// The rows and settings of the chosen company's establishment for one month. Throws db::DbError
// on a database failure and std::runtime_error on a setting that cannot be read.
Apuracao carregarApuracao(int codigoEmpresa, int ano, int mes, TipoEstorno tipo,
                          const QString& base = QStringLiteral("Data_Base"));

// The month's credit reversal on both bases of the factor, for the calculation record: each
// company code on its own outputs and credit (one row per company), and the establishment (one
// row: the companies' sums and averages added up, one factor over the credit added up). The
// state's setting chooses the one the filing follows.
struct ComparacaoBasesFator {
    QList<LinhaCredito> porEmpresa;
    QList<LinhaCredito> porEstabelecimento;
    bool porEstabelecimentoConfigurado = false;
};
ComparacaoBasesFator compararBasesFator(int codigoEmpresa, int ano, int mes, const QString& base = QStringLiteral("Data_Base"));

// The month's latest closing of the establishment and type, if any.
std::optional<Fechamento> ultimoFechamento(const QString& cnpj, int ano, int mes, TipoEstorno tipo,
                                           const QString& base = QStringLiteral("Data_Base"));
// Stores a closing; returns its number.
int gravarFechamento(const Fechamento& fechamento, const QString& base = QStringLiteral("Data_Base"));

// The session's user and the server's clock, for the record.
QString usuarioDaSessao(const QString& base = QStringLiteral("Data_Base"));
QDateTime relogioDoServidor(const QString& base = QStringLiteral("Data_Base"));

} // namespace filing
