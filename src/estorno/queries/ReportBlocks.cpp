/*
 * Assembles the FROM and WHERE text of the movement sets from which the report statements read
 * their items. ReportBlocks::set starts from outputs or inputs, which join the selected months to
 * a document view by date and limit it by situation and company scope, and then appends the
 * configuration joins and conditions that define the set. The calendar blocks supply the months
 * under the alias CALENDARIO, on which the date condition depends. MovementSet::select finally
 * wraps such a set in a SELECT with the caller's columns. The blocks produce text with named binds
 * and hold no state but the dialect.
 */
#include "ReportBlocks.h"

#include "SqlTemplate.h"
#include "db/Dialect.h"

namespace estorno {

// The caller's columns may name any alias that the set's joins introduce, such as NSI, EC or IG.
// The WHERE is written in every case, so the set must hold at least one condition; outputs and
// inputs both provide it.
QString MovementSet::select(const QString& columns, const QString& groupBy) const
{
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral("\n  FROM ") + from + QStringLiteral("\n WHERE ") + where;
    if (!groupBy.isEmpty())
        sql += QStringLiteral("\n GROUP BY ") + groupBy;
    return sql;
}

// Cross joins the month numbers G with a one-row subquery A that holds the resolved year. With the
// clock in 2024, :ANO 25 gives 2000 + 25 = 2025, while 99 gives 2099 - 100 = 1999; with the clock
// in 2060, 30 gives 2030 + 100 = 2130. A year outside 0 to 99 passes unchanged.
QString ReportBlocks::calendarGenerator() const
{
    // The year is read as the ERP reads '01/01/' || :ANO with the mask DD/MM/RRRR: a year of one
    // or two digits lands in the century that the server's clock makes nearest (00-49 and 50-99).
    const QString day = m_d.firstOfMonth(QStringLiteral("A.ANO"), QStringLiteral("G.N"));
    return SqlTemplate(QStringLiteral(
                           "SELECT {MES} AS MES, {ANO} AS ANO, {NOME} AS MES_EXTENSO,\n"
                           "       {INICIO} AS DATA_INICIO, {FINAL} AS DATA_FINAL\n"
                           "  FROM {MESES},\n"
                           "       (SELECT CASE WHEN P.ANO BETWEEN 0 AND 99\n"
                           "                    THEN (P.ATUAL / 100) * 100 + P.ANO\n"
                           "                         + CASE WHEN P.ANO < 50 AND P.ATUAL % 100 >= 50 THEN 100\n"
                           "                                WHEN P.ANO >= 50 AND P.ATUAL % 100 < 50 THEN -100\n"
                           "                                ELSE 0 END\n"
                           "                    ELSE P.ANO END AS ANO\n"
                           "          FROM (SELECT {ANO_PARAMETRO} AS ANO, {ANO_SERVIDOR} AS ATUAL{DUAL}) P) A"))
        .set(QStringLiteral("MES"), m_d.twoDigits(QStringLiteral("G.N")))
        .set(QStringLiteral("ANO"), m_d.fourDigits(QStringLiteral("A.ANO")))
        .set(QStringLiteral("NOME"), m_d.monthName(QStringLiteral("G.N")))
        .set(QStringLiteral("INICIO"), day)
        .set(QStringLiteral("FINAL"), m_d.lastDayOfMonth(day))
        .set(QStringLiteral("MESES"), m_d.monthNumbers(QStringLiteral("G")))
        .set(QStringLiteral("ANO_PARAMETRO"), m_d.integerPart(m_d.numberBind(QStringLiteral("ANO"))))
        .set(QStringLiteral("ANO_SERVIDOR"), m_d.serverYear())
        .set(QStringLiteral("DUAL"), m_d.fromDual())
        .text();
}

// The generator is wrapped in an outer SELECT because the filter tests MES, a computed column that
// a WHERE of the same level could not name.
QString ReportBlocks::calendar() const
{
    return SqlTemplate(QStringLiteral("(SELECT GERADOR.MES, GERADOR.ANO, GERADOR.MES_EXTENSO, GERADOR.DATA_INICIO, GERADOR.DATA_FINAL\n"
                                      "  FROM ({GERADOR}) GERADOR\n"
                                      " WHERE {FILTRO})"))
        .set(QStringLiteral("GERADOR"), calendarGenerator())
        .set(QStringLiteral("FILTRO"), monthFilter(QStringLiteral("GERADOR")))
        .text();
}

QString ReportBlocks::monthFilter(const QString& cal) const
{
    // DECODE(NVL(:MES,0),0,MES,:MES): the text is compared with the number 0 as a number, so
    // "00", "0" and null keep every month, and a text that is no number fails as on the ERP.
    const QString mes = m_d.textBind(QStringLiteral("MES"));
    // With "05" the number is 5, so only the row whose MES is '05' passes. With "5" the number is
    // 5 as well, but the text '5' equals no two-digit month and the calendar is empty. With "00"
    // each MES is compared with itself, which holds for every row.
    return SqlTemplate(QStringLiteral("{CAL}.MES = CASE WHEN {NUMERO} = 0 THEN {CAL}.MES ELSE {MES} END"))
        .set(QStringLiteral("CAL"), cal)
        .set(QStringLiteral("NUMERO"), m_d.textToNumber(QStringLiteral("COALESCE(") + m_d.emptyAsNull(mes) + QStringLiteral(", '0')")))
        .set(QStringLiteral("MES"), mes)
        .text();
}

// E is the row of the chosen company and T each company with the same trimmed CGC, so the chosen
// one is found through its own CGC as well.
QString ReportBlocks::companyScope(const QString& companyColumn) const
{
    // A blank CGC trims to an empty text, which the ERP holds as null: it matches nothing.
    return SqlTemplate(QStringLiteral("{COLUNA} IN (SELECT T.CODIGO_EMPRESA\n"
                                      "                 FROM KAVRO_FIS.EMPRESA T, KAVRO_FIS.EMPRESA E\n"
                                      "                WHERE {CGC_T} = {CGC_E}\n"
                                      "                  AND E.CODIGO_EMPRESA = {EMPRESA})"))
        .set(QStringLiteral("COLUNA"), companyColumn)
        .set(QStringLiteral("CGC_T"), m_d.emptyAsNull(QStringLiteral("TRIM(T.CGC)")))
        .set(QStringLiteral("CGC_E"), m_d.emptyAsNull(QStringLiteral("TRIM(E.CGC)")))
        .set(QStringLiteral("EMPRESA"), m_d.numberBind(QStringLiteral("CODIGO_EMPRESA")))
        .text();
}

QString ReportBlocks::situationFilter(const QString& doc) const
{
    // NOT IN over a null is neither true nor false, so the WHERE drops a document without a
    // situation; turning an empty text into null first gives both the same result.
    return m_d.emptyAsNull(doc + QStringLiteral(".SITUACAO_NFE")) + QStringLiteral(" NOT IN ('C', 'G')");
}

// For March, an item of 31 March at 23:59 still counts and one of 1 April at 00:00 does not, so no
// item falls in two months. The text names CALENDARIO, so a set must give its months that alias.
QString ReportBlocks::monthMembership(const QString& dateColumn) const
{
    // From the first day at midnight up to, not including, the day after the last day: the whole
    // last day belongs to the month.
    return dateColumn + QStringLiteral(" >= CALENDARIO.DATA_INICIO AND ") + dateColumn + QStringLiteral(" < ")
           + m_d.dayAfter(QStringLiteral("CALENDARIO.DATA_FINAL"));
}

QString ReportBlocks::icmsGroupItemMatch() const
{
    // These are inner joins: an item without a product, a customer state or a group item leaves
    // the set, and one that matches several group items is repeated for each. The text begins with
    // a line break so that it can be appended to a FROM.
    return QStringLiteral(
        "\n  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL"
        "\n  JOIN KAVRO_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
        "\n  JOIN KAVRO_MAT.ESTADO EST ON EST.UF = NSI.UF_CLIENTE"
        "\n  JOIN KAVRO_VEN.ITEM_GRUPO_ICMS IG ON IG.SEQUENCIAL_GRUPO_ICMS = P.SEQUENCIAL_GRUPO_ICMS"
        "\n                                   AND IG.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO"
        "\n                                   AND IG.DESTINO = EST.CODIGO_REGIAO_UF");
}

MovementSet ReportBlocks::outputs(const QString& dateColumn) const
{
    MovementSet s;
    // Repeats the alias given to the view below; statements prefix their columns with it, so the
    // two must change together.
    s.documento = QStringLiteral("NSI");
    s.from = calendar() + QStringLiteral(" CALENDARIO\n  JOIN KAVRO_FIS.V_NOTA_SAIDA_ICMS NSI ON ")
             + monthMembership(QStringLiteral("NSI.") + dateColumn);
    s.where = situationFilter(QStringLiteral("NSI")) + QStringLiteral("\n   AND ") + companyScope(QStringLiteral("NSI.CODIGO_EMPRESA"));
    return s;
}

MovementSet ReportBlocks::inputs(const QString& dateColumn) const
{
    MovementSet s;
    s.documento = QStringLiteral("NEI");
    s.from = calendar() + QStringLiteral(" CALENDARIO\n  JOIN KAVRO_FIS.V_NOTA_ENTRADA_ICMS NEI ON ")
             + monthMembership(QStringLiteral("NEI.") + dateColumn);
    s.where = situationFilter(QStringLiteral("NEI")) + QStringLiteral("\n   AND ") + companyScope(QStringLiteral("NEI.CODIGO_EMPRESA"));
    return s;
}

// Sets A, B, E and F assign an item to its month by issue date, the others by DATA_SAIDA_ENTRADA.
// A and B, like E and F, share their base and their joins up to the group item and differ only in
// what follows; the statements rely on this to read each pair in one pass.
MovementSet ReportBlocks::set(Conjunto c) const
{
    const QString emissao = QStringLiteral("DATA_EMISSAO");
    const QString saidaEntrada = QStringLiteral("DATA_SAIDA_ENTRADA");
    const QString and_ = QStringLiteral("\n   AND ");
    MovementSet s;
    switch (c) {
    case Conjunto::A:
        s = outputs(emissao);
        s.from += icmsGroupItemMatch()
                  + QStringLiteral("\n  JOIN KAVRO_FIS.ESTORNO_CONSUMO_PROPRIO EC ON EC.SEQUENCIAL_ITEM_GRUPO_ICMS = IG.SEQUENCIAL_ITEM_GRUPO_ICMS");
        break;
    case Conjunto::B:
        s = outputs(emissao);
        s.from += icmsGroupItemMatch()
                  + QStringLiteral("\n  JOIN KAVRO_FIS.ESTORNO_FATURAMENTO_EFETIVO EF ON EF.SEQUENCIAL_ITEM_GRUPO_ICMS = IG.SEQUENCIAL_ITEM_GRUPO_ICMS");
        break;
    case Conjunto::C:
        s = inputs(saidaEntrada);
        s.from += QStringLiteral("\n  JOIN KAVRO_FIS.ESTORNO_CATEGORIA_ESCRITURADA EC"
                                 " ON EC.SEQUENCIAL_CATEGORIA_ENTRADA = NEI.SEQUENCIAL_CATEGORIA_ENTRADA");
        s.where += and_ + QStringLiteral("NEI.BASE_CALCULO_ICMS > 0");
        break;
    case Conjunto::D:
        s = outputs(saidaEntrada);
        s.from += QStringLiteral("\n  JOIN KAVRO_FIS.ESTORNO_CATEGORIA_DEVOLUCAO EC"
                                 " ON EC.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO");
        s.where += and_ + QStringLiteral("NSI.BASE_CALCULO_ICMS > 0");
        break;
    case Conjunto::E:
        s = outputs(emissao);
        s.from += icmsGroupItemMatch();
        s.where += and_ + QStringLiteral("NSI.VALOR_CREDITO_PRESUMIDO > 0");
        break;
    case Conjunto::F:
        s = outputs(emissao);
        // PARAMETRO_LIVROS takes the alias PL here because P already names PRODUTO in the joins of
        // icmsGroupItemMatch. Matching ID_PARAMETRO_LIVRO keeps to the configuration of the item's
        // own company.
        s.from += icmsGroupItemMatch()
                  + QStringLiteral("\n  JOIN KAVRO_FIS.PARAMETRO_LIVROS PL ON PL.CODIGO_EMPRESA = NSI.CODIGO_EMPRESA"
                                   "\n  JOIN KAVRO_FIS.ESTORNO_SAIDAS_SEM_RETORNO ES ON ES.SEQUENCIAL_ITEM_GRUPO_ICMS = IG.SEQUENCIAL_ITEM_GRUPO_ICMS"
                                   "\n                                              AND ES.ID_PARAMETRO_LIVRO = PL.ID_PARAMETRO_LIVRO");
        break;
    case Conjunto::G:
        // The exclusion list is read once, distinct, and joined: an item is zeroed when its
        // material is listed at least once for its configuration row, and counted once all the same.
        s = inputs(saidaEntrada);
        s.from += QStringLiteral(
            "\n  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = NEI.CODIGO_MATERIAL"
            "\n  JOIN KAVRO_FIS.PARAMETRO_LIVROS P ON P.CODIGO_EMPRESA = NEI.CODIGO_EMPRESA"
            "\n  JOIN KAVRO_FIS.ESTORNO_BENEF_ESCRITURADA EC ON EC.SEQUENCIAL_CATEGORIA_ENTRADA = NEI.SEQUENCIAL_CATEGORIA_ENTRADA"
            "\n                                             AND EC.ID_PARAMETRO_LIVRO = P.ID_PARAMETRO_LIVRO"
            "\n  LEFT JOIN (SELECT DISTINCT ID_ESTORNO_BENEF_ESCRITURADA, CODIGO_MATERIAL"
            "\n               FROM KAVRO_FIS.ESTORNO_MATERIAL_ESCRITURADA) EM"
            "\n    ON EM.ID_ESTORNO_BENEF_ESCRITURADA = EC.ID_ESTORNO_BENEF_ESCRITURADA"
            "\n   AND EM.CODIGO_MATERIAL = NEI.CODIGO_MATERIAL");
        s.where += and_ + QStringLiteral("NEI.BASE_CALCULO_ICMS > 0");
        // The LEFT JOIN leaves EM null for an item whose material is not listed, so its ICMS of,
        // say, 18.00 counts in full; a listed item stays in the set but counts 0. Only G and H set
        // this field here.
        s.icmsContado = QStringLiteral("CASE WHEN EM.ID_ESTORNO_BENEF_ESCRITURADA IS NULL THEN NEI.VALOR_ICMS ELSE 0 END");
        break;
    case Conjunto::H:
        s = outputs(saidaEntrada);
        s.from += QStringLiteral(
            "\n  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL"
            "\n  JOIN KAVRO_FIS.PARAMETRO_LIVROS P ON P.CODIGO_EMPRESA = NSI.CODIGO_EMPRESA"
            "\n  JOIN KAVRO_FIS.ESTORNO_BENEF_DEVOLUCAO EB ON EB.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO"
            "\n                                           AND EB.ID_PARAMETRO_LIVRO = P.ID_PARAMETRO_LIVRO"
            "\n  LEFT JOIN (SELECT DISTINCT ID_ESTORNO_BENEF_DEVOLUCAO, CODIGO_MATERIAL"
            "\n               FROM KAVRO_FIS.ESTORNO_MATERIAL_DEVOLUCAO) EM"
            "\n    ON EM.ID_ESTORNO_BENEF_DEVOLUCAO = EB.ID_ESTORNO_BENEF_DEVOLUCAO"
            "\n   AND EM.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL");
        s.where += and_ + QStringLiteral("NSI.BASE_CALCULO_ICMS > 0");
        s.icmsContado = QStringLiteral("CASE WHEN EM.ID_ESTORNO_BENEF_DEVOLUCAO IS NULL THEN NSI.VALOR_ICMS ELSE 0 END");
        break;
    }
    return s;
}

} // namespace estorno
