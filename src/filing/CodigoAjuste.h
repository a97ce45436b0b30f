#pragma once
#include <QDate>
#include <QList>
#include <QString>

namespace filing {

// How a state takes the reversal: an E111 adjustment of the assessment, a C197 line of an
// "NF-e de ajuste" the establishment issues to itself, or nothing in the file.
enum class ModoAjuste { E111, C197, Nenhum };

// A code of the state's adjustment table with its validity (an empty end: still valid).
struct CodigoTabela {
    QString codigo;
    QString uf;
    QString descricao;
    QDate inicio;
    QDate fim;
};

// Why `codigo` cannot carry the month's reversal for an establishment of `uf`; empty when it can.
// E111 codes have 8 characters: the state, 0 (own ICMS) and 1 (credit reversal), then four digits;
// C197 codes have 10: the state and eight digits. Either must be in the state's table and valid
// for the whole month.
QString problemaCodigo(ModoAjuste modo, const QString& codigo, const QString& uf, int ano, int mes,
                       const QList<CodigoTabela>& tabela);

// The E111 code reverses credit (third character 0, fourth 1): what E110 field 05 adds up.
bool estornoDeCredito(const QString& codigoE111);

} // namespace filing
