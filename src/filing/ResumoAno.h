#pragma once
#include "Fechamento.h"
#include "RelatorioSecoes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The year at a glance: per month and reversal type of an establishment, the amount now, the
// amount closed and when, what moved since, and the last check of a merged file.
namespace filing {

// A check of a month's EFD file against the export, as recorded: the file by its SHA-256, how
// many checks and how many differences, who and when.
struct Conferencia {
    int id = 0;
    QString cnpj;
    int ano = 0;
    int mes = 0;
    TipoEstorno tipo = TipoEstorno::ConsumoProprio;
    QString arquivo; // the file's name as given
    QString sha256;  // of the file's bytes
    int verificacoes = 0;
    int diferencas = 0;
    QString usuario;    // read back: the database's user who checked
    QDateTime dataHora; // read back: the database's time of the check
};

struct LinhaResumo {
    int mes = 0;
    TipoEstorno tipo = TipoEstorno::ConsumoProprio;
    Situacao situacao = Situacao::NadaALancar;
    QString motivo;         // why nothing is filed now
    decimal::Decimal valor; // now
    std::optional<Fechamento> fechado;
    QList<Movimentacao> movimento; // since the closing
    std::optional<Conferencia> conferido;
};

struct ResumoAno {
    Estabelecimento estabelecimento;
    int empresa = 0;
    int ano = 0;
    QList<LinhaResumo> linhas; // by type, then month
};

// A row from the month's export now, its latest closing and its latest check.
LinhaResumo linhaResumo(const Exportacao& agora, const std::optional<Fechamento>& fechado,
                        const std::optional<Conferencia>& conferido);

// The short state of a row, as the table shows it: "nada mudou", "mudou: valor +15,00; 1 documento".
QString movimentoCurto(const LinhaResumo& linha);
QString conferenciaCurta(const LinhaResumo& linha);

// The one page filed with the year's working papers, and its text form for a terminal.
DocumentoSecoes documentoResumo(const ResumoAno& resumo, const QString& usuario, const QDateTime& quando);
QStringList textoResumo(const ResumoAno& resumo);

// Database side: the year of the company's establishment, both types, every month (the
// statements run once per month and type); the record and the reading of checks.
ResumoAno carregarResumo(int codigoEmpresa, int ano, const QString& base = QStringLiteral("Data_Base"));
int gravarConferencia(const Conferencia& conferencia, const QString& base = QStringLiteral("Data_Base"));
std::optional<Conferencia> ultimaConferencia(const QString& cnpj, int ano, int mes, TipoEstorno tipo,
                                             const QString& base = QStringLiteral("Data_Base"));

} // namespace filing
