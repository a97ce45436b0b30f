/*
 * Builds the SQL call to the averaging routine for the given backend, splicing the arguments in as
 * expression text.
 */
#include "MediaCreditosProporcional.h"

namespace estorno {

QString mediaCreditosProporcional(db::Backend b, const QString& empresa, const QString& ano, const QString& mes,
                                  const QString& valor, const QString& tipo)
{
    switch (b) {
    case db::Backend::Sqlite:
        return QStringLiteral("kavro_fis_media_creditos_proporcional(%1, %2, %3, %4, %5)").arg(empresa, ano, mes, valor, tipo);
    // Postgres resolves a function by its argument types, so the casts fix the signature whatever
    // types the expressions have.
    case db::Backend::Postgres:
        return QStringLiteral("kavro_fis.media_creditos_proporcional(CAST(%1 AS numeric), CAST(%2 AS text), "
                              "CAST(%3 AS text), CAST(%4 AS numeric), CAST(%5 AS text))")
            .arg(empresa, ano, mes, valor, tipo);
    }
    return {};
}

} // namespace estorno
