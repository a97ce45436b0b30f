/*
 * Finds one month's ICMS assessment in a parsed EFD file and works out the balances that follow
 * from its credit reversals. localizarApuracao first checks the identity in the opening record,
 * then returns positions in arquivo.registros, which somaEstornosE111 and somaE116 use to read the
 * amounts. Those positions hold only while no record is inserted or removed before them, so the
 * assessment must be located again after such a change. calcularE110 takes the sums from the E110
 * and leaves the arithmetic to saldosE110. Text that cannot be read as an amount, or a file of
 * another month, ends in ErroEfd.
 */
#include "ApuracaoIcms.h"

#include "CodigoAjuste.h"
#include "TextoEfd.h"

#include <algorithm>

namespace filing {

using decimal::Decimal;

namespace {

// A field past the end of the record reaches the parser as empty text, because RegistroEfd::campo
// gives an empty string there. The message names the line in the file read, which is 0 for a
// record added in memory.
Decimal valorCampo(const RegistroEfd& r, int campo)
{
    const std::optional<Decimal> v = lerValorEfd(r.campo(campo));
    if (!v)
        throw ErroEfd(QStringLiteral("Campo %1 do %2 (linha %3) não é um valor: \"%4\".")
                          .arg(campo, 2, 10, QLatin1Char('0'))
                          .arg(r.tipo())
                          .arg(r.linha)
                          .arg(r.campo(campo)));
    return *v;
}

} // namespace

QStringList problemasIdentidade(const ArquivoEfd& arquivo, const QString& cnpj, const QString& uf, int ano, int mes)
{
    QStringList p;
    // The list must hold at least one record, and the first is read as the 0000 without a look at
    // its type.
    const RegistroEfd& r = arquivo.registros.first();
    const QDate inicio(ano, mes, 1);
    const QDate fim = inicio.addMonths(1).addDays(-1);
    // Only the file's side is reduced to digits, so `cnpj` must arrive as digits alone.
    if (soDigitos(r.campo(7)) != cnpj)
        p << QStringLiteral("O arquivo é do CNPJ %1, não do estabelecimento %2.").arg(r.campo(7), cnpj);
    if (r.campo(9) != uf)
        p << QStringLiteral("O arquivo é da UF %1, não de %2.").arg(r.campo(9), uf);
    if (lerDataEfd(r.campo(4)) != inicio || lerDataEfd(r.campo(5)) != fim)
        p << QStringLiteral("O arquivo é do período %1 a %2, não de %3/%4.")
                 .arg(r.campo(4), r.campo(5))
                 .arg(mes, 2, 10, QLatin1Char('0'))
                 .arg(ano);
    return p;
}

ApuracaoIcms localizarApuracao(const ArquivoEfd& arquivo, const QString& cnpj, const QString& uf, int ano, int mes)
{
    const QStringList identidade = problemasIdentidade(arquivo, cnpj, uf, ano, mes);
    if (!identidade.isEmpty())
        throw ErroEfd(identidade.join(QLatin1Char(' ')));
    const QDate inicio(ano, mes, 1);
    const QDate fim = inicio.addMonths(1).addDays(-1);
    ApuracaoIcms a;
    for (int i = 0; i < arquivo.registros.size(); ++i) {
        const RegistroEfd& r = arquivo.registros.at(i);
        // Both dates must match the whole calendar month, so an E100 covering part of it is passed
        // over. For February 2024 they are the 1st and the 29th.
        if (r.tipo() == QLatin1String("E100") && lerDataEfd(r.campo(2)) == inicio && lerDataEfd(r.campo(3)) == fim) {
            a.e100 = i;
            break;
        }
    }
    if (a.e100 < 0)
        throw ErroEfd(QStringLiteral("O arquivo não tem o E100 de %1/%2.").arg(mes, 2, 10, QLatin1Char('0')).arg(ano));
    // The bound is tested first, so an E100 that is the last record throws here instead of being
    // read past.
    if (a.e100 + 1 >= arquivo.registros.size() || arquivo.registros.at(a.e100 + 1).tipo() != QLatin1String("E110"))
        throw ErroEfd(QStringLiteral("O E100 da linha %1 não é seguido do seu E110.").arg(arquivo.registros.at(a.e100).linha));
    a.e110 = a.e100 + 1;
    // The 15 includes the record type itself. With the size settled, fields 02 to 15 can be read
    // and set by number.
    if (arquivo.registros.at(a.e110).campos.size() != 15)
        throw ErroEfd(QStringLiteral("O E110 da linha %1 tem %2 campos; o registro tem 15.")
                          .arg(arquivo.registros.at(a.e110).linha)
                          .arg(arquivo.registros.at(a.e110).campos.size()));
    int i = a.e110 + 1;
    // E112 and E113 are not collected but keep the run going, so fimAjustes lands after the last
    // child of the last E111. With no adjustments it is the position right after the E110.
    for (; i < arquivo.registros.size(); ++i) {
        const QString t = arquivo.registros.at(i).tipo();
        if (t == QLatin1String("E111"))
            a.e111 << i;
        else if (t != QLatin1String("E112") && t != QLatin1String("E113"))
            break;
    }
    a.fimAjustes = i;
    // The E110's other children (E115, E116) follow until the next E100, E200 or the block's end.
    for (; i < arquivo.registros.size(); ++i) {
        const QString t = arquivo.registros.at(i).tipo();
        if (t == QLatin1String("E116"))
            a.e116 << i;
        else if (t == QLatin1String("E100") || t == QLatin1String("E200") || t == QLatin1String("E300")
                 || t == QLatin1String("E500") || t == QLatin1String("E990"))
            break;
    }
    return a;
}

Decimal campoE110(const RegistroEfd& e110, int campo) { return valorCampo(e110, campo); }

Decimal somaEstornosE111(const ArquivoEfd& arquivo, const ApuracaoIcms& a)
{
    Decimal soma;
    for (int i : a.e111) {
        const RegistroEfd& r = arquivo.registros.at(i);
        if (estornoDeCredito(r.campo(2)))
            soma += valorCampo(r, 4);
    }
    return soma;
}

// The record's own field 05 is not read: the caller's total takes its place, so the balances can
// be worked out for a total not yet written to the file.
SaldosE110 calcularE110(const RegistroEfd& e110, Decimal estornosCredito)
{
    auto f = [&](int n) { return valorCampo(e110, n); };
    return saldosE110(f(2) + f(3) + f(4), estornosCredito, f(6) + f(7) + f(8) + f(9) + f(10), f(12));
}

SaldosE110 saldosE110(Decimal debitos, Decimal estornosCredito, Decimal creditos, Decimal deducoes)
{
    SaldosE110 s;
    s.estornosCredito = estornosCredito;
    // With debits 1000, reversals 50, credits 900 and deductions 200, saldo is 150: field 11 is
    // 150, field 13 is 0 and field 14 is 50. With credits of 1200 saldo is -150: fields 11 and 13
    // are 0 and field 14 is 350.
    const Decimal saldo = debitos + estornosCredito - creditos;
    s.saldoApurado = std::max(saldo, Decimal());
    s.recolher = std::max(s.saldoApurado - deducoes, Decimal());
    // The deductions count in the credit carried forward: what they exceed the balance by is
    // credit too, as much as a negative balance is.
    s.credorTransportar = saldo - deducoes < 0 ? deducoes - saldo : Decimal();
    return s;
}

Decimal somaE116(const ArquivoEfd& arquivo, const ApuracaoIcms& a)
{
    Decimal soma;
    for (int i : a.e116)
        soma += valorCampo(arquivo.registros.at(i), 3);
    return soma;
}

} // namespace filing
