/*
 * Builds the text of an adjustment line from a template and the month's figures. The setting's own
 * template, or a default one for the reversal type, is filled in with every figure but the
 * arithmetic. The arithmetic goes in last and is retried in ever shorter wording until the cleaned
 * text fits the field. Negative credits are put in words of their own all the way through, since
 * they stand for returns and not for a credit.
 */
#include "DescricaoAjuste.h"

#include "TextoEfd.h"
#include "decimal/Decimal.h"

namespace filing {

using decimal::Decimal;

namespace {

constexpr int kTamanhoDescricao = 255;
// Has to match the stored templates' wording, as it is searched for as a whole; only letter case
// may differ.
const QString kFraseAntiga = QStringLiteral("fator {FATOR} sobre crédito de R$ {CREDITO}");

// A factor as the description shows it: four decimals at most, with its percent sign.
QString fatorTexto(const QString& fator)
{
    // A blank factor is put in words, and one that cannot be parsed is shown as it came, with no
    // percent sign. Only a parsed number is rounded and formatted.
    if (fator.trimmed().isEmpty())
        return QStringLiteral("indefinido");
    const std::optional<Decimal> d = Decimal::parse(fator.trimmed().toStdString());
    if (!d)
        return fator;
    return decimalBr(QString::fromStdString(d->rounded(4).toString()), 2) + QLatin1Char('%');
}

// One factor over one credit and what it gives. A negative credit is returns above the booked
// credit: its product is deducted from the others, and it is said so, never as a credit below zero.
QString parcela(const QString& fator, Decimal credito, Decimal resultado, int detalhe)
{
    const QString f = fatorTexto(fator);
    if (credito < 0) {
        const QString devolucoes = valorBr(-credito);
        // The words "a deduzir" already carry the sign, so the amount is shown without it: a
        // factor of 10% over a credit of -200.00 giving -20.00 reads as 200.00 in returns and
        // 20.00 to deduct.
        const QString deduzir = valorBr(resultado < 0 ? -resultado : resultado);
        if (detalhe == 0)
            return QStringLiteral("fator %1 × devoluções acima do crédito de R$ %2 = R$ %3 a deduzir")
                .arg(f, devolucoes, deduzir);
        if (detalhe == 1)
            return QStringLiteral("%1 × R$ %2 (devoluções acima do crédito) = R$ %3 a deduzir").arg(f, devolucoes, deduzir);
        return QStringLiteral("%1 × R$ %2 a deduzir (devoluções acima do crédito)").arg(f, devolucoes);
    }
    // Level 0 names factor and credit, level 1 keeps the bare sum with its result, and level 2
    // drops the result too. Level 3 never gets here: calculoDoMes answers it.
    if (detalhe == 0)
        return QStringLiteral("fator %1 × crédito de R$ %2 = R$ %3").arg(f, valorBr(credito), valorBr(resultado));
    if (detalhe == 1)
        return QStringLiteral("%1 × R$ %2 = R$ %3").arg(f, valorBr(credito), valorBr(resultado));
    return QStringLiteral("%1 × R$ %2").arg(f, valorBr(credito));
}

QString template_(const Apuracao& a, const AjusteEstorno& ajuste)
{
    QString t = ajuste.descricao;
    if (t.trimmed().isEmpty())
        return a.tipo == TipoEstorno::ConsumoProprio
                   ? QStringLiteral("Estorno de crédito de ICMS por consumo próprio de {MES}/{ANO}: {CALCULO}")
                   : QStringLiteral("Estorno de crédito de ICMS proporcional às saídas beneficiadas de {MES}/{ANO}: {CALCULO}");
    // Must happen before {FATOR} and {CREDITO} are filled in, or the phrase would no longer be
    // found. It also lets old templates get the shorter wordings and the treatment of negative
    // credits.
    t.replace(kFraseAntiga, QStringLiteral("{CALCULO}"), Qt::CaseInsensitive);
    return t;
}

// {FATOR} of a template that names it alone: the one factor, or each company's with its code.
QString fatores(const Apuracao& a)
{
    if (a.tipo == TipoEstorno::ConsumoProprio)
        return a.consumo ? fatorTexto(a.consumo->fator) : QString();
    // A single company needs no label. With several, each factor carries its company code and they
    // are joined by a slash.
    if (a.credito.size() == 1)
        return fatorTexto(a.credito.first().fator);
    QStringList out;
    for (const LinhaCredito& l : a.credito)
        out << QStringLiteral("%1 (empresa %2)").arg(fatorTexto(l.fator)).arg(l.empresa);
    return out.join(QStringLiteral(" / "));
}

} // namespace

QString calculoDoMes(const Apuracao& a, const Exportacao& e, int detalhe)
{
    if (a.tipo == TipoEstorno::ConsumoProprio) {
        // Own consumption with no figures has no arithmetic to tell, so the placeholder is
        // replaced by nothing.
        if (!a.consumo)
            return QString();
        const Decimal credito = centavosDeTexto(a.consumo->credito).value_or(Decimal());
        return detalhe >= 3 ? QStringLiteral("fator e crédito na memória de cálculo: R$ %1").arg(valorBr(e.valor))
                            : parcela(a.consumo->fator, credito, e.valor, detalhe);
    }
    // A single company is told without code or total, from its own line's credit and reversal.
    // Amounts that cannot be read count as zero.
    if (a.credito.size() == 1) {
        const LinhaCredito& l = a.credito.first();
        return detalhe >= 3 ? QStringLiteral("fator e crédito na memória de cálculo: R$ %1").arg(valorBr(e.valor))
                            : parcela(l.fator, centavosDeTexto(l.credito).value_or(Decimal()),
                                      centavosDeTexto(l.estorno).value_or(Decimal()), detalhe);
    }
    // With several companies the shortest form lists only their codes and the total, as one
    // product for each is what makes the text long.
    if (detalhe >= 3) {
        QStringList codigos;
        for (const LinhaCredito& l : a.credito)
            codigos << QString::number(l.empresa);
        return QStringLiteral("fator e crédito de cada empresa (%1) na memória de cálculo: total R$ %2")
            .arg(codigos.join(QStringLiteral(", ")), valorBr(e.valor));
    }
    QStringList partes;
    for (const LinhaCredito& l : a.credito)
        partes << QStringLiteral("empresa %1: %2")
                      .arg(l.empresa)
                      .arg(parcela(l.fator, centavosDeTexto(l.credito).value_or(Decimal()),
                                   centavosDeTexto(l.estorno).value_or(Decimal()), detalhe));
    // The total is the export's amount and not a sum made here.
    return partes.join(QStringLiteral("; ")) + QStringLiteral("; total R$ %1").arg(valorBr(e.valor));
}

QString descricaoAjuste(const Apuracao& a, const Exportacao& e, const AjusteEstorno& ajuste)
{
    QString t = template_(a, ajuste);
    // A credit below zero is returns above the credit: no template phrase can call it a credit.
    if (e.credito < 0 && t.contains(QStringLiteral("{CREDITO}"))) {
        AjusteEstorno padrao = ajuste;
        padrao.descricao.clear();
        t = template_(a, padrao);
    }
    t.replace(QStringLiteral("{MES}"), QStringLiteral("%1").arg(a.mes, 2, 10, QLatin1Char('0')));
    t.replace(QStringLiteral("{ANO}"), QString::number(a.ano));
    t.replace(QStringLiteral("{FATOR}"), fatores(a));
    t.replace(QStringLiteral("{CREDITO}"), valorBr(e.credito));
    t.replace(QStringLiteral("{VALOR}"), valorBr(e.valor));
    t.replace(QStringLiteral("{BASE_LEGAL}"), ajuste.baseLegal);
    QString texto;
    // {CALCULO} is still in the template at this point. Each pass fills a fresh copy of it, so the
    // next one can try a shorter wording. A template without it gives the same text in all four
    // passes.
    for (int detalhe = 0; detalhe <= 3; ++detalhe) {
        texto = QString(t).replace(QStringLiteral("{CALCULO}"), calculoDoMes(a, e, detalhe));
        // The limit here is far above any field, so the length is measured on the cleaned text
        // before any cut.
        const QString limpo = limparTexto(texto, 100000);
        if (limpo.size() <= kTamanhoDescricao)
            return limpo;
    }
    // Even the shortest wording was too long, which happens when the template's own text fills the
    // field; that last text is then held to the field's limit.
    return limparTexto(texto, kTamanhoDescricao);
}

} // namespace filing
