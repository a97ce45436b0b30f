/*
 * Chooses the adjustment setting for a month, checks and fills the participant template, works out
 * due dates and turns the stored codes into enum values and back. Nothing here keeps state or
 * throws: a failed choice comes back as an empty optional, an invalid date or a message in
 * Portuguese ready to show. Callers must test for these before using a result.
 */
#include "ConfiguracaoEfd.h"

#include <QRegularExpression>
#include <QStringList>

namespace filing {

EscolhaAjuste escolherAjuste(const QList<AjusteEstorno>& ajustes, const QString& uf, TipoEstorno tipo, int ano, int mes)
{
    // The setting must cover the month from first to last day, both ends included. One that starts
    // on 15/03 does not serve March but serves April; one from 01/03 to 31/03 serves March alone.
    // An invalid date leaves that end open.
    const QDate primeiro(ano, mes, 1);
    const QDate ultimo(ano, mes, primeiro.daysInMonth());
    QList<AjusteEstorno> validos;
    for (const AjusteEstorno& a : ajustes)
        if (a.uf == uf && a.tipo == tipo && (!a.inicio.isValid() || a.inicio <= primeiro)
            && (!a.fim.isValid() || a.fim >= ultimo))
            validos << a;
    // The month is padded to two digits, so March 2024 reads 03/2024.
    const QString periodo = QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano);
    if (validos.isEmpty())
        return {
            std::nullopt,
            QStringLiteral("Não há configuração da EFD de %1 para %2 válida em todo o mês %3.").arg(nomeTipo(tipo), uf, periodo)};
    // Two valid settings are refused rather than taking the first, so the outcome never hangs on
    // the list's order. The ids tell the user which ones overlap.
    if (validos.size() > 1) {
        QStringList ids;
        for (const AjusteEstorno& a : validos)
            ids << QString::number(a.id);
        return {std::nullopt, QStringLiteral("Há %1 configurações da EFD de %2 para %3 válidas em %4 (%5): deixe uma só.")
                                  .arg(validos.size())
                                  .arg(nomeTipo(tipo), uf, periodo, ids.join(QStringLiteral(", ")))};
    }
    return {validos.first(), QString()};
}

