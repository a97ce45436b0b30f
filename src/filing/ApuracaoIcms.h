#pragma once
#include "ArquivoEfd.h"
#include "Valor.h"

#include <QList>
#include <QString>

namespace filing {

// The month's assessment in a file: 0000's identity, the E100 of the month and its E110, the
// E111 groups under it and its E116 lines.
struct ApuracaoIcms {
    int e100 = -1;
    int e110 = -1;
    int fimAjustes = -1; // the index after the last E111/E112/E113 of the E110
    QList<int> e111;     // indices of the E111 lines
    QList<int> e116;
};

// Finds the month's assessment; throws ErroEfd when the file is not the establishment's month
// (another CNPJ, another state, another period) or has no E100/E110 for it.
ApuracaoIcms localizarApuracao(const ArquivoEfd& arquivo, const QString& cnpj, const QString& uf, int ano, int mes);

// Identity problems of 0000 against the establishment and the month (empty when it matches).
QStringList problemasIdentidade(const ArquivoEfd& arquivo, const QString& cnpj, const QString& uf, int ano, int mes);

// E110 field n of the file in cents (throws ErroEfd when it is not a number).
decimal::Decimal campoE110(const RegistroEfd& e110, int campo);

// E110's fields 05, 11, 13 and 14.
struct SaldosE110 {
    decimal::Decimal estornosCredito;   // 05
    decimal::Decimal saldoApurado;      // 11
    decimal::Decimal recolher;          // 13
    decimal::Decimal credorTransportar; // 14
};
// The sum of the month's E111 amounts whose code reverses credit: what field 05 must hold.
decimal::Decimal somaEstornosE111(const ArquivoEfd& arquivo, const ApuracaoIcms& apuracao);
// Fields 11, 13 and 14 that follow from field 05 = `estornosCredito` and the E110's other fields.
// With S = (02+03+04+05) − (06+07+08+09+10): 11 = S when S ≥ 0, else 0; 13 = 11 − 12 when that is
// ≥ 0, else 0; 14 = |S − 12| when S − 12 < 0, else 0.
SaldosE110 calcularE110(const RegistroEfd& e110, decimal::Decimal estornosCredito);
// The same from the sums: debits 02+03+04, field 05, credits 06+07+08+09+10, deductions 12.
SaldosE110 saldosE110(decimal::Decimal debitos, decimal::Decimal estornosCredito, decimal::Decimal creditos,
                      decimal::Decimal deducoes);

// Sum of E116.VL_OR of the month.
decimal::Decimal somaE116(const ArquivoEfd& arquivo, const ApuracaoIcms& apuracao);

} // namespace filing
