#include "ConfiguracaoEfd.h"

#include <QStringList>

namespace filing {

EscolhaAjuste escolherAjuste(const QList<AjusteEstorno>& ajustes, const QString& uf, TipoEstorno tipo, int ano, int mes)
{
    const QDate primeiro(ano, mes, 1);
    const QDate ultimo(ano, mes, primeiro.daysInMonth());
    QList<AjusteEstorno> validos;
    for (const AjusteEstorno& a : ajustes)
        if (a.uf == uf && a.tipo == tipo && (!a.inicio.isValid() || a.inicio <= primeiro)
            && (!a.fim.isValid() || a.fim >= ultimo))
            validos << a;
    const QString periodo = QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano);
    if (validos.isEmpty())
        return {
            std::nullopt,
            QStringLiteral("Não há configuração da EFD de %1 para %2 válida em todo o mês %3.").arg(nomeTipo(tipo), uf, periodo)};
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

std::optional<ModeloDocumento> modeloDaEspecie(const QList<ModeloDocumento>& modelos, const QString& especie)
{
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
