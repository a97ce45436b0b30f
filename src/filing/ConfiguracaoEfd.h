#pragma once
#include "CodigoAjuste.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace filing {

// The two reversals of the report: own consumption, and credit proportional to benefited outputs.
enum class TipoEstorno { ConsumoProprio, Credito };
// What the E111 lists below it: no E113, one per document (the default) or one per item.
enum class DetalheE113 { Nenhum, PorDocumento, PorItem };

// One setting of a state and reversal type for a validity period (an empty end: still valid).
struct AjusteEstorno {
    int id = 0;
    int versao = 1;
    QString uf;
    TipoEstorno tipo = TipoEstorno::ConsumoProprio;
    QDate inicio;
    QDate fim;
    ModoAjuste modo = ModoAjuste::E111;
    QString codigo;
    // Template of the E111/C197 description: {MES} (two digits), {ANO}, {CALCULO}, {FATOR},
    // {CREDITO}, {VALOR} and {BASE_LEGAL} are replaced by the month's figures (see DescricaoAjuste.h).
    QString descricao;
    QString baseLegal;
    DetalheE113 detalhe = DetalheE113::PorDocumento;
};

// A document kind of the ERP (ESPECIE) and its model code in the file.
struct ModeloDocumento {
    QString especie;
    QString codigo;
    bool eletronico = false;
};

struct ConfiguracaoEfd {
    QList<AjusteEstorno> ajustes; // of the establishment's state and the reversal type
    QList<CodigoTabela> codigos;  // the state's adjustment table
    QList<ModeloDocumento> modelos;
    // The participant's code in the file's 0150: {CNPJ} stands for its CNPJ or CPF digits.
    QString codigoParticipante = QStringLiteral("{CNPJ}");
};

// The participant's register in the ERP, for a 0150 the month's file lacks.
struct ParticipanteErp {
    QString documento; // CNPJ or CPF digits
    QString nome, inscricaoEstadual, codigoMunicipio, endereco, numero, complemento, bairro;
};

// The material behind an E113's item, for a 0200 the month's file lacks: `codigo` is the item
// code as the E113 writes it (the document's product, or the material when it has none).
struct ItemErp {
    QString codigo;
    QString descricao, unidade, tipoMaterial, ncm;
};

// How a state's own ICMS of the month is paid, for an E116 the file lacks: the obligation code
// (table 5.4, "000" for the month's own ICMS), the state's revenue code, and the due date as a day
// of the month so many months after the period.
struct RecolhimentoUf {
    QString uf;
    QString codigoObrigacao = QStringLiteral("000");
    QString codigoReceita;
    int diaVencimento = 0;
    int mesesDepois = 1;

    QDate vencimento(int ano, int mes) const; // invalid when the day does not fit the month
};

// Why a template setting cannot be used (empty when it can): a participant code with no {CNPJ}
// gives every participant the same code; a placeholder the template does not know would be
// written as it stands. `nome` names the setting in the message.
QString problemaModeloParticipante(const QString& modelo);
QString problemaModeloDescricao(const QString& modelo, const QString& nome);
// The participant's code from the template and its CNPJ or CPF digits.
QString codigoDoParticipante(const QString& modelo, const QString& documento);

// The setting valid for the whole month, or why there is none (none, or more than one).
struct EscolhaAjuste {
    std::optional<AjusteEstorno> ajuste;
    QString problema;
};
EscolhaAjuste escolherAjuste(const QList<AjusteEstorno>& ajustes, const QString& uf, TipoEstorno tipo, int ano, int mes);

std::optional<ModeloDocumento> modeloDaEspecie(const QList<ModeloDocumento>& modelos, const QString& especie);

// Codes and names as the settings store and the record prints them.
QString codigoTipo(TipoEstorno tipo); // "C" or "B"
QString nomeTipo(TipoEstorno tipo);   // "Estornos Consumo Próprio", ...
QString codigoModo(ModoAjuste modo);  // "E111", "C197", "NADA"
std::optional<ModoAjuste> lerModo(const QString& codigo);
QString codigoDetalhe(DetalheE113 detalhe); // "N", "D", "I"
std::optional<DetalheE113> lerDetalhe(const QString& codigo);
QString nomeDetalhe(DetalheE113 detalhe);

} // namespace filing
