/*
 * Builds the SQL text that the report statements share; nothing here runs a query. The calendar
 * side goes from ano() through geradorCalendario() and calendario() to definicaoCalendario(). The
 * document side starts in conjunto(), which takes a base from documento() with its date, situation
 * and company conditions, then adds the tables, keys and filters of the requested set. Both sides
 * read :MES through parametroMes(), so the calendar rows and the date bounds select the same
 * months. The object keeps only a reference to the dialect, which must outlive it.
 */
#include "BlocosRelatorio.h"

#include "SqlTemplate.h"
#include "db/Dialect.h"

namespace estorno {

// With a server year of 2024, :ANO 24 gives 2000 + 24 = 2024, while 75 gives 2000 + 75 - 100 =
// 1975. With a server year of 2060, 10 gives 2000 + 10 + 100 = 2110. A value outside 0 to 99 is
// passed on unchanged. The outer parentheses matter, because pertenceAoMes() appends " + 1" to
// this text.
QString BlocosRelatorio::ano() const
{
    // The ERP reads '01/01/' || :ANO with the mask DD/MM/RRRR: a year of one or two digits lands
    // in the century that the server's clock makes nearest (00-49 and 50-99 around it). For a
    // four-digit year the condition is constant and the server folds the whole expression.
    return SqlTemplate(QStringLiteral("(CASE WHEN {ANO} BETWEEN 0 AND 99"
                                      " THEN ({ATUAL} / 100) * 100 + {ANO}"
                                      " + CASE WHEN {ANO} < 50 AND {ATUAL} % 100 >= 50 THEN 100"
                                      " WHEN {ANO} >= 50 AND {ATUAL} % 100 < 50 THEN -100 ELSE 0 END"
                                      " ELSE {ANO} END)"))
        .set(QStringLiteral("ANO"), m_d.integerPart(m_d.numberBind(QStringLiteral("ANO"))))
        .set(QStringLiteral("ATUAL"), m_d.serverYear())
        .text();
}

QString BlocosRelatorio::geradorCalendario() const
{
    // The key and the month name come from the same G.N, so they can't drift apart. MES is a
    // two-digit text because filtroMes() compares it with the text of :MES.
    return SqlTemplate(QStringLiteral("SELECT {MES} AS MES, {ANO} AS ANO, {NOME} AS MES_EXTENSO\n"
                                      "  FROM {MESES}"))
        .set(QStringLiteral("MES"), m_d.twoDigits(QStringLiteral("G.N")))
        .set(QStringLiteral("ANO"), m_d.fourDigits(ano()))
        .set(QStringLiteral("NOME"), m_d.monthName(QStringLiteral("G.N")))
        .set(QStringLiteral("MESES"), m_d.monthNumbers(QStringLiteral("G")))
        .text();
}

QString BlocosRelatorio::calendario() const
{
    // The generator is nested because a WHERE clause can't see the column aliases of its own
    // SELECT; from outside, GERADOR.MES is an ordinary column that the filter can name.
    return SqlTemplate(QStringLiteral("SELECT GERADOR.MES, GERADOR.ANO, GERADOR.MES_EXTENSO\n"
                                      "  FROM ({GERADOR}) GERADOR\n"
                                      " WHERE {FILTRO}"))
        .set(QStringLiteral("GERADOR"), geradorCalendario())
        .set(QStringLiteral("FILTRO"), filtroMes(QStringLiteral("GERADOR")))
        .text();
}

// The text has neither the leading WITH nor a trailing comma, so a statement can append further
// common tables after it.
QString BlocosRelatorio::definicaoCalendario() const
{
    // Materialised: the dozen rows are worked out once for every leg.
    return QStringLiteral("CALENDARIO AS MATERIALIZED (\n") + calendario() + QStringLiteral(")");
}

QString BlocosRelatorio::parametroMes() const
{
    // The order matters: an empty text becomes null, null becomes '0', and only then is the text
    // converted. Thus '' gives 0 and '03' gives 3, and the conversion never meets an empty text.
    return m_d.textToNumber(QStringLiteral("COALESCE(") + m_d.emptyAsNull(m_d.textBind(QStringLiteral("MES")))
                            + QStringLiteral(", '0')"));
}

// For example, '03' keeps March, but '3' keeps nothing: its number is not 0 and the key '03'
// differs from it. The alias `cal` must expose a MES column in that two-digit form.
QString BlocosRelatorio::filtroMes(const QString& cal) const
{
    // DECODE(NVL(:MES,0),0,MES,:MES): the text is compared with the number 0 as a number, so
    // "00", "0" and null keep every month, and a text that is no number fails as on the ERP;
    // otherwise the month key must equal the text.
    return SqlTemplate(QStringLiteral("({NUMERO} = 0 OR {CAL}.MES = {MES})"))
        .set(QStringLiteral("NUMERO"), parametroMes())
        .set(QStringLiteral("CAL"), cal)
        .set(QStringLiteral("MES"), m_d.textBind(QStringLiteral("MES")))
        .text();
}

QString BlocosRelatorio::mesEscolhido() const
{
    // Comparing the two-digit key with the raw text keeps this in step with filtroMes(): '03'
    // gives 3, while '3' and '13' both give -1. The zero test comes first so that a null :MES is
    // settled before the comparison with the text, which could never be true for it.
    return SqlTemplate(QStringLiteral("(CASE WHEN {NUMERO} = 0 THEN 0"
                                      " WHEN {NUMERO} BETWEEN 1 AND 12 AND {CHAVE} = {MES} THEN {INTEIRO}"
                                      " ELSE -1 END)"))
        .set(QStringLiteral("NUMERO"), parametroMes())
        .set(QStringLiteral("CHAVE"), m_d.twoDigits(parametroMes()))
        .set(QStringLiteral("MES"), m_d.textBind(QStringLiteral("MES")))
        .set(QStringLiteral("INTEIRO"), m_d.integerPart(parametroMes()))
        .text();
}

// E is the chosen company and T ranges over the companies with the same trimmed CGC, the chosen
// one included. IN is used rather than a join, so several matching rows can't multiply the
// documents. A company code that isn't registered yields an empty list and therefore no documents.
QString BlocosRelatorio::escopoEmpresas(const QString& companyColumn) const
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

QString BlocosRelatorio::filtroSituacao(const QString& doc) const
{
    // A missing situation needs no test of its own: NULL NOT IN (...) is unknown, and a WHERE
    // clause drops the row. Making an empty text null gives the same outcome on a server that
    // tells the two apart.
    return m_d.emptyAsNull(doc + QStringLiteral(".SITUACAO_NFE")) + QStringLiteral(" NOT IN ('C', 'G')");
}

QString BlocosRelatorio::pertenceAoMes(const QString& dateColumn) const
{
    // From the first day of the first selected month at midnight up to, not including, the day
    // after the last selected month: the whole of a month's last day belongs to it.
    const QString mes = mesEscolhido();
    // Both expressions are SQL text whose value is known only to the server, so the additions
    // below are written into the text as well. Their enclosing parentheses make " + 1" apply to
    // the whole CASE.
    const QString anoSql = ano();
    const QString first = m_d.firstOfMonth(anoSql, QStringLiteral("1"));
    const QString nextYear = m_d.firstOfMonth(anoSql + QStringLiteral(" + 1"), QStringLiteral("1"));
    // For 2024, month 3 gives 1 March up to 1 April. Month 12 ends on 1 January 2025 through the
    // year branch, since month 12 + 1 would not exist. Month 0 runs from 1 January 2024 to 1
    // January 2025. Month -1 gets 1 January 2024 as both bounds, an empty range, so no document
    // passes. The column itself stays bare on the left, which lets an index on it serve the range.
    return SqlTemplate(QStringLiteral("{DATA} >= (CASE WHEN {MES} > 0 THEN {INICIO_MES} ELSE {INICIO_ANO} END)\n"
                                      "   AND {DATA} < (CASE WHEN {MES} = 0 OR {MES} = 12 THEN {FIM_ANO}"
                                      " WHEN {MES} < 0 THEN {INICIO_ANO} ELSE {FIM_MES} END)"))
        .set(QStringLiteral("DATA"), dateColumn)
        .set(QStringLiteral("MES"), mes)
        .set(QStringLiteral("INICIO_MES"), m_d.firstOfMonth(anoSql, mes))
        .set(QStringLiteral("INICIO_ANO"), first)
        .set(QStringLiteral("FIM_ANO"), nextYear)
        .set(QStringLiteral("FIM_MES"), m_d.firstOfMonth(anoSql, mes + QStringLiteral(" + 1")))
        .text();
}

// Works only on a set whose document alias is NSI. Sets A, B, E and F call it on the same base,
// which leaves their `tabelas` and `condicoes` identical, as selectWeighted() demands; a table or
// condition added for just one of them would break that.
void BlocosRelatorio::grupoIcmsDoItem(ConjuntoMovimento& s) const
{
    // Order counts, because these become CROSS JOINs read as written: P is found through M, and IG
    // needs both P and EST. They are inner joins, so an item lacking any of these rows drops out.
    s.tabelas << QStringLiteral("KAVRO_MAT.MATERIAL M") << QStringLiteral("KAVRO_VEN.PRODUTO P")
              << QStringLiteral("KAVRO_MAT.ESTADO EST") << QStringLiteral("KAVRO_VEN.ITEM_GRUPO_ICMS IG");
    s.condicoes << QStringLiteral("M.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL")
                << QStringLiteral("P.CODIGO_MATERIAL = M.CODIGO_MATERIAL") << QStringLiteral("EST.UF = NSI.UF_CLIENTE")
                << QStringLiteral("IG.SEQUENCIAL_GRUPO_ICMS = P.SEQUENCIAL_GRUPO_ICMS")
                << QStringLiteral("IG.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO")
                << QStringLiteral("IG.DESTINO = EST.CODIGO_REGIAO_UF");
}

ConjuntoMovimento BlocosRelatorio::documento(const QString& view, const QString& alias, const QString& dateColumn) const
{
    ConjuntoMovimento s;
    s.documento = alias;
    // The month is taken from the same column that the date bounds test, so an item can't be let
    // in by one date and placed in a month by another.
    s.mes = m_d.monthOf(alias + QLatin1Char('.') + dateColumn);
    s.tabelas << view + QLatin1Char(' ') + alias;
    // select() and the combined forms write WHERE without checking for conditions; these three
    // guarantee that the list is never empty.
    s.condicoes << pertenceAoMes(alias + QLatin1Char('.') + dateColumn) << filtroSituacao(alias)
                << escopoEmpresas(alias + QStringLiteral(".CODIGO_EMPRESA"));
    return s;
}

ConjuntoMovimento BlocosRelatorio::conjunto(Conjunto c) const
{
    // The date decides the month in which an item counts: A, B, E and F go by issue, C, D, G and H
    // by exit or entry. Since it is part of the base conditions, two sets with different dates
    // can't be read in one pass.
    const QString emissao = QStringLiteral("DATA_EMISSAO");
    const QString saidaEntrada = QStringLiteral("DATA_SAIDA_ENTRADA");
    auto outputs = [&](const QString& date) {
        return documento(QStringLiteral("KAVRO_FIS.V_NOTA_SAIDA_ICMS"), QStringLiteral("NSI"), date);
    };
    auto inputs = [&](const QString& date) {
        return documento(QStringLiteral("KAVRO_FIS.V_NOTA_ENTRADA_ICMS"), QStringLiteral("NEI"), date);
    };
    const QString itemGrupo = QStringLiteral("IG.SEQUENCIAL_ITEM_GRUPO_ICMS");
    ConjuntoMovimento s;
    switch (c) {
    // A and B differ only in their configuration table. Their base and the item side of their key
    // are equal, so they meet the conditions of both selectWeighted() and taggedConfiguration().
    case Conjunto::A:
        s = outputs(emissao);
        grupoIcmsDoItem(s);
        s.configuracao << QStringLiteral("KAVRO_FIS.ESTORNO_CONSUMO_PROPRIO EC");
        s.chaves << qMakePair(QStringLiteral("EC.SEQUENCIAL_ITEM_GRUPO_ICMS"), itemGrupo);
        break;
    case Conjunto::B:
        s = outputs(emissao);
        grupoIcmsDoItem(s);
        s.configuracao << QStringLiteral("KAVRO_FIS.ESTORNO_FATURAMENTO_EFETIVO EF");
        s.chaves << qMakePair(QStringLiteral("EF.SEQUENCIAL_ITEM_GRUPO_ICMS"), itemGrupo);
        break;
    case Conjunto::C:
        s = inputs(saidaEntrada);
        s.configuracao << QStringLiteral("KAVRO_FIS.ESTORNO_CATEGORIA_ESCRITURADA EC");
        s.chaves << qMakePair(QStringLiteral("EC.SEQUENCIAL_CATEGORIA_ENTRADA"),
                              QStringLiteral("NEI.SEQUENCIAL_CATEGORIA_ENTRADA"));
        s.configuracaoAntes = true;
        // A null base is left out along with zero and negative ones, since the comparison is then
        // unknown.
        s.filtros << QStringLiteral("NEI.BASE_CALCULO_ICMS > 0");
        break;
    case Conjunto::D:
        s = outputs(saidaEntrada);
        s.configuracao << QStringLiteral("KAVRO_FIS.ESTORNO_CATEGORIA_DEVOLUCAO EC");
        s.chaves << qMakePair(QStringLiteral("EC.SEQUENCIAL_CATEGORIA_PEDIDO"),
                              QStringLiteral("NSI.SEQUENCIAL_CATEGORIA_PEDIDO"));
        s.configuracaoAntes = true;
        s.filtros << QStringLiteral("NSI.BASE_CALCULO_ICMS > 0");
        break;
    case Conjunto::E:
        s = outputs(emissao);
        grupoIcmsDoItem(s);
        // This set has no configuration, so an item counts once and weighs 1 in the weighted form.
        // The test sits in `filtros` rather than `condicoes` so that the base stays equal to that
        // of A, B and F.
        s.filtros << QStringLiteral("NSI.VALOR_CREDITO_PRESUMIDO > 0");
        break;
    case Conjunto::F:
        s = outputs(emissao);
        grupoIcmsDoItem(s);
        s.configuracao << QStringLiteral("KAVRO_FIS.PARAMETRO_LIVROS PL")
                       << QStringLiteral("KAVRO_FIS.ESTORNO_SAIDAS_SEM_RETORNO ES");
        // PL carries the company and ES the group item, so the two tables must be tied together
        // before the keys apply. With the company key, an item matches only the rows configured
        // for its own company.
        s.configuracaoInterna << QStringLiteral("ES.ID_PARAMETRO_LIVRO = PL.ID_PARAMETRO_LIVRO");
        s.chaves << qMakePair(QStringLiteral("ES.SEQUENCIAL_ITEM_GRUPO_ICMS"), itemGrupo)
                 << qMakePair(QStringLiteral("PL.CODIGO_EMPRESA"), QStringLiteral("NSI.CODIGO_EMPRESA"));
        break;
    case Conjunto::G:
        // The exclusion list is read once, distinct, and joined: an item is zeroed when its
        // material is listed at least once for its configuration row, and counted once all the same.
        s = inputs(saidaEntrada);
        s.tabelas << QStringLiteral("KAVRO_MAT.MATERIAL M");
        s.condicoes << QStringLiteral("M.CODIGO_MATERIAL = NEI.CODIGO_MATERIAL");
        s.configuracao << QStringLiteral("KAVRO_FIS.PARAMETRO_LIVROS P")
                       << QStringLiteral("KAVRO_FIS.ESTORNO_BENEF_ESCRITURADA EC");
        s.configuracaoInterna << QStringLiteral("EC.ID_PARAMETRO_LIVRO = P.ID_PARAMETRO_LIVRO");
        s.chaves << qMakePair(QStringLiteral("P.CODIGO_EMPRESA"), QStringLiteral("NEI.CODIGO_EMPRESA"))
                 << qMakePair(QStringLiteral("EC.SEQUENCIAL_CATEGORIA_ENTRADA"),
                              QStringLiteral("NEI.SEQUENCIAL_CATEGORIA_ENTRADA"));
        s.configuracaoAntes = true;
        s.filtros << QStringLiteral("NEI.BASE_CALCULO_ICMS > 0");
        // The ON clause names both EC and NEI, so this join has to follow them in the FROM clause;
        // select() places it after all the inner joins. A set with an exclusion is refused by the
        // weighted and tagged forms.
        s.exclusao = QStringLiteral("LEFT JOIN (SELECT DISTINCT ID_ESTORNO_BENEF_ESCRITURADA, CODIGO_MATERIAL"
                                    "\n              FROM KAVRO_FIS.ESTORNO_MATERIAL_ESCRITURADA) EM"
                                    "\n   ON EM.ID_ESTORNO_BENEF_ESCRITURADA = EC.ID_ESTORNO_BENEF_ESCRITURADA"
                                    "\n  AND EM.CODIGO_MATERIAL = NEI.CODIGO_MATERIAL");
        // Exclusion is judged per configuration row: an item with ICMS 50 that matches two rows
        // and is excluded under one yields 50 and 0. The row stays either way, so other columns
        // still see it.
        s.icmsContado = QStringLiteral("CASE WHEN EM.ID_ESTORNO_BENEF_ESCRITURADA IS NULL THEN NEI.VALOR_ICMS ELSE 0 END");
        break;
    // The counterpart of G on the output side: the order category replaces the entry category and
    // the aliases are NSI and EB. A change to the exclusion rule in one usually has to be carried
    // over to the other.
    case Conjunto::H:
        s = outputs(saidaEntrada);
        s.tabelas << QStringLiteral("KAVRO_MAT.MATERIAL M");
        s.condicoes << QStringLiteral("M.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL");
        s.configuracao << QStringLiteral("KAVRO_FIS.PARAMETRO_LIVROS P")
                       << QStringLiteral("KAVRO_FIS.ESTORNO_BENEF_DEVOLUCAO EB");
        s.configuracaoInterna << QStringLiteral("EB.ID_PARAMETRO_LIVRO = P.ID_PARAMETRO_LIVRO");
        s.chaves << qMakePair(QStringLiteral("P.CODIGO_EMPRESA"), QStringLiteral("NSI.CODIGO_EMPRESA"))
                 << qMakePair(QStringLiteral("EB.SEQUENCIAL_CATEGORIA_PEDIDO"),
                              QStringLiteral("NSI.SEQUENCIAL_CATEGORIA_PEDIDO"));
        s.configuracaoAntes = true;
        s.filtros << QStringLiteral("NSI.BASE_CALCULO_ICMS > 0");
        s.exclusao = QStringLiteral("LEFT JOIN (SELECT DISTINCT ID_ESTORNO_BENEF_DEVOLUCAO, CODIGO_MATERIAL"
                                    "\n              FROM KAVRO_FIS.ESTORNO_MATERIAL_DEVOLUCAO) EM"
                                    "\n   ON EM.ID_ESTORNO_BENEF_DEVOLUCAO = EB.ID_ESTORNO_BENEF_DEVOLUCAO"
                                    "\n  AND EM.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL");
        s.icmsContado = QStringLiteral("CASE WHEN EM.ID_ESTORNO_BENEF_DEVOLUCAO IS NULL THEN NSI.VALOR_ICMS ELSE 0 END");
        break;
    }
    return s;
}

} // namespace estorno