namespace {

QStringList marcadores(const QString& modelo)
{
    // A placeholder is a pair of braces with no brace inside, so "{A{CNPJ}" yields only {CNPJ} and
    // an unclosed brace yields nothing. The braces stay in the captured text, which is how callers
    // compare it.
    static const QRegularExpression marcador(QStringLiteral("\\{[^{}]*\\}"));
    QStringList out;
    for (auto it = marcador.globalMatch(modelo); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

} // namespace

QDate RecolhimentoUf::vencimento(int ano, int mes) const
{
    // Counting from day 1 keeps addMonths from shortening the day, and the year rolls over by
    // itself: December 2024 plus one month is January 2025.
    const QDate base = QDate(ano, mes, 1).addMonths(mesesDepois);
    // A day that does not fit is not moved to the month's end. For January 2024 and one month
    // later, day 20 gives 20/02/2024 and day 31 gives an invalid date, as does the default day 0.
    return diaVencimento >= 1 && diaVencimento <= base.daysInMonth() ? QDate(base.year(), base.month(), diaVencimento) : QDate();
}

QString problemaModeloParticipante(const QString& modelo)
{
    // Unknown placeholders are reported before a missing {CNPJ}. The comparison is case-sensitive,
    // so "{cnpj}" is named as unknown rather than as absent.
    for (const QString& m : marcadores(modelo))
        if (m != QLatin1String("{CNPJ}"))
            return QStringLiteral("A configuração CODIGO_PARTICIPANTE (\"%1\") tem o marcador %2, que não existe: só {CNPJ} "
                                  "é conhecido.")
                .arg(modelo, m);
    if (!modelo.contains(QLatin1String("{CNPJ}")))
        return QStringLiteral("A configuração CODIGO_PARTICIPANTE (\"%1\") não tem {CNPJ}: todo participante teria o mesmo "
                              "código no 0150.")
            .arg(modelo);
    return {};
}

QString problemaModeloDescricao(const QString& modelo, const QString& nome)
{
    static const QStringList conhecidos{QStringLiteral("{MES}"),     QStringLiteral("{ANO}"),   QStringLiteral("{FATOR}"),
                                        QStringLiteral("{CREDITO}"), QStringLiteral("{VALOR}"), QStringLiteral("{BASE_LEGAL}")};
    for (const QString& m : marcadores(modelo))
        if (!conhecidos.contains(m))
            return QStringLiteral("%1 tem o marcador %2, que não existe: os conhecidos são %3.")
                .arg(nome, m, conhecidos.join(QStringLiteral(", ")));
    return {};
}

QString codigoDoParticipante(const QString& modelo, const QString& documento)
{
    // Works on a copy and replaces each occurrence: "F{CNPJ}" with document 123 gives F123. A
    // template without the placeholder comes back unchanged, which problemaModeloParticipante is
    // there to catch.
    return QString(modelo).replace(QStringLiteral("{CNPJ}"), documento);
}

std::optional<ModeloDocumento> modeloDaEspecie(const QList<ModeloDocumento>& modelos, const QString& especie)
{
    // Spaces at the ends and letter case are ignored on both sides. If two entries then read the
    // same, the first in the list wins.
    const QString e = especie.trimmed().toUpper();
    for (const ModeloDocumento& m : modelos)
        if (m.especie.trimmed().toUpper() == e)
            return m;
    return std::nullopt;
}

QString codigoTipo(TipoEstorno tipo) { return tipo == TipoEstorno::ConsumoProprio ? QStringLiteral("C") : QStringLiteral("B"); }

QString nomeTipo(TipoEstorno tipo)
{
    return tipo == TipoEstorno::ConsumoProprio ? QStringLiteral("Estornos Consumo Próprio")
                                               : QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas");
}

QString codigoModo(ModoAjuste modo)
{
    switch (modo) {
    case ModoAjuste::E111: return QStringLiteral("E111");
    case ModoAjuste::C197: return QStringLiteral("C197");
    case ModoAjuste::Nenhum: break;
    }
    return QStringLiteral("NADA");
}

// Reverse of codigoModo, tolerant of case and outer spaces. An empty text gives no value, unlike
// in lerDetalhe, so the caller has to handle it.
std::optional<ModoAjuste> lerModo(const QString& codigo)
{
    const QString c = codigo.trimmed().toUpper();
    if (c == QLatin1String("E111"))
        return ModoAjuste::E111;
    if (c == QLatin1String("C197"))
        return ModoAjuste::C197;
    if (c == QLatin1String("NADA"))
        return ModoAjuste::Nenhum;
    return std::nullopt;
}

QString codigoDetalhe(DetalheE113 detalhe)
{
    switch (detalhe) {
    case DetalheE113::Nenhum: return QStringLiteral("N");
    case DetalheE113::PorItem: return QStringLiteral("I");
    case DetalheE113::PorDocumento: break;
    }
    return QStringLiteral("D");
}

std::optional<DetalheE113> lerDetalhe(const QString& codigo)
{
    const QString c = codigo.trimmed().toUpper();
    if (c == QLatin1String("N"))
        return DetalheE113::Nenhum;
    // An empty setting means one E113 per document, the same default AjusteEstorno starts with.
    // Any other unknown text gives no value.
    if (c == QLatin1String("D") || c.isEmpty())
        return DetalheE113::PorDocumento;
    if (c == QLatin1String("I"))
        return DetalheE113::PorItem;
    return std::nullopt;
}

QString nomeDetalhe(DetalheE113 detalhe)
{
    switch (detalhe) {
    case DetalheE113::Nenhum: return QStringLiteral("sem E113");
    case DetalheE113::PorItem: return QStringLiteral("um E113 por item");
    case DetalheE113::PorDocumento: break;
    }
    return QStringLiteral("um E113 por documento");
}

} // namespace filing
