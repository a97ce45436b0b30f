/*
 * Builds the SQL text of two plain statements over document items, one summed by month and one
 * listing the rows, for SQLite or PostgreSQL. Both join the same month expression and the same
 * scope, so they cover the same items. Nothing is run here: the caller binds :CODIGO_EMPRESA,
 * :INICIO and :FIM.
 */
#include "Floor.h"

QString Floor::month(db::Backend backend)
{
    // Both forms give two-digit text, "03" for March, so months sort correctly as text. The year
    // is not in it: a range over several years would merge their months.
    return backend == db::Backend::Sqlite ? QStringLiteral("substr(nf.data_emissao, 6, 2)")
                                          : QStringLiteral("to_char(nf.data_emissao, 'MM')");
}

QString Floor::scope(db::Backend backend)
{
    const bool sqlite = backend == db::Backend::Sqlite;
    const QString company = sqlite ? QStringLiteral(":CODIGO_EMPRESA") : QStringLiteral("CAST(:CODIGO_EMPRESA AS numeric)");
    const QString from = sqlite ? QStringLiteral(":INICIO") : QStringLiteral("CAST(:INICIO AS timestamp)");
    const QString to = sqlite ? QStringLiteral(":FIM") : QStringLiteral("CAST(:FIM AS timestamp)");
    // Takes in all companies sharing the given one's cgc. A blank cgc becomes NULL, which equals
    // nothing, so such a company yields no rows. The end date is exclusive: for March, :FIM is 1
    // April, which keeps all of the 31st.
    return QStringLiteral("  FROM kavro_fis.nota_fiscal nf\n"
                          "  JOIN kavro_fis.nota_fiscal_item it ON it.id_nota_fiscal = nf.id_nota_fiscal\n"
                          " WHERE nf.codigo_empresa IN (SELECT T.codigo_empresa FROM kavro_fis.empresa T, kavro_fis.empresa E\n"
                          "                              WHERE NULLIF(TRIM(T.cgc), '') = NULLIF(TRIM(E.cgc), '')\n"
                          "                                AND E.codigo_empresa = %1)\n"
                          // Every document is an input or an output (the table's check): naming
                          // both lets the company-led index give the scope's year, where the
                          // issue-date index alone would read every company's.
                          "   AND nf.entrada_saida IN ('E', 'S')\n"
                          "   AND nf.data_emissao >= %2 AND nf.data_emissao < %3\n")
        .arg(company, from, to);
}

QString Floor::sums(db::Backend backend)
{
    // The arg call fills the SELECT part alone; scope arrives already filled and ends in a line
    // break, so the next clause can follow directly.
    return QStringLiteral("SELECT %1 AS MES, SUM(it.valor_contabil) AS VALOR_CONTABIL, SUM(it.valor_icms) AS VALOR_ICMS, "
                          "COUNT(*) AS ITENS\n")
               .arg(month(backend))
           + scope(backend) + QStringLiteral(" GROUP BY %1").arg(month(backend));
}

QString Floor::listing(db::Backend backend)
{
    // ORDER BY 1 means the month by its position, so it must stay the first column. The constant
    // ITENS counts one per row, where sums has COUNT(*).
    return QStringLiteral("SELECT %1 AS MES, nf.data_emissao, nf.documento, nf.especie, nf.serie, nf.codigo_empresa,\n"
                          "       nf.id_nota_fiscal, it.numero_item, it.codigo_material, it.codigo_produto, it.descricao,\n"
                          "       it.valor_contabil, it.cst_icms, it.cfop, it.base_calculo_icms, it.aliquota_icms,\n"
                          "       it.aliquota_reducao_icms, it.valor_icms, 1 AS ITENS\n")
               .arg(month(backend))
           + scope(backend) + QStringLiteral(" ORDER BY 1, nf.data_emissao, nf.id_nota_fiscal, it.numero_item");
}
