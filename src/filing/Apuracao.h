#pragma once
#include "ConfiguracaoEfd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// What the filing of one establishment and month is made from: the report statements' rows as
// they came (amounts as the statements' exact decimal texts), the companies of the scope and the
// settings. Nothing here is a figure of its own.
namespace filing {

// A company code of the scope (the codes that share the chosen company's CGC).
struct Empresa {
    int codigo = 0;
    QString razaoSocial;
    QString cgc; // as stored
    QString uf;
    QString inscricaoEstadual;
};

// The own-consumption statement's row of the month (all companies of the scope together).
struct LinhaConsumo {
    QString consumoProprio, faturamento, escriturado, devolucao, credito, fator, icmsEstornar;
};

// A row of the credit reversal statement: one company of the scope in the month.
struct LinhaCredito {
    int empresa = 0;
    QString saidasBeneficiadas, mediaSaidas, saidaSemRetorno, mediaSemRetorno;
    QString escriturado, devolucao, credito, fator, estorno, creditoApropriado;
    QString motivoFator; // why the factor is undefined (then fator and estorno are empty)
};

// An analytic row of a credited input (own consumption: booked inputs; credit reversal: benefit
// booked inputs) or of a return of inputs, with the document's participant and access key.
struct Movimento {
    int empresa = 0;
    qint64 idNota = 0;
    QString documento, especie, serie;
    QDateTime emissao;
    QString codigoMaterial, codigoProduto, descricao;
    QString valorIcms;    // the item's ICMS
    QString contado;      // the ICMS the statement counts for the item (0 for an excluded material)
    QString participante; // CNPJ or CPF as stored
    QString chave;
};

// The month's outputs of one company and CFOP as the listing gives them: own consumption and total
// billing (own consumption), or benefited outputs and outputs without return (credit reversal).
struct SaidasCfop {
    int empresa = 0;
    QString cfop;
    QString primeira; // own consumption, or benefited
    QString segunda;  // total billing, or without return
};

// A month of the twelve behind a company's averages: the month itself from the statement, the
// eleven before it from the stored monthly totals (empty where none is stored: it does not count).
struct MesMedia {
    int empresa = 0;
    int ano = 0;
    int mes = 0;
    QString beneficiadas;
    QString semRetorno;
    bool doMes = false; // the month being filed
};

struct Apuracao {
    TipoEstorno tipo = TipoEstorno::ConsumoProprio;
    int ano = 0;
    int mes = 0;
    int empresaEscolhida = 0;
    QList<Empresa> empresas;
    std::optional<LinhaConsumo> consumo; // own consumption
    QList<LinhaCredito> credito;         // credit reversal
    QList<Movimento> entradas;
    QList<Movimento> devolucoes;
    ConfiguracaoEfd configuracao;
    // What makes the factor, for the calculation record.
    QList<SaidasCfop> saidasPorCfop;
    QList<MesMedia> janelaMedias; // credit reversal
};

} // namespace filing
