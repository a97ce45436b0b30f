#pragma once
#include "Apuracao.h"
#include "Fechamento.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Where the filing meets the database: the report statements' rows (through the statements
// themselves, never a second computation), the companies of the scope, the documents' participant
// and access key from the document views, the filing settings, and the record of closed months.
namespace filing {

// The rows and settings of the chosen company's establishment for one month. Throws db::DbError
// on a database failure and std::runtime_error on a setting that cannot be read.
Apuracao carregarApuracao(int codigoEmpresa, int ano, int mes, TipoEstorno tipo,
                          const QString& base = QStringLiteral("Data_Base"));

// The month's latest closing of the establishment and type, if any.
std::optional<Fechamento> ultimoFechamento(const QString& cnpj, int ano, int mes, TipoEstorno tipo,
                                           const QString& base = QStringLiteral("Data_Base"));
// Stores a closing; returns its number.
int gravarFechamento(const Fechamento& fechamento, const QString& base = QStringLiteral("Data_Base"));

// The session's user and the server's clock, for the record.
QString usuarioDaSessao(const QString& base = QStringLiteral("Data_Base"));
QDateTime relogioDoServidor(const QString& base = QStringLiteral("Data_Base"));

} // namespace filing
