// The credit reversal statements: the month's statement per company and the listing of its items.
#include "ConsultasRelatorio.h"

#include "SqlTemplate.h"
#include "StatementPieces.h"
#include "db/Dialect.h"

namespace estorno {

using namespace pieces;

namespace {

// The item rows of the listing before the month's figures are joined to them.
QStringList colunasItensCredito()
{
    // Both the entries and the turnover rows are selected through this list, so the legs of the
    // union line up by position. There is no TIPO, only ORDER_TIPO, from which
    // colunasAnaliticoCredito makes the text. The names CONSUMO_PROPRIO and FATURAMENTO are shared
    // with the consumption listing, but here they carry the benefited outputs and the outputs
    // without return.
    return split("CODIGO_EMPRESA MES ORDER_TIPO DOCUMENTO ESPECIE SERIE DATA_EMISSAO CATEGORIA CODIGO_MATERIAL "
                 "CODIGO_PRODUTO DESCRICAO_PRODUTO VALOR_CONTABIL CST_ICMS CFOP BASE_CALCULO_ICMS ALIQUOTA_ICMS "
                 "ALIQUOTA_REDUCAO_ICMS VALOR_ICMS SEQUENCIAL_CATEGORIA_PEDIDO DESCRICAO_CATEGORIA_PEDIDO CONSUMO_PROPRIO "
                 "FATURAMENTO ESCRITURADO DEVOLUCAO ID_NOTA_FISCAL NUMERO_ITEM");
}

} // namespace

// The figures pass through three groupings or levels before the final SELECT. EMPRESA_MES sums by
// company and month and takes the averages, which need the company's own code; CALC adds these up
// by the factor's unit; the subquery ESTORNO derives credit and factor. The factor must come after
// CALC: for two companies with averages of 100 and 50, and of 300 and 150, it is worked out once
// from 400 and 200, not from two factors. CODIGO_EMPRESA in the result is therefore the unit's
// code.
QString ConsultasRelatorio::sinteticoCredito() const
{
    // The positions 0 to 3 in this list are the numbers given to sets E, F, G and H below, and the
    // calendar leg has one zero for each of them.
    const QStringList valores = split("SAIDAS_BENEFICIADAS SAIDA_SEM_RETORNO ESCRITURADO DEVOLUCAO");
    // The calendar leg carries the company bound to the statement, so that company has a row for
    // each month even when it has no documents. The code comes first, then the month, to match the
    // legs built with true as their last argument.
    const QString calendarLeg = QStringLiteral("SELECT ") + m_b.dialect().numberBind(QStringLiteral("CODIGO_EMPRESA"))
                                + QStringLiteral(", CALENDARIO.MES, 0, 0, 0, 0\n  FROM CALENDARIO");
    // E and F are valued by the invoice's book value in a single call. G and H use the set's own
    // icmsContado expression, the same that entradasCredito uses, so the statement and the listing
    // value an entry alike.
    const QString tmp = unionAll({pernaMensal({{Conjunto::E, QStringLiteral("NSI.VALOR_CONTABIL"), 0},
                                               {Conjunto::F, QStringLiteral("NSI.VALOR_CONTABIL"), 1}},
                                              valores, true),
                                  pernaMensal({{Conjunto::G, m_b.conjunto(Conjunto::G).icmsContado, 2}}, valores, true),
                                  pernaMensal({{Conjunto::H, m_b.conjunto(Conjunto::H).icmsContado, 3}}, valores, true),
                                  calendarLeg});
    const db::Dialect& d = m_b.dialect();
    // Each key goes through the dialect separately, because the placing of nulls belongs to a
    // single sort key and not to the whole ORDER BY. The year comes before the month, so a period
    // that crosses a year end stays in sequence.
    QStringList order;
    for (const char* key : {"ANO", "MES", "MES_EXTENSO", "CODIGO_EMPRESA"})
        order << d.ascendingNullsLast(QStringLiteral("ESTORNO.") + QLatin1String(key));
    // The sum's text is used twice, as the month's column and as the current month's value handed
    // to media, so the average starts from the very figure that is listed.
    const QString saidas = somaNumero(QStringLiteral("TMP.SAIDAS_BENEFICIADAS"));
    const QString semRetorno = somaNumero(QStringLiteral("TMP.SAIDA_SEM_RETORNO"));
    // Also used twice: as the column ESTORNO and as what is taken from the credit to give
    // CREDITO_APROPRIADO, since the alias can't be read in the SELECT that defines it. With a
    // credit of 1000 and 250 to reverse, 750 is kept. Its inputs are the names given by the
    // subquery ESTORNO, with the factor still a fraction.
    const QString estorno = estornoCredito(QStringLiteral("ESTORNO.CREDITO"), QStringLiteral("ESTORNO.MEDIA_SAIDAS"),
                                           QStringLiteral("ESTORNO.MEDIA_SEM_RETORNO"), QStringLiteral("ESTORNO.FATOR"));
    // Each company's sums and averages (EMPRESA_MES), then the factor's own unit: the company code
    // itself, or the establishment, whose sums and averages are its companies' added up.
    return SqlTemplate(
               QStringLiteral(
                   "WITH {CALENDARIO},\n"
                   "BASE AS (SELECT {POR_ESTABELECIMENTO} AS POR_ESTABELECIMENTO{DUAL}),\n"
                   "EMPRESA_MES AS (\n"
                   "SELECT TMP.CODIGO_EMPRESA, {UNIDADE} AS EMPRESA_FATOR, CALENDARIO.ANO, CALENDARIO.MES, CALENDARIO.MES_EXTENSO,\n"
                   "       {SAIDAS} AS SAIDA_BENEFICIADAS,\n"
                   "       {MEDIA_B} AS MEDIA_SAIDAS,\n"
                   "       {SEM_RETORNO} AS SAIDA_SEM_RETORNO,\n"
                   "       {MEDIA_R} AS MEDIA_SEM_RETORNO,\n"
                   "       {ESCRITURADO} AS ESCRITURADO,\n"
                   "       {DEVOLUCAO} AS DEVOLUCAO\n"
                   "  FROM ({TMP}) TMP\n"
                   "  JOIN CALENDARIO ON CALENDARIO.MES = TMP.MES\n"
                   " GROUP BY TMP.CODIGO_EMPRESA, CALENDARIO.MES, CALENDARIO.ANO, CALENDARIO.MES_EXTENSO),\n"
                   "CALC AS (\n"
                   "SELECT EM.EMPRESA_FATOR AS CODIGO_EMPRESA, EM.ANO, EM.MES, EM.MES_EXTENSO,\n"
                   "       {U_SAIDAS} AS SAIDA_BENEFICIADAS, {U_MEDIA_B} AS MEDIA_SAIDAS,\n"
                   "       {U_SEM_RETORNO} AS SAIDA_SEM_RETORNO, {U_MEDIA_R} AS MEDIA_SEM_RETORNO,\n"
                   "       {U_ESCRITURADO} AS ESCRITURADO, {U_DEVOLUCAO} AS DEVOLUCAO\n"
                   "  FROM EMPRESA_MES EM\n"
                   " GROUP BY EM.EMPRESA_FATOR, EM.ANO, EM.MES, EM.MES_EXTENSO)\n"
                   "SELECT ESTORNO.CODIGO_EMPRESA, ESTORNO.ANO, ESTORNO.MES, ESTORNO.MES_EXTENSO,\n"
                   "       ESTORNO.SAIDA_BENEFICIADAS, ESTORNO.MEDIA_SAIDAS, ESTORNO.SAIDA_SEM_RETORNO, ESTORNO.MEDIA_SEM_RETORNO,\n"
                   "       ESTORNO.ESCRITURADO, ESTORNO.DEVOLUCAO, ESTORNO.CREDITO,\n"
                   "       ESTORNO.FATOR * 100 AS FATOR,\n"
                   "       {ESTORNO} AS ESTORNO,\n"
                   "       {APROPRIADO} AS CREDITO_APROPRIADO,\n"
                   "       {MOTIVO} AS MOTIVO_FATOR\n"
                   "  FROM (SELECT CALC.CODIGO_EMPRESA, CALC.ANO, CALC.MES, CALC.MES_EXTENSO,\n"
                   "               CALC.SAIDA_BENEFICIADAS, CALC.MEDIA_SAIDAS, CALC.SAIDA_SEM_RETORNO, CALC.MEDIA_SEM_RETORNO,\n"
                   "               CALC.ESCRITURADO, CALC.DEVOLUCAO, {CREDITO} AS CREDITO,\n"
                   "               {FATOR} AS FATOR\n"
                   "          FROM CALC) ESTORNO\n"
                   " ORDER BY {ORDEM}"))
        .set(QStringLiteral("ESTORNO"), estorno)
        .set(QStringLiteral("APROPRIADO"), d.decimalDifference(QStringLiteral("ESTORNO.CREDITO"), estorno))
        .set(QStringLiteral("MOTIVO"),
             motivoFator(QStringLiteral("ESTORNO.MEDIA_SAIDAS"), QStringLiteral("ESTORNO.MEDIA_SEM_RETORNO")))
        .set(QStringLiteral("FATOR"), fatorCredito(QStringLiteral("CALC.MEDIA_SAIDAS"), QStringLiteral("CALC.MEDIA_SEM_RETORNO")))
        .set(QStringLiteral("CREDITO"), d.decimalDifference(QStringLiteral("CALC.ESCRITURADO"), QStringLiteral("CALC.DEVOLUCAO")))
        .set(QStringLiteral("SAIDAS"), saidas)
        .set(QStringLiteral("SEM_RETORNO"), semRetorno)
        .set(QStringLiteral("ESCRITURADO"), somaNumero(QStringLiteral("TMP.ESCRITURADO")))
        .set(QStringLiteral("DEVOLUCAO"), somaNumero(QStringLiteral("TMP.DEVOLUCAO")))
        .set(QStringLiteral("MEDIA_B"), media(QStringLiteral("TMP.CODIGO_EMPRESA"), QStringLiteral("CALENDARIO.ANO"),
                                              QStringLiteral("CALENDARIO.MES"), saidas, 'B'))
        .set(QStringLiteral("MEDIA_R"), media(QStringLiteral("TMP.CODIGO_EMPRESA"), QStringLiteral("CALENDARIO.ANO"),
                                              QStringLiteral("CALENDARIO.MES"), semRetorno, 'R'))
        .set(QStringLiteral("UNIDADE"), empresaDoFator(QStringLiteral("TMP.CODIGO_EMPRESA"), QStringLiteral("BASE")))
        .set(QStringLiteral("U_SAIDAS"), soma(QStringLiteral("EM.SAIDA_BENEFICIADAS")))
        .set(QStringLiteral("U_MEDIA_B"), soma(QStringLiteral("EM.MEDIA_SAIDAS")))
        .set(QStringLiteral("U_SEM_RETORNO"), soma(QStringLiteral("EM.SAIDA_SEM_RETORNO")))
        .set(QStringLiteral("U_MEDIA_R"), soma(QStringLiteral("EM.MEDIA_SEM_RETORNO")))
        .set(QStringLiteral("U_ESCRITURADO"), soma(QStringLiteral("EM.ESCRITURADO")))
        .set(QStringLiteral("U_DEVOLUCAO"), soma(QStringLiteral("EM.DEVOLUCAO")))
        .set(QStringLiteral("POR_ESTABELECIMENTO"), porEstabelecimento())
        .set(QStringLiteral("DUAL"), d.fromDual())
        .set(QStringLiteral("CALENDARIO"), m_b.definicaoCalendario())
        .set(QStringLiteral("TMP"), tmp)
        .set(QStringLiteral("ORDEM"), order.join(QStringLiteral(", ")))
        .text();
}

// ---- the listing ----------------------------------------------------------------------------

QString ConsultasRelatorio::entradasCredito(Conjunto c, int order, const QString& valueColumn) const
{
    // Booked inputs and returns: one row per item, valued at the counted ICMS.
    const ConjuntoMovimento s = m_b.conjunto(c);
    // The caller's order becomes ORDER_TIPO: 0 for G, valued in ESCRITURADO, and 1 for H, valued
    // in DEVOLUCAO. These numbers are the index into the type texts of colunasAnaliticoCredito.
    return s.select(selectList(colunasItensCredito(), linhaDeItem(s, order, valueColumn, s.icmsContado)));
}

// Fills the helper table FATURAMENTO, one wide row per group with the totals of both sets side by
// side; linhasFaturamento turns it back into one row per set. The position in the list below
// becomes the suffix of the totals, 0 for the benefited outputs and 1 for those without return, so
// the order of E and F must not change.
QString ConsultasRelatorio::gruposFaturamento() const
{
    // Benefited outputs and outputs without return: one row per invoice, CST and CFOP, without
    // product detail. Both sets share their documents and ICMS group item, so one pass sums each
    // group for both, every item weighing as often as its set lists it.
    const QList<ConjuntoMovimento> saidas{m_b.conjunto(Conjunto::E), m_b.conjunto(Conjunto::F)};
    // The document's columns follow from its identifier: the groups are keyed by identifier, CST
    // and CFOP alone, and each document column is read as the one value it has in its group. The
    // engines sort or hash a narrow key instead of ten columns per item.
    const QString grupo = QStringLiteral("NSI.ID_NOTA_FISCAL, NSI.CST_ICMS, NSI.CFOP");
    // MIN is there because a column outside the GROUP BY must be aggregated; with one value in the
    // group it returns that value. It would pick the lowest without notice if a column that varies
    // inside an invoice were added this way.
    QStringList somas{QStringLiteral("MIN(NSI.CODIGO_EMPRESA) AS CODIGO_EMPRESA"),
                      QStringLiteral("MIN(%1) AS MES").arg(saidas.first().mes)};
    // The marker %1 stands twice and both are replaced, so SERIE gives MIN(NSI.SERIE) AS SERIE.
    for (const char* n : {"DOCUMENTO", "ESPECIE", "SERIE", "DATA_EMISSAO", "CATEGORIA"})
        somas << QStringLiteral("MIN(NSI.%1) AS %1").arg(QLatin1String(n));
    // These three are the grouping key itself and so can be read without an aggregate.
    somas << QStringLiteral("NSI.CST_ICMS AS CST_ICMS, NSI.CFOP AS CFOP, NSI.ID_NOTA_FISCAL AS ID_NOTA_FISCAL");
    QString lista = somas.join(QStringLiteral(", "));
    for (int i = 0; i < saidas.size(); ++i) {
        // The weight is how many times set i lists the item, 0 when it doesn't.
        const QString w = ConjuntoMovimento::peso(i);
        auto pesado = [&](const char* valor) {
            // An item listed twice by the first set and not at all by the second, worth 100.00,
            // adds 200.00 to CONTABIL0 and nothing to CONTABIL1. The CASE has no ELSE: an item of
            // weight 0 yields null, which SUM passes over.
            return soma(QStringLiteral("CASE WHEN %1 > 0 THEN NSI.%2 * %1 END").arg(w, QLatin1String(valor)));
        };
        // ITENS is the sum of the weights and tells whether the set has anything in the group. It
        // can't be replaced by a test on the amounts, as a group may have items whose values come
        // to 0. The names ITENS0, CONTABIL0, ICMS0 and their twins with 1 are read by
        // linhasFaturamento.
        lista += SqlTemplate(QStringLiteral(",\n       SUM({PESO}) AS ITENS{I}, {CONTABIL} AS CONTABIL{I}, {ICMS} AS ICMS{I}"))
                     .set(QStringLiteral("PESO"), w)
                     .set(QStringLiteral("I"), QString::number(i))
                     .set(QStringLiteral("CONTABIL"), pesado("VALOR_CONTABIL"))
                     .set(QStringLiteral("ICMS"), pesado("VALOR_ICMS"))
                     .text();
    }
    return ConjuntoMovimento::selectWeighted(saidas, lista, grupo);
}

// Reads the helper table FATURAMENTO, so the statement that uses it must define that name first.
// Each group meets the two rows of LADO, one per set, and yields one or two rows. A group with
// ITENS0 = 2, CONTABIL0 = 200, ITENS1 = 1 and CONTABIL1 = 100 gives a row of type 2 worth 200 and
// a row of type 3 worth 100.
QString ConsultasRelatorio::linhasFaturamento() const
{
    // Each set that has items in a group gives its row.
    Columns porSet;
    // Starts with null in all the columns, so the row has the same width as the entries in the
    // union. What isn't replaced below stays null: the product, the order category, the ICMS base,
    // the rates and the item number, which have no single value for a group of items.
    for (const QString& n : colunasItensCredito())
        porSet.insert(n, QStringLiteral("NULL"));
    for (const char* n : {"CODIGO_EMPRESA", "MES", "DOCUMENTO", "ESPECIE", "SERIE", "DATA_EMISSAO", "CATEGORIA", "CST_ICMS",
                          "CFOP", "ID_NOTA_FISCAL"})
        porSet.insert(QLatin1String(n), QStringLiteral("GRUPO.") + QLatin1String(n));
    const QString beneficiadas = QStringLiteral("LADO.CONJUNTO = 0");
    // The entries take 0 and 1, so the sets 0 and 1 are moved on to 2 and 3.
    porSet.insert(QStringLiteral("ORDER_TIPO"), QStringLiteral("LADO.CONJUNTO + 2"));
    porSet.insert(QStringLiteral("VALOR_CONTABIL"),
                  caseWhen(beneficiadas, QStringLiteral("GRUPO.CONTABIL0"), QStringLiteral("GRUPO.CONTABIL1")));
    porSet.insert(QStringLiteral("VALOR_ICMS"),
                  caseWhen(beneficiadas, QStringLiteral("GRUPO.ICMS0"), QStringLiteral("GRUPO.ICMS1")));
    // The value goes to CONSUMO_PROPRIO for the benefited outputs and to FATURAMENTO for those
    // without return, with 0 in the other. EMPRESA_MES in analiticoCredito sums the two columns
    // apart and feeds them to the averages B and R.
    porSet.insert(QStringLiteral("CONSUMO_PROPRIO"),
                  caseWhen(beneficiadas, QStringLiteral("GRUPO.CONTABIL0"), QStringLiteral("0")));
    porSet.insert(QStringLiteral("FATURAMENTO"), caseWhen(beneficiadas, QStringLiteral("0"), QStringLiteral("GRUPO.CONTABIL1")));
    // Outputs add nothing to the credit, yet EMPRESA_MES sums these columns over all the types of
    // row; a zero leaves the totals of the entries as they are.
    porSet.insert(QStringLiteral("ESCRITURADO"), m_b.dialect().decimalZero());
    porSet.insert(QStringLiteral("DEVOLUCAO"), m_b.dialect().decimalZero());
    // The WHERE drops the side whose set has no item in the group; without it an invoice of one
    // set alone would also be listed under the other type. The dialect's fromDual text follows
    // each SELECT that reads no table.
    return SqlTemplate(
               QStringLiteral("SELECT {COLUNAS}\n"
                              "  FROM FATURAMENTO GRUPO\n"
                              " CROSS JOIN (SELECT 0 AS CONJUNTO{DUAL} UNION ALL SELECT 1{DUAL}) LADO\n"
                              " WHERE (LADO.CONJUNTO = 0 AND GRUPO.ITENS0 > 0) OR (LADO.CONJUNTO = 1 AND GRUPO.ITENS1 > 0)"))
        .set(QStringLiteral("COLUNAS"), selectList(colunasItensCredito(), porSet))
        .set(QStringLiteral("DUAL"), m_b.dialect().fromDual())
        .text();
}

// Splits the report's columns between two sources: the item's own come from TMP and the month's
// figures from ESTORNO. The order of the texts below is the order of ORDER_TIPO, from 0 to 3, as
// given out by entradasCredito and linhasFaturamento.
QHash<QString, QString> ConsultasRelatorio::colunasAnaliticoCredito() const
{
    // The rows kept aside carry their type's number alone; its text is set on the rows sent.
    const QStringList tipos{QStringLiteral("ICMS - INSUMOS Escriturado"), QStringLiteral("ICMS - INSUMOS Devolução"),
                            QStringLiteral("FATURAMENTO - Saídas Beneficiadas"),
                            QStringLiteral("FATURAMENTO - Saídas sem Retorno")};
    Columns out;
    // The default is the month's figures, the reverse of colunasAnaliticoConsumo. An item column
    // added to the report must also go in the list below, or it will be looked up in ESTORNO.
    // FATOR needs no scaling here, as analiticoCredito already multiplies it by 100 in UNIDADE.
    for (const QString& name : colunasRelatorio(Variante::AnaliticoCredito))
        out.insert(name, QStringLiteral("ESTORNO.") + name);
    for (const char* n :
         {"CODIGO_EMPRESA", "MES", "ORDER_TIPO", "DOCUMENTO", "ESPECIE", "SERIE", "DATA_EMISSAO", "CATEGORIA", "CODIGO_MATERIAL",
          "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "VALOR_CONTABIL", "CST_ICMS", "CFOP", "BASE_CALCULO_ICMS", "VALOR_ICMS",
          "SEQUENCIAL_CATEGORIA_PEDIDO", "DESCRICAO_CATEGORIA_PEDIDO", "ID_NOTA_FISCAL"})
        out.insert(QLatin1String(n), QStringLiteral("TMP.") + QLatin1String(n));
    // The turnover rows leave both rates null, so this is what makes them show 0.
    out.insert(QStringLiteral("ALIQUOTA_ICMS"), QStringLiteral("COALESCE(TMP.ALIQUOTA_ICMS, 0)"));
    out.insert(QStringLiteral("ALIQUOTA_REDUCAO_ICMS"), QStringLiteral("COALESCE(TMP.ALIQUOTA_REDUCAO_ICMS, 0)"));
    // Entries of type 0 show their booked amount and the others fall to DEVOLUCAO. That holds the
    // returned amount for type 1 and the zero set by linhasFaturamento for types 2 and 3, so the
    // turnover rows show 0.
    out.insert(
        QStringLiteral("VALOR_ICMS_ESTORNAR"),
        caseWhen(QStringLiteral("TMP.ORDER_TIPO = 0"), QStringLiteral("TMP.ESCRITURADO"), QStringLiteral("TMP.DEVOLUCAO")));
    // Grows to CASE TMP.ORDER_TIPO WHEN 0 THEN ... WHEN 3 THEN ... END, with the loop index as the
    // number tested. Reordering the texts would relabel the rows without any error.
    QString tipo = QStringLiteral("CASE TMP.ORDER_TIPO");
    for (int i = 0; i < tipos.size(); ++i)
        tipo += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(quoted(tipos.at(i)));
    out.insert(QStringLiteral("TIPO"), tipo + QStringLiteral(" END"));
    out.insert(QStringLiteral("ICMS_ESTORNAR"), QStringLiteral("ESTORNO.ICMS_ESTORNAR"));
    return out;
}

// The listing has no calendar leg, so a company and month appear only if they have items.
// FATURAMENTO is set apart first and expanded by linhasFaturamento inside TMP; TMP is then read
// twice, for the sums of EMPRESA_MES and for the rows sent. The averages are taken in
// EMPRESA_CALC, after the grouping, because they need one finished sum per company and month.
QString ConsultasRelatorio::analiticoCredito() const
{
    // Each company's sums and averages (EMPRESA_CALC), then the factor's own unit (the company
    // code, or the establishment with its companies' sums and averages added up) as in the
    // statement, worked out once per unit and month (materialised, so that the server function is
    // called twice per company and month, not per row) and given to each company's rows; beside
    // them the month's credit and amount to reverse over every unit, and how many units it has.
    const QString estorno = estornoCredito(QStringLiteral("CALC.CREDITO"), QStringLiteral("CALC.MEDIA_SAIDAS"),
                                           QStringLiteral("CALC.MEDIA_SEM_RETORNO"), QStringLiteral("CALC.FATOR"));
    const db::Dialect& d = m_b.dialect();
    // MES_TOTAL adds up UNIDADE, not ESTORNO, so a unit shared by two companies counts once: 250
    // to reverse stays 250 and EMPRESAS_MES is 1. COUNT of a column skips nulls, so with three
    // units and one amount null the test 3 = 2 fails and the month's total is null, not a partial
    // sum. ESTORNO then hands the unit's figures back to each company, with the company's own code
    // for the join to the rows. Those figures repeat on each row and are not meant to be added up.
    return SqlTemplate(
               QStringLiteral(
                   "WITH {CALENDARIO},\n"
                   "BASE AS (SELECT {POR_ESTABELECIMENTO} AS POR_ESTABELECIMENTO{DUAL}),\n"
                   "FATURAMENTO AS {APARTE}(\n{FATURAMENTO}),\n"
                   "TMP AS (\n{TMP}),\n"
                   "EMPRESA_MES AS (\n"
                   "SELECT TMP.CODIGO_EMPRESA, TMP.MES,\n"
                   "       {EM_CONSUMO} AS CONSUMO_PROPRIO, {EM_FATURAMENTO} AS FATURAMENTO,\n"
                   "       {EM_ESCRITURADO} AS ESCRITURADO, {EM_DEVOLUCAO} AS DEVOLUCAO\n"
                   "  FROM TMP\n"
                   " GROUP BY TMP.CODIGO_EMPRESA, TMP.MES),\n"
                   "EMPRESA_CALC AS (\n"
                   "SELECT EMPRESA_MES.CODIGO_EMPRESA, {UNIDADE} AS EMPRESA_FATOR, CALENDARIO.MES, CALENDARIO.MES_EXTENSO,\n"
                   "       EMPRESA_MES.CONSUMO_PROPRIO AS SAIDA_BENEFICIADAS, {MEDIA_B} AS MEDIA_SAIDAS,\n"
                   "       EMPRESA_MES.FATURAMENTO AS SAIDA_SEM_RETORNO, {MEDIA_R} AS MEDIA_SEM_RETORNO,\n"
                   "       EMPRESA_MES.ESCRITURADO, EMPRESA_MES.DEVOLUCAO\n"
                   "  FROM EMPRESA_MES\n"
                   "  JOIN CALENDARIO ON CALENDARIO.MES = EMPRESA_MES.MES),\n"
                   "CALC AS (\n"
                   "SELECT EMPRESA_CALC.EMPRESA_FATOR, EMPRESA_CALC.MES, EMPRESA_CALC.MES_EXTENSO,\n"
                   "       {U_SAIDAS} AS SAIDA_BENEFICIADAS, {U_MEDIA_B} AS MEDIA_SAIDAS,\n"
                   "       {U_SEM_RETORNO} AS SAIDA_SEM_RETORNO, {U_MEDIA_R} AS MEDIA_SEM_RETORNO,\n"
                   "       {U_ESCRITURADO} AS ESCRITURADO, {U_DEVOLUCAO} AS DEVOLUCAO, {CREDITO} AS CREDITO\n"
                   "  FROM EMPRESA_CALC\n"
                   " GROUP BY EMPRESA_CALC.EMPRESA_FATOR, EMPRESA_CALC.MES, EMPRESA_CALC.MES_EXTENSO),\n"
                   "UNIDADE AS MATERIALIZED (\n"
                   "SELECT CALC.EMPRESA_FATOR, CALC.MES, CALC.MES_EXTENSO, CALC.SAIDA_BENEFICIADAS, CALC.MEDIA_SAIDAS,\n"
                   "       CALC.SAIDA_SEM_RETORNO, CALC.MEDIA_SEM_RETORNO, CALC.ESCRITURADO, CALC.DEVOLUCAO, CALC.CREDITO,\n"
                   "       CALC.FATOR * 100 AS FATOR,\n"
                   "       {ESTORNO} AS ICMS_ESTORNAR,\n"
                   "       {APROPRIADO} AS CREDITO_APROPRIADO,\n"
                   "       {MOTIVO} AS MOTIVO_FATOR\n"
                   "  FROM (SELECT CALC.*, {FATOR} AS FATOR FROM CALC) CALC),\n"
                   "MES_TOTAL AS (\n"
                   "SELECT UNIDADE.MES, {T_CREDITO} AS CREDITO_MES,\n"
                   "       CASE WHEN COUNT(*) = COUNT(UNIDADE.ICMS_ESTORNAR) THEN {T_ESTORNAR} END AS ICMS_ESTORNAR_MES,\n"
                   "       COUNT(*) AS EMPRESAS_MES\n"
                   "  FROM UNIDADE\n"
                   " GROUP BY UNIDADE.MES),\n"
                   "ESTORNO AS MATERIALIZED (\n"
                   "SELECT EMPRESA_CALC.CODIGO_EMPRESA, UNIDADE.*, MES_TOTAL.CREDITO_MES, MES_TOTAL.ICMS_ESTORNAR_MES,\n"
                   "       MES_TOTAL.EMPRESAS_MES\n"
                   "  FROM EMPRESA_CALC\n"
                   "  JOIN UNIDADE ON UNIDADE.EMPRESA_FATOR = EMPRESA_CALC.EMPRESA_FATOR AND UNIDADE.MES = EMPRESA_CALC.MES\n"
                   "  JOIN MES_TOTAL ON MES_TOTAL.MES = EMPRESA_CALC.MES)\n"
                   "{LISTAGEM}"))
        .set(QStringLiteral("CALENDARIO"), m_b.definicaoCalendario())
        .set(QStringLiteral("POR_ESTABELECIMENTO"), porEstabelecimento())
        .set(QStringLiteral("DUAL"), d.fromDual())
        .set(QStringLiteral("TMP"), unionAll({entradasCredito(Conjunto::G, 0, QStringLiteral("ESCRITURADO")),
                                              entradasCredito(Conjunto::H, 1, QStringLiteral("DEVOLUCAO")), linhasFaturamento()}))
        .set(QStringLiteral("FATURAMENTO"), gruposFaturamento())
        .set(QStringLiteral("APARTE"), d.helperTable())
        .set(QStringLiteral("UNIDADE"), empresaDoFator(QStringLiteral("EMPRESA_MES.CODIGO_EMPRESA"), QStringLiteral("BASE")))
        .set(QStringLiteral("MEDIA_B"),
             media(QStringLiteral("EMPRESA_MES.CODIGO_EMPRESA"), QStringLiteral("CALENDARIO.ANO"),
                   QStringLiteral("CALENDARIO.MES"), QStringLiteral("EMPRESA_MES.CONSUMO_PROPRIO"), 'B'))
        .set(QStringLiteral("MEDIA_R"), media(QStringLiteral("EMPRESA_MES.CODIGO_EMPRESA"), QStringLiteral("CALENDARIO.ANO"),
                                              QStringLiteral("CALENDARIO.MES"), QStringLiteral("EMPRESA_MES.FATURAMENTO"), 'R'))
        .set(QStringLiteral("U_SAIDAS"), soma(QStringLiteral("EMPRESA_CALC.SAIDA_BENEFICIADAS")))
        .set(QStringLiteral("U_MEDIA_B"), soma(QStringLiteral("EMPRESA_CALC.MEDIA_SAIDAS")))
        .set(QStringLiteral("U_SEM_RETORNO"), soma(QStringLiteral("EMPRESA_CALC.SAIDA_SEM_RETORNO")))
        .set(QStringLiteral("U_MEDIA_R"), soma(QStringLiteral("EMPRESA_CALC.MEDIA_SEM_RETORNO")))
        .set(QStringLiteral("U_ESCRITURADO"), soma(QStringLiteral("EMPRESA_CALC.ESCRITURADO")))
        .set(QStringLiteral("U_DEVOLUCAO"), soma(QStringLiteral("EMPRESA_CALC.DEVOLUCAO")))
        .set(QStringLiteral("CREDITO"), d.decimalDifference(soma(QStringLiteral("EMPRESA_CALC.ESCRITURADO")),
                                                            soma(QStringLiteral("EMPRESA_CALC.DEVOLUCAO"))))
        .set(QStringLiteral("FATOR"), fatorCredito(QStringLiteral("CALC.MEDIA_SAIDAS"), QStringLiteral("CALC.MEDIA_SEM_RETORNO")))
        .set(QStringLiteral("ESTORNO"), estorno)
        .set(QStringLiteral("APROPRIADO"), d.decimalDifference(QStringLiteral("CALC.CREDITO"), estorno))
        .set(QStringLiteral("MOTIVO"), motivoFator(QStringLiteral("CALC.MEDIA_SAIDAS"), QStringLiteral("CALC.MEDIA_SEM_RETORNO")))
        .set(QStringLiteral("T_CREDITO"), soma(QStringLiteral("UNIDADE.CREDITO")))
        .set(QStringLiteral("T_ESTORNAR"), soma(QStringLiteral("UNIDADE.ICMS_ESTORNAR")))
        .set(QStringLiteral("EM_CONSUMO"), somaNumero(QStringLiteral("TMP.CONSUMO_PROPRIO")))
        .set(QStringLiteral("EM_FATURAMENTO"), somaNumero(QStringLiteral("TMP.FATURAMENTO")))
        .set(QStringLiteral("EM_ESCRITURADO"), somaNumero(QStringLiteral("TMP.ESCRITURADO")))
        .set(QStringLiteral("EM_DEVOLUCAO"), somaNumero(QStringLiteral("TMP.DEVOLUCAO")))
        .set(QStringLiteral("LISTAGEM"),
             analiticoOrdenado(colunasRelatorio(Variante::AnaliticoCredito), colunasAnaliticoCredito(),
                               QStringLiteral("  FROM TMP\n CROSS JOIN ESTORNO\n"
                                              " WHERE ESTORNO.CODIGO_EMPRESA = TMP.CODIGO_EMPRESA AND ESTORNO.MES = TMP.MES")))
        .text();
}

} // namespace estorno
