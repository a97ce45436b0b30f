#pragma once
#include "db/Backend.h"

#include <QString>

namespace estorno {

// media_creditos_proporcional(empresa, ano, mes, valor, tipo), as each server names the routine:
// the mean of a month's total (kind 'B' or 'R') and the company's stored totals of that kind for
// the eleven months before, behind the credit statements' factor. The arguments are expressions
// of the statement.
QString mediaCreditosProporcional(db::Backend b, const QString& empresa, const QString& ano, const QString& mes,
                                  const QString& valor, const QString& tipo);

} // namespace estorno
