#pragma once
#include "Apuracao.h"
#include "Valor.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace filing {

// Lines to file, nothing to file (a zero month, a state that takes no reversal in the file), or a
// refusal with its reason (a negative month, a bad code, a document that cannot be listed, ...).
enum class Situacao { Lancar, NadaALancar, Recusada };

// The establishment: the CGC's company codes, which must agree on state and state registration.
struct Estabelecimento {
    QString cnpj; // digits
    QString uf;
    QString inscricaoEstadual;
    QString razaoSocial; // of the chosen company
    QList<Empresa> empresas;
};

// One E113 line of the allocation (or the line it would be, when its share is 0).
struct ParcelaRateio {
    int empresa = 0;
    qint64 idNota = 0;
    QString especie, modelo, serie, numero;
    QDate emissao;
    QString cnpj;         // the participant's, as stored
    QString participante; // its code in the file
    QString chave;        // for electronic models
    QString item;         // per item only
    QString descricao;
    decimal::Decimal base;  // the counted ICMS the share is proportional to
    decimal::Decimal valor; // the share; 0 leaves the line out
};

// The "NF-e de ajuste" that states taking the reversal in C197 have the establishment issue.
struct NfeAjuste {
    decimal::Decimal valor;
    QString cfop;
    QDate data;
    QString informacoes;
};

struct Exportacao {
    Situacao situacao = Situacao::Recusada;
    QString motivo; // why nothing is filed
    TipoEstorno tipo = TipoEstorno::ConsumoProprio;
    int ano = 0;
    int mes = 0;
    Estabelecimento estabelecimento;
    // The month's figure: own consumption, the statement's ICMS_ESTORNAR as it came and rounded;
    // credit reversal, the sum of the companies' ESTORNO.
    QString valorExato;
    decimal::Decimal valor;
    decimal::Decimal credito; // the month's credit over the scope
    std::optional<AjusteEstorno> ajuste;
    QString descricaoCodigo; // the state's table
    QString descricao;       // the line's description
    QStringList linhas;      // the EFD lines, without line ends
    QString campoE110;       // "05" (E111) or "03" (C197)
    std::optional<NfeAjuste> nfe;
    QList<ParcelaRateio> rateio;
    QStringList avisos;
    // The statements' rows behind the figure, for the calculation record.
    std::optional<LinhaConsumo> consumo;
    QList<LinhaCredito> linhasCredito;
    QList<Movimento> devolucoes;
    QList<SaidasCfop> saidasPorCfop;
    QList<MesMedia> janelaMedias;

    QByteArray bytes() const;      // ISO-8859-1, CR LF
    QString sha256() const;        // of bytes(), in hexadecimal
    QString periodo() const;       // "03/2025"
    QString nomeCampoE110() const; // "05 (VL_ESTORNOS_CRED)"
};

// The month's lines of one establishment from the statements' rows and the settings. A pure
// function: the same rows and settings give the same bytes.
Exportacao exportar(const Apuracao& apuracao);

} // namespace filing
