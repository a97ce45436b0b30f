#include "Predicado.h"

#include "SqlText.h"

#include <QStringList>
#include <stdexcept>

QString Predicado(const QString& operador, const QString& valor)
{
    using search::stringLiteral;
    const QString x = search::trimBlanks(valor);
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + stringLiteral(percent + x + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + stringLiteral(x + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + stringLiteral(percent + x) + QLatin1Char(' ');
    static const QStringList comparisons{QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral("<="),
                                         QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>")};
    if (!comparisons.contains(operador))
        throw std::invalid_argument(("Operador de pesquisa inválido: " + operador).toStdString());
    return operador + QLatin1Char(' ') + stringLiteral(x) + QLatin1Char(' ');
}
