/*
 * Decides whether an adjustment code can carry a month's credit reversal, and recognises the E111
 * codes that reverse credit. problemaCodigo goes from the code's form to its state, its fixed
 * characters and finally its validity in the table, returning the first problem as text. The order
 * matters, because the later steps read characters by position and rely on the length already
 * tested.
 */
#include "CodigoAjuste.h"

namespace filing {

namespace {

bool digitos(const QString& s)
{
    // Empty text passes, so the callers' length test is what guarantees that there are digits.
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString data(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

bool estornoDeCredito(const QString& codigoE111)
{
    // The size is compared first, so a shorter code gives false instead of being read past its
    // end. "XX010001" passes; "XX000001" does not.
    return codigoE111.size() == 8 && codigoE111.at(2) == QLatin1Char('0') && codigoE111.at(3) == QLatin1Char('1');
}

QString problemaCodigo(ModoAjuste modo, const QString& codigo, const QString& uf, int ano, int mes,
                       const QList<CodigoTabela>& tabela)
{
    // When nothing goes into the file, no code is needed and whatever was given is accepted.
    if (modo == ModoAjuste::Nenhum)
        return {};
    const bool e111 = modo == ModoAjuste::E111;
    const int tamanho = e111 ? 8 : 10;
    const QString registro = e111 ? QStringLiteral("E111") : QStringLiteral("C197");
    if (codigo.size() != tamanho)
        return QStringLiteral("O código de ajuste \"%1\" tem %2 caracteres; o %3 pede %4.")
            .arg(codigo)
            .arg(codigo.size())
            .arg(registro)
            .arg(tamanho);
    if (codigo.left(2) != uf)
        return QStringLiteral("O código de ajuste %1 é da UF %2, e o estabelecimento é de %3.").arg(codigo, codigo.left(2), uf);
    if (e111) {
        if (codigo.at(2) != QLatin1Char('0'))
            return QStringLiteral("O terceiro caractere do código %1 deve ser 0 (ICMS próprio).").arg(codigo);
        if (codigo.at(3) != QLatin1Char('1'))
            return QStringLiteral("O quarto caractere do código %1 deve ser 1 (estorno de créditos).").arg(codigo);
    }
    // An E111 code has had its third and fourth characters checked already, which leaves the last
    // four; a C197 code has eight after the state.
    if (!digitos(codigo.mid(e111 ? 4 : 2)))
        return QStringLiteral("O código de ajuste %1 deve terminar em algarismos.").arg(codigo);
    const QDate primeiro(ano, mes, 1);
    const QDate ultimo(ano, mes, primeiro.daysInMonth());
    // The first row with the code decides the answer, and later rows with the same code are not
    // looked at. An invalid date sets no limit on its side. For February 2024 a code must have
    // started by the 1st and must not end before the 29th; one that ends on the 28th is refused.
    for (const CodigoTabela& t : tabela) {
        if (t.codigo != codigo)
            continue;
        if (t.inicio.isValid() && t.inicio > primeiro)
            return QStringLiteral("O código %1 vale a partir de %2, depois do início de %3/%4.")
                .arg(codigo, data(t.inicio))
                .arg(mes, 2, 10, QLatin1Char('0'))
                .arg(ano);
        if (t.fim.isValid() && t.fim < ultimo)
            return QStringLiteral("O código %1 valeu até %2, antes do fim de %3/%4.")
                .arg(codigo, data(t.fim))
                .arg(mes, 2, 10, QLatin1Char('0'))
                .arg(ano);
        return {};
    }
    return QStringLiteral("O código %1 não consta da tabela de ajustes cadastrada para %2.").arg(codigo, uf);
}

} // namespace filing
