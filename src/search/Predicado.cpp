#include "Predicado.h"

#include "SqlText.h"

#include <QStringList>
#include <stdexcept>

namespace {

// LIKE spelled with its escape character on every server: the embedded engine has none by default
// and the server a backslash, so a backslash typed by the user would mean another thing there.
// With '!' as the escape on both, a backslash is a plain character everywhere, '%' and '_' stay
// the wildcards they are on the ERP's server, and a '!' typed by the user is doubled.
QString like(const QString& before, const QString& x, const QString& after)
{
    QString typed = x;
    typed.replace(QLatin1Char('!'), QStringLiteral("!!"));
    return QStringLiteral("LIKE ") + search::stringLiteral(before + typed + after) + QStringLiteral(" ESCAPE '!' ");
}

} // namespace

QString Predicado(const QString& operador, const QString& valor)
{
    using search::stringLiteral;
    const QString x = search::trimBlanks(valor);
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return like(percent, x, percent);
    if (operador == QLatin1String("Iniciado"))
        return like(QString(), x, percent);
    if (operador == QLatin1String("Finalizado"))
        return like(percent, x, QString());
    static const QStringList comparisons{QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                         QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    if (!comparisons.contains(operador))
        throw std::invalid_argument(("Operador de pesquisa inválido: " + operador).toStdString());
    return operador + QLatin1Char(' ') + stringLiteral(x) + QLatin1Char(' ');
}
