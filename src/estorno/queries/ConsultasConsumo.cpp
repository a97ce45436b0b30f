// The own-consumption statements: the month's statement and the listing of its items.
#include "ConsultasRelatorio.h"

#include "SqlTemplate.h"
#include "StatementPieces.h"
#include "db/Dialect.h"

namespace estorno {

using namespace pieces;

namespace {

// The item rows of the listing before the month's figures are joined to them.
QStringList colunasItensConsumo()
{
    // This one list fixes the order of the columns in each leg of itensConsumo, and UNION ALL
    // pairs columns by position, so a column added here reaches all the legs at once. Each literal
    // but the last ends in a space, because adjacent literals are joined before split sees them:
    // without it CODIGO_PRODUTO and DESCRICAO_PRODUTO would become a single name.
    return split(
        "MES TIPO ORDER_TIPO DOCUMENTO ESPECIE SERIE DATA_EMISSAO CATEGORIA CODIGO_MATERIAL CODIGO_PRODUTO "
        "DESCRICAO_PRODUTO VALOR_CONTABIL CST_ICMS CFOP BASE_CALCULO_ICMS ALIQUOTA_ICMS ALIQUOTA_REDUCAO_ICMS VALOR_ICMS "
        "CODIGO_EMPRESA SEQUENCIAL_CATEGORIA_PEDIDO DESCRICAO_CATEGORIA_PEDIDO CONSUMO_PROPRIO FATURAMENTO ESCRITURADO "
        "DEVOLUCAO ID_NOTA_FISCAL NUMERO_ITEM");
}

} // namespace

// Works in two levels. The inner SELECT groups the united legs by month and gives the sums, the
// credit and the factor their names; the outer one then computes ICMS_ESTORNAR from those names,
// which a SELECT can't do with its own aliases. The factor is kept as a fraction until the outer
// level multiplies it by 100 for the reader, so 0.25 is sent as 25 while icmsEstornarConsumo still
// gets 0.25.
QString ConsultasRelatorio::sinteticoConsumo() const
{
    // The order matters: the number in each pernaMensal entry below is the position of its column
    // in this list, and the zeros of the calendar leg follow the same order.
    const QStringList valores = split(
        "VALOR_CONSUMO_PROPRIO VALOR_CONTABIL_FATURAMENTO VALOR_ICMS_ESCRITURADO VALOR_ICMS_DEVOLUCAO");
    // Gives each month of the calendar one row of zeros. The months are joined to the legs by an
    // inner join, so a month without any document would otherwise drop out of the statement; with
    // this leg it comes out with sums of 0. The zeros have no names of their own: a union takes
    // its column names from its first leg, which is why this one goes last.
    const QString calendarLeg = QStringLiteral("SELECT CALENDARIO.MES, 0, 0, 0, 0\n  FROM CALENDARIO");
    // A and B are passed to one call, as both add up the same column of NSI, while C and D each
    // need a leg of their own. The final false goes with a calendar leg that starts at the month;
    // the credit statement passes true and starts its calendar leg with the company code.
    const QString tmp = unionAll({pernaMensal({{Conjunto::A, QStringLiteral("NSI.VALOR_CONTABIL"), 0},
                                               {Conjunto::B, QStringLiteral("NSI.VALOR_CONTABIL"), 1}},
                                              valores, false),
                                  pernaMensal({{Conjunto::C, QStringLiteral("NEI.VALOR_ICMS"), 2}}, valores, false),
                                  pernaMensal({{Conjunto::D, QStringLiteral("NSI.VALOR_ICMS"), 3}}, valores, false),
                                  calendarLeg});
    // Kept as text because the sum is needed twice at the same level, as a column and again inside
    // the factor, where the column's alias can't be used yet.
    const QString consumo = soma(QStringLiteral("TMP.VALOR_CONSUMO_PROPRIO"));
    const QString faturamento = soma(QStringLiteral("TMP.VALOR_CONTABIL_FATURAMENTO"));
    return SqlTemplate(QStringLiteral("WITH {CALENDARIO}\n"
                                      "SELECT ESTORNO.MES, ESTORNO.MES_EXTENSO, ESTORNO.CONSUMO_PROPRIO, ESTORNO.FATURAMENTO,\n"
                                      "       ESTORNO.ESCRITURADO, ESTORNO.DEVOLUCAO, ESTORNO.CREDITO,\n"
                                      "       ESTORNO.FATOR * 100 AS FATOR,\n"
                                      "       {ICMS_ESTORNAR} AS ICMS_ESTORNAR\n"
                                      "  FROM (SELECT CALENDARIO.MES, CALENDARIO.MES_EXTENSO,\n"
                                      "               {CONSUMO} AS CONSUMO_PROPRIO,\n"
                                      "               {FATURAMENTO} AS FATURAMENTO,\n"
                                      "               {ESCRITURADO} AS ESCRITURADO,\n"
                                      "               {DEVOLUCAO} AS DEVOLUCAO,\n"
                                      "               {CREDITO} AS CREDITO,\n"
                                      "               {FATOR} AS FATOR\n"
                                      "          FROM ({TMP}) TMP\n"
                                      "          JOIN CALENDARIO ON CALENDARIO.MES = TMP.MES\n"
                                      "         GROUP BY CALENDARIO.MES, CALENDARIO.MES_EXTENSO) ESTORNO\n"
                                      " ORDER BY {ORDEM}"))
        .set(QStringLiteral("ICMS_ESTORNAR"),
             icmsEstornarConsumo(QStringLiteral("ESTORNO.CREDITO"), QStringLiteral("ESTORNO.CONSUMO_PROPRIO"),
                                 QStringLiteral("ESTORNO.FATURAMENTO"), QStringLiteral("ESTORNO.FATOR")))
        .set(QStringLiteral("CONSUMO"), consumo)
        .set(QStringLiteral("FATURAMENTO"), faturamento)
        .set(QStringLiteral("ESCRITURADO"), soma(QStringLiteral("TMP.VALOR_ICMS_ESCRITURADO")))
        .set(QStringLiteral("DEVOLUCAO"), soma(QStringLiteral("TMP.VALOR_ICMS_DEVOLUCAO")))
        .set(QStringLiteral("CREDITO"),
             credito(QStringLiteral("TMP.VALOR_ICMS_ESCRITURADO"), QStringLiteral("TMP.VALOR_ICMS_DEVOLUCAO")))
        .set(QStringLiteral("FATOR"), fatorConsumo(consumo, faturamento))
        .set(QStringLiteral("CALENDARIO"), m_b.definicaoCalendario())
        .set(QStringLiteral("TMP"), tmp)
        .set(QStringLiteral("ORDEM"), m_b.dialect().ascendingNullsLast(QStringLiteral("ESTORNO.MES")))
        .text();
}

// ---- the listing ----------------------------------------------------------------------------

QString ConsultasRelatorio::analiticoConsumo() const
{
    // Both variants read the rows of itensConsumo and send the columns of the same report variant;
    // they differ in how the month's figures reach each row. A change to how the credit, factor or
    // amount is computed has to be made in both, or the listing will depend on the database in
    // use.
    return m_b.dialect().windowSumsShareSort() ? analiticoConsumoPorJanela() : analiticoConsumoPorMes();
}

// The order of the two sets is what their tags mean: the first is tag 0, which
// saidasConsumoComFaturamento takes as own consumption, and the second is turnover. The listings
// also build the tagged configuration from this list, so rows and configuration agree on the tags.
QList<ConjuntoMovimento> ConsultasRelatorio::saidasConsumo() const
{
    return {m_b.conjunto(Conjunto::A), m_b.conjunto(Conjunto::B)};
}

// Reads its configuration from CONFIGURACAO_SAIDAS, so it can only be used in a statement whose
// WITH defines that name beforehand, as both listings do. An item matched under both tags comes
// out as two rows, one for each type.
QString ConsultasRelatorio::saidasConsumoComFaturamento() const
{
    // Consumption and turnover outputs come from one pass over the outputs: the two sets share
    // their documents and ICMS group item, and their configuration rows, tagged, give both.
    const QList<ConjuntoMovimento> saidas = saidasConsumo();
    // The first set's document columns serve both sets; just the columns that depend on the tag,
    // and the amounts, are replaced below.
    Columns both = documentColumns(saidas.first());
    const QString consumo = ConjuntoMovimento::conjunto() + QStringLiteral(" = 0");
    both.insert(QStringLiteral("TIPO"), caseWhen(consumo, quoted(QStringLiteral("Faturamento - Consumo Próprio")),
                                                 quoted(QStringLiteral("Total Faturamento"))));
    // The tag doubles as the sort number, 0 or 1. The entries of itensConsumo go on with 2 and 4,
    // so the numbers aren't consecutive.
    both.insert(QStringLiteral("ORDER_TIPO"), ConjuntoMovimento::conjunto());
    // Each row puts its value in one of the two columns and 0 in the other, so plain sums over the
    // month keep the sets apart without testing the type. An output of 100.00 gives 100.00 and 0
    // as consumption, and 0 and 100.00 as turnover.
    both.insert(QStringLiteral("CONSUMO_PROPRIO"), caseWhen(consumo, QStringLiteral("NSI.VALOR_CONTABIL"), QStringLiteral("0")));
    both.insert(QStringLiteral("FATURAMENTO"), caseWhen(consumo, QStringLiteral("0"), QStringLiteral("NSI.VALOR_CONTABIL")));
    // The outputs carry no input credit, but the columns must still be filled for the union. The
    // zero is the dialect's decimal one, as in the COALESCE of the window sums, because the same
    // columns hold ICMS amounts in the other legs and end up in the credit's subtraction.
    both.insert(QStringLiteral("ESCRITURADO"), m_b.dialect().decimalZero());
    both.insert(QStringLiteral("DEVOLUCAO"), m_b.dialect().decimalZero());
    return ConjuntoMovimento::selectTagged(saidas, selectList(colunasItensConsumo(), both),
                                           QStringLiteral("CONFIGURACAO_SAIDAS"));
}

// The body of TMP in both listings: the outputs under their two tags, then the booked inputs (C)
// and the returns (D). No leg is added for the calendar, so unlike the statement the listing has
// nothing for a month without items.
QString ConsultasRelatorio::itensConsumo() const
{
    // Builds the leg of a single set, whose amount goes into the column named by valueColumn. The
    // lambda captures by reference, which holds because it is called only within this function.
    auto entradas = [&](Conjunto c, const QString& tipo, int order, const QString& valueColumn, const QString& valor) {
        const ConjuntoMovimento s = m_b.conjunto(c);
        Columns cols = linhaDeItem(s, order, valueColumn, valor);
        // Set after linhaDeItem because insert replaces the value already held under a key; the
        // type's text is this leg's own.
        cols.insert(QStringLiteral("TIPO"), quoted(tipo));
        return s.select(selectList(colunasItensConsumo(), cols));
    };
    return unionAll({saidasConsumoComFaturamento(),
                     entradas(Conjunto::C, QStringLiteral("ICMS - INSUMOS Escriturado"), 2, QStringLiteral("ESCRITURADO"),
                              QStringLiteral("NEI.VALOR_ICMS")),
                     entradas(Conjunto::D, QStringLiteral("ICMS - INSUMOS Devolução"), 4, QStringLiteral("DEVOLUCAO"),
                              QStringLiteral("NSI.VALOR_ICMS"))});
}

// Maps each report column to the expression that fills it. The default is the column of the same
// name in TMP, including those the item rows don't have, such as MES_EXTENSO and FATOR; each
// caller must replace these or supply them under the alias TMP.
QHash<QString, QString> ConsultasRelatorio::colunasAnaliticoConsumo() const
{
    Columns out;
    for (const QString& name : colunasRelatorio(Variante::AnaliticoConsumo))
        out.insert(name, QStringLiteral("TMP.") + name);
    // These come after the loop since they overwrite its defaults. A row without a rate is listed
    // with 0 instead of null.
    out.insert(QStringLiteral("ALIQUOTA_ICMS"), QStringLiteral("COALESCE(TMP.ALIQUOTA_ICMS, 0)"));
    out.insert(QStringLiteral("ALIQUOTA_REDUCAO_ICMS"), QStringLiteral("COALESCE(TMP.ALIQUOTA_REDUCAO_ICMS, 0)"));
    return out;
}

// CREDITO isn't replaced in the map here, unlike in analiticoConsumoPorMes: the subquery that
// computes it is itself called TMP, so the default TMP.CREDITO already finds it.
QString ConsultasRelatorio::analiticoConsumoPorJanela() const
{
    // The month's credit, factor and amount are the same on every row of the month: summed over
    // the month's rows beside them, in the one sort the listing needs anyway, the item rows are
    // neither kept aside nor read twice.
    const db::Dialect& d = m_b.dialect();
    Columns out = colunasAnaliticoConsumo();
    // Names the window both in the OVER of doMes and in the WINDOW clause of the template, so the
    // two can't drift apart.
    const QString mes = QStringLiteral("MES_INTEIRO");
    // doMes("DEVOLUCAO") gives SUM(TMP.DEVOLUCAO) OVER MES_INTEIRO, the month's total repeated on
    // each of its rows.
    auto doMes = [&](const char* coluna) { return QStringLiteral("SUM(TMP.%1) OVER %2").arg(QLatin1String(coluna), mes); };
    // This statement doesn't join the calendar, so the month's name is derived from its number;
    // the cast turns a month written as 03 into 3.
    out.insert(QStringLiteral("MES_EXTENSO"), d.monthName(QStringLiteral("CAST(TMP.MES AS INTEGER)")));
    out.insert(QStringLiteral("FATOR"), QStringLiteral("TMP.FATOR * 100"));
    // Takes the month's totals, CONSUMO_MES and FATURAMENTO_MES, and not the row's own
    // CONSUMO_PROPRIO and FATURAMENTO, and the factor as a fraction, before the multiplication by
    // 100 above.
    out.insert(QStringLiteral("ICMS_ESTORNAR"),
               icmsEstornarConsumo(QStringLiteral("TMP.CREDITO"), QStringLiteral("TMP.CONSUMO_MES"),
                                   QStringLiteral("TMP.FATURAMENTO_MES"), QStringLiteral("TMP.FATOR")));
    // The window is ordered like the listing, so one sort can serve both, and that is why the
    // frame must be spelled out: with ORDER BY alone a window sums only up to the current row. For
    // rows of 10, 20 and 30 each row must show 60, not 10, 30 and 60. The totals have the suffix
    // _MES because TMP.* already brings the row's columns of the plain names. A month whose
    // amounts are all null sums to null, hence the COALESCE to zero before the credit is
    // subtracted.
    return SqlTemplate(QStringLiteral("WITH CONFIGURACAO_SAIDAS AS {APARTE}(\n{CONFIGURACAO}),\n"
                                      "TMP AS (\n{TMP})\n"
                                      "SELECT {COLUNAS}\n"
                                      "  FROM (SELECT TMP.*,\n"
                                      "               {CREDITO} AS CREDITO,\n"
                                      "               {CONSUMO} AS CONSUMO_MES, {FATURAMENTO} AS FATURAMENTO_MES,\n"
                                      "               {FATOR} AS FATOR\n"
                                      "          FROM TMP\n"
                                      "        WINDOW {MES} AS (PARTITION BY {CHAVE_MES} ORDER BY {ORDEM}\n"
                                      "                         ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)) TMP\n"
                                      " ORDER BY {ORDEM}"))
        .set(QStringLiteral("TMP"), itensConsumo())
        .set(QStringLiteral("CONFIGURACAO"), ConjuntoMovimento::taggedConfiguration(saidasConsumo()))
        .set(QStringLiteral("APARTE"), d.helperTable())
        .set(QStringLiteral("CREDITO"),
             d.decimalDifference(QStringLiteral("COALESCE(%1, %2)").arg(doMes("ESCRITURADO"), d.decimalZero()),
                                 QStringLiteral("COALESCE(%1, %2)").arg(doMes("DEVOLUCAO"), d.decimalZero())))
        .set(QStringLiteral("CONSUMO"), doMes("CONSUMO_PROPRIO"))
        .set(QStringLiteral("FATURAMENTO"), doMes("FATURAMENTO"))
        .set(QStringLiteral("FATOR"), fatorConsumo(doMes("CONSUMO_PROPRIO"), doMes("FATURAMENTO")))
        .set(QStringLiteral("MES"), mes)
        .set(QStringLiteral("CHAVE_MES"), d.bytewiseText(QStringLiteral("TMP.MES")))
        .set(QStringLiteral("COLUNAS"), selectList(colunasRelatorio(Variante::AnaliticoConsumo), out))
        .set(QStringLiteral("ORDEM"), ordemAnalitico(false))
        .text();
}

// TMP is read twice, once grouped into MENSAL and once for the rows of the listing. MENSAL and
// ESTORNO are separate steps because the amount to reverse is computed from the credit and factor
// that MENSAL names.
QString ConsultasRelatorio::analiticoConsumoPorMes() const
{
    // The month's figures worked out once per month (materialised) and joined to the rows.
    Columns out = colunasAnaliticoConsumo();
    out.insert(QStringLiteral("MES_EXTENSO"), QStringLiteral("ESTORNO.MES_EXTENSO"));
    out.insert(QStringLiteral("CREDITO"), QStringLiteral("ESTORNO.CREDITO"));
    // Scaled only on the way out: ESTORNO holds the fraction, which the amount to reverse was
    // computed from.
    out.insert(QStringLiteral("FATOR"), QStringLiteral("ESTORNO.FATOR * 100"));
    out.insert(QStringLiteral("ICMS_ESTORNAR"), QStringLiteral("ESTORNO.ICMS_ESTORNAR"));
    // The order of the WITH entries follows their use: TMP needs CONFIGURACAO_SAIDAS, MENSAL needs
    // TMP, and ESTORNO needs MENSAL and the calendar, from which it takes the month's name. The
    // CROSS JOIN with its WHERE on the month acts as an inner join. As MENSAL has one row per
    // month, it adds the month's figures to the item rows without multiplying them.
    return SqlTemplate(QStringLiteral("WITH {CALENDARIO},\n"
                                      "CONFIGURACAO_SAIDAS AS {APARTE}(\n{CONFIGURACAO}),\n"
                                      "TMP AS (\n{TMP}),\n"
                                      "MENSAL AS (\n"
                                      "SELECT TMP.MES,\n"
                                      "       {CREDITO} AS CREDITO,\n"
                                      "       {CONSUMO} AS CONSUMO_PROPRIO, {FATURAMENTO} AS FATURAMENTO,\n"
                                      "       {FATOR} AS FATOR\n"
                                      "  FROM TMP\n"
                                      " GROUP BY TMP.MES),\n"
                                      "ESTORNO AS MATERIALIZED (\n"
                                      "SELECT MENSAL.MES, CALENDARIO.MES_EXTENSO, MENSAL.CREDITO, MENSAL.FATOR,\n"
                                      "       {ICMS_ESTORNAR} AS ICMS_ESTORNAR\n"
                                      "  FROM MENSAL\n"
                                      "  JOIN CALENDARIO ON CALENDARIO.MES = MENSAL.MES)\n"
                                      "{LISTAGEM}"))
        .set(QStringLiteral("CALENDARIO"), m_b.definicaoCalendario())
        .set(QStringLiteral("TMP"), itensConsumo())
        .set(QStringLiteral("CONFIGURACAO"), ConjuntoMovimento::taggedConfiguration(saidasConsumo()))
        .set(QStringLiteral("APARTE"), m_b.dialect().helperTable())
        .set(QStringLiteral("CREDITO"), credito(QStringLiteral("TMP.ESCRITURADO"), QStringLiteral("TMP.DEVOLUCAO")))
        .set(QStringLiteral("CONSUMO"), soma(QStringLiteral("TMP.CONSUMO_PROPRIO")))
        .set(QStringLiteral("FATURAMENTO"), soma(QStringLiteral("TMP.FATURAMENTO")))
        .set(QStringLiteral("FATOR"),
             fatorConsumo(soma(QStringLiteral("TMP.CONSUMO_PROPRIO")), soma(QStringLiteral("TMP.FATURAMENTO"))))
        .set(QStringLiteral("ICMS_ESTORNAR"),
             icmsEstornarConsumo(QStringLiteral("MENSAL.CREDITO"), QStringLiteral("MENSAL.CONSUMO_PROPRIO"),
                                 QStringLiteral("MENSAL.FATURAMENTO"), QStringLiteral("MENSAL.FATOR")))
        .set(QStringLiteral("LISTAGEM"),
             analiticoOrdenado(colunasRelatorio(Variante::AnaliticoConsumo), out,
                               QStringLiteral("  FROM TMP\n CROSS JOIN ESTORNO\n WHERE ESTORNO.MES = TMP.MES")))
        .text();
}

} // namespace estorno
