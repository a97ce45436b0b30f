#include "Floor.h"

QString Floor::sql(db::Backend backend)
{
    const bool sqlite = backend == db::Backend::Sqlite;
    const QString month = sqlite ? QStringLiteral("substr(nf.data_emissao, 6, 2)") : QStringLiteral("to_char(nf.data_emissao, 'MM')");
    const QString company = sqlite ? QStringLiteral(":CODIGO_EMPRESA") : QStringLiteral("CAST(:CODIGO_EMPRESA AS numeric)");
    const QString from = sqlite ? QStringLiteral(":INICIO") : QStringLiteral("CAST(:INICIO AS timestamp)");
    const QString to = sqlite ? QStringLiteral(":FIM") : QStringLiteral("CAST(:FIM AS timestamp)");
    return QStringLiteral("SELECT %1 AS MES, SUM(it.valor_contabil) AS VALOR_CONTABIL, SUM(it.valor_icms) AS VALOR_ICMS, "
                          "COUNT(*) AS ITENS\n"
                          "  FROM kavro_fis.nota_fiscal nf\n"
                          "  JOIN kavro_fis.nota_fiscal_item it ON it.id_nota_fiscal = nf.id_nota_fiscal\n"
                          " WHERE nf.codigo_empresa IN (SELECT T.codigo_empresa FROM kavro_fis.empresa T, kavro_fis.empresa E\n"
                          "                              WHERE NULLIF(TRIM(T.cgc), '') = NULLIF(TRIM(E.cgc), '')\n"
                          "                                AND E.codigo_empresa = %2)\n"
                          "   AND nf.data_emissao >= %3 AND nf.data_emissao < %4\n"
                          " GROUP BY %1")
        .arg(month, company, from, to);
}
