/*
 * Builds the text of the synthetic and analytic report statements from movement sets and the
 * dialect's spellings. sqlRelatorio enters through statement, which picks one builder by variant.
 * Each builder reduces its sets to legs with a common column list, joins them with UNION ALL under
 * the name TMP, and sums TMP by month to derive credit, factor and reversal through the shared
 * month rules. The synthetic builders add a leg of zeros from the calendar and return month rows;
 * the analytic ones keep the detail rows and set the month's figures beside them. Column order
 * must agree among the legs, since a union matches by position.
 */
#include "ReportStatements.h"

#include "SqlTemplate.h"
#include "db/Dialect.h"

#include <QHash>
#include <stdexcept>

namespace estorno {

namespace {

using Columns = QHash<QString, QString>;

// "expr AS NAME" for each name, in the order given; every name must have an expression.
QString selectList(const QStringList& names, const Columns& exprs, const QString& indent = QStringLiteral("       "))
{
    QStringList parts;
    for (const QString& name : names) {
        const auto it = exprs.constFind(name);
        // A name missing from exprs stops the build here, instead of reaching the server as a
        // column without a value.
        if (it == exprs.constEnd())
            throw std::logic_error("report column without expression: " + name.toStdString());
        // An expression that is the name itself, or ends in it after a dot, already yields that
        // column name: NSI.CFOP stays as it is, while NSI.DESCRICAO becomes NSI.DESCRICAO AS
        // DESCRICAO_PRODUTO. A compound expression must not end in a dot and its own name, or it
        // would go without an alias.
        parts << (it.value() == name || it.value().endsWith(QLatin1Char('.') + name) ? it.value()
                                                                                     : it.value() + QStringLiteral(" AS ") + name);
    }
    return parts.join(QStringLiteral(",\n") + indent);
}

// UNION ALL keeps equal rows apart. A plain UNION would merge two items with the same figures, and
// the sums taken over the legs would fall short.
QString unionAll(const QStringList& legs)
{
    return legs.join(QStringLiteral("\n UNION ALL\n"));
}

// Document columns of an item row of the analytic statements, read from NSI or NEI. Inputs give
// their entry category in the places of the order category.
Columns documentColumns(const MovementSet& s)
{
    const QString& doc = s.documento;
    const bool input = doc == QLatin1String("NEI");
    Columns c;
    for (const char* name : {"DOCUMENTO", "ESPECIE", "SERIE", "DATA_EMISSAO", "CATEGORIA", "CODIGO_MATERIAL", "CODIGO_PRODUTO",
                             "VALOR_CONTABIL", "CST_ICMS", "CFOP", "BASE_CALCULO_ICMS", "ALIQUOTA_ICMS", "ALIQUOTA_REDUCAO_ICMS",
                             "VALOR_ICMS", "CODIGO_EMPRESA", "ID_NOTA_FISCAL", "NUMERO_ITEM"})
        c.insert(QLatin1String(name), doc + QLatin1Char('.') + QLatin1String(name));
    c.insert(QStringLiteral("DESCRICAO_PRODUTO"), doc + QStringLiteral(".DESCRICAO"));
    c.insert(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"),
             doc + (input ? QStringLiteral(".SEQUENCIAL_CATEGORIA_ENTRADA") : QStringLiteral(".SEQUENCIAL_CATEGORIA_PEDIDO")));
    c.insert(QStringLiteral("DESCRICAO_CATEGORIA_PEDIDO"),
             doc + (input ? QStringLiteral(".DESCRICAO_CATEGORIA_ENTRADA") : QStringLiteral(".DESCRICAO_CATEGORIA_PEDIDO")));
    c.insert(QStringLiteral("MES"), s.mes);
    return c;
}

// Turns a text into an SQL literal; each quote inside it is doubled, so a'b becomes 'a''b' and
// does not end the literal early.
QString quoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Callers write long lists as adjacent literals, each but the last ending in a blank; without that
// blank the last name of one and the first of the next would fuse. Repeated blanks do no harm,
// since empty parts are skipped.
QStringList split(const char* names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Calls the builder that the variant's description names by a pointer to member, so a new variant
// needs an entry there and no branch here.
QString ReportStatements::statement(Variante v) const
{
    return (this->*descricao(v).statement)();
}

// ---- month rules ----------------------------------------------------------------------------

QString ReportStatements::soma(const QString& amount) const
{
    return m_b.dialect().decimalSum(amount);
}

// Sums each side before subtracting: booked amounts of 1000 and 200 with a return of 150 give 1200
// - 150 = 1050. The arguments are expressions of single rows, so the result belongs in a query
// that aggregates them.
QString ReportStatements::credito(const QString& escriturado, const QString& devolucao) const
{
    return m_b.dialect().decimalDifference(soma(escriturado), soma(devolucao));
}

// The factor is a fraction: consumption of 50 in a turnover of 200 gives 0.25, which the
// statements show as 25 after multiplying by 100. The test keeps a zero divisor away from the
// quotient, and a null, zero or negative amount on either side gives 0, because the condition is
// then not true.
QString ReportStatements::fatorConsumo(const QString& consumo, const QString& faturamento) const
{
    return QStringLiteral("CASE WHEN ") + consumo + QStringLiteral(" > 0 AND ") + faturamento + QStringLiteral(" > 0 THEN ")
           + m_b.dialect().decimalQuotient(consumo, faturamento) + QStringLiteral(" ELSE 0 END");
}

// With a credit of 1000, consumption of 50 and turnover of 200 the result is 1000 * 50 / 200 =
// 250. The factor only decides whether there is anything to reverse: fatorConsumo gives 0 whenever
// the turnover is not positive, so the division is reached only with a usable divisor.
QString ReportStatements::icmsEstornarConsumo(const QString& credito, const QString& consumo, const QString& faturamento,
                                              const QString& fator) const
{
    // The credit times the factor, multiplied before it is divided: the exact amount, kept to
    // kUnrounded places so that the printed cent is the exact amount's.
    return QStringLiteral("CASE WHEN COALESCE(") + fator + QStringLiteral(", 0) = 0 THEN 0 ELSE ")
           + m_b.dialect().decimalProductQuotient(credito, consumo, faturamento, kUnrounded) + QStringLiteral(" END");
}

// Wraps the server's average for one company, year and month in a rounding to three places. tipo
// goes in as a quoted one-letter text; the callers pass 'B' with the benefited outputs and 'R'
// with the outputs without return. Factor and reversal both start from this rounded value.
QString ReportStatements::media(const QString& empresa, const QString& ano, const QString& mes, const QString& valor,
                                char tipo) const
{
    const db::Dialect& d = m_b.dialect();
    return d.decimalRound(d.mediaCreditosProporcional(empresa, ano, mes, valor, quoted(QString(QLatin1Char(tipo)))), 3);
}

// A null, zero or negative average is replaced by 1, so that neither the factor nor the reversal
// divides by zero; the factor then equals the average of the benefited outputs itself, so averages
// of 30 and 0 give 30 / 1 = 30, while 30 and 120 give 0.25.
QString ReportStatements::divisorCredito(const QString& mediaSemRetorno)
{
    return QStringLiteral("CASE WHEN ") + mediaSemRetorno + QStringLiteral(" > 0 THEN ") + mediaSemRetorno + QStringLiteral(" ELSE 1 END");
}

QString ReportStatements::fatorCredito(const QString& mediaSaidas, const QString& mediaSemRetorno) const
{
    return m_b.dialect().decimalQuotient(mediaSaidas, divisorCredito(mediaSemRetorno));
}

// A credit of 1.05 with averages of 1 and 30 gives 1.05 * 1 / 30 = 0.035, rounded to 0.04.
// Dividing first would give 0.0333 cut at some place, and 1.05 times that falls just below the
// half cent and rounds to 0.03. The divisor is the one fatorCredito uses, so amount and factor
// rest on the same averages.
QString ReportStatements::estornoCredito(const QString& credito, const QString& mediaSaidas, const QString& mediaSemRetorno,
                                         const QString& fator) const
{
    // A factor of 0 reverses nothing; a null factor leaves the amount null. The credit is
    // multiplied by the average before the division, so that an exact half cent goes away from zero.
    return QStringLiteral("CASE WHEN ") + fator + QStringLiteral(" = 0 THEN 0 ELSE ")
           + m_b.dialect().decimalProductQuotient(credito, mediaSaidas, divisorCredito(mediaSemRetorno), 2) + QStringLiteral(" END");
}

// Holds the one definition of the listing's order, each key with the report column and the plain
// source it comes from. integerLead is false where the order also serves a window: that order has
// to begin with the month key by which the window is partitioned, so that one sort can do for
// both.
QList<ReportStatements::SortKey> ReportStatements::analyticKeys(bool integerLead) const
{
    const db::Dialect& d = m_b.dialect();
    QList<SortKey> keys;
    // Month, type and date folded into one integer ahead of them: a long listing's sort decides
    // nearly every comparison on it, and the keys after it order its ties (rows of one document,
    // dates beyond its span) exactly as before.
    const QString seconds = d.sortSeconds(QStringLiteral("TMP.DATA_EMISSAO"));
    // Month 03 and type 2 give (3 * 10 + 2) * span + seconds, so a later month outranks any type,
    // and a later type any date within the span. The type must stay below 10 for this; the legs
    // use numbers from 0 to 4. When the dialect gives an empty text for the seconds, the separate
    // keys do the sorting alone. The folded key has no report column, so sortedListing reads none
    // from it.
    if (integerLead && !seconds.isEmpty())
        keys << SortKey{QStringLiteral("(CAST(TMP.MES AS bigint) * 10 + TMP.ORDER_TIPO) * %1 + %2")
                            .arg(db::Dialect::sortSecondsSpan)
                            .arg(seconds),
                        QString(), QString(), false};
    // Month, type, date, document, product, then the item itself (the groups of invoice rows by
    // their CST and CFOP), so that the same rows come in the same order from every server and run.
    // The month's name follows from the month and the month is two digits: compared byte by byte,
    // with nothing else to break its ties, the order is the same and the server's sort cheaper.
    auto column = [&](const char* name, bool text) {
        const QString c = QStringLiteral("TMP.") + QLatin1String(name);
        keys << SortKey{text ? d.bytewiseText(c) : c, QLatin1String(name), c, text};
    };
    column("MES", true);
    column("ORDER_TIPO", false);
    column("DATA_EMISSAO", false);
    column("ID_NOTA_FISCAL", false);
    column("DESCRICAO_PRODUTO", true);
    column("NUMERO_ITEM", false);
    column("CST_ICMS", true);
    column("CFOP", false);
    return keys;
}

// Rows with a null key come after the others at that key. The invoice rows of analiticoCredito
// have no product or item number, so among rows of one document they are told apart by CST and
// CFOP.
QString ReportStatements::analyticOrder(bool integerLead) const
{
    QStringList order;
    for (const SortKey& key : analyticKeys(integerLead))
        order << m_b.dialect().ascendingNullsLast(key.expr);
    return order.join(QStringLiteral(", "));
}

QString ReportStatements::sortedListing(const QStringList& names, const QHash<QString, QString>& exprs, const QString& from) const
{
    const db::Dialect& d = m_b.dialect();
    if (!d.sortsKeysAheadOfRow())
        return QStringLiteral("SELECT ") + selectList(names, exprs) + QLatin1Char('\n') + from + QStringLiteral("\n ORDER BY ")
               + analyticOrder(true);
    // The rows are sorted with their keys as their first columns, those of fixed width ahead of
    // the texts, so that the server reaches each key without walking the row's texts. A report
    // column that is a key as it stands is read from its key, so that the rows sorted carry it once.
    const QList<SortKey> keys = analyticKeys(true);
    // The number in CHAVEn is the key's rank in the order, not its place in the row. With the
    // integer lead the row begins with CHAVE1, CHAVE3, CHAVE4, CHAVE5, CHAVE7 and CHAVE9 and goes
    // on with the texts CHAVE2, CHAVE6 and CHAVE8, while the sort still runs from 1 to 9.
    QStringList head;
    for (const bool text : {false, true})
        for (int i = 0; i < keys.size(); ++i)
            if (keys.at(i).text == text)
                head << QStringLiteral("%1 AS CHAVE%2").arg(keys.at(i).expr).arg(i + 1);
    QStringList inner;
    QStringList outer;
    QHash<QString, QString> fromKey;
    for (int i = 0; i < keys.size(); ++i) {
        const QString chave = QStringLiteral("CHAVE%1").arg(i + 1);
        inner << d.ascendingNullsLast(chave);
        outer << d.ascendingNullsLast(QStringLiteral("LISTAGEM.") + chave);
        const SortKey& k = keys.at(i);
        // Only an expression identical to the key's source is taken over: TMP.CFOP is read from
        // its key, whereas a computed column keeps its own expression. A key that the report does
        // not show may be recorded too, but the loop over names does not ask for it.
        if (!k.column.isEmpty() && exprs.value(k.column) == k.source)
            fromKey.insert(k.column, chave);
    }
    QStringList columns;
    QStringList rest;
    // Columns taken from a key are renamed back, as in LISTAGEM.CHAVE2 AS MES, so the reader gets
    // the columns in the order of names. The others go into rest and are selected beside the keys;
    // at least one must remain, since the text before them ends in a comma.
    for (const QString& name : names) {
        const QString chave = fromKey.value(name);
        columns << (chave.isEmpty() ? QStringLiteral("LISTAGEM.") + name : QStringLiteral("LISTAGEM.%1 AS %2").arg(chave, name));
        if (chave.isEmpty())
            rest << name;
    }
    // The inner ORDER BY makes the server sort the rows in that shape; the outer one keeps the
    // order promised to the reader, and the server sees it already holds and sorts no second time.
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral("\n  FROM (SELECT ")
           + head.join(QStringLiteral(",\n               ")) + QStringLiteral(",\n               ")
           + selectList(rest, exprs, QStringLiteral("               ")) + QLatin1Char('\n') + from + QStringLiteral("\n         ORDER BY ")
           + inner.join(QStringLiteral(", ")) + QStringLiteral(") LISTAGEM\n ORDER BY ") + outer.join(QStringLiteral(", "));
}

// ---- own consumption ------------------------------------------------------------------------

QString ReportStatements::sinteticoConsumo() const
{
    // The position in this list is the column number given with each Soma below: 2 puts the booked
    // ICMS into VALOR_ICMS_ESCRITURADO, 3 the returns into VALOR_ICMS_DEVOLUCAO. A leg leaves
    // zeros in the columns it does not fill, so summing the union brings a month's four amounts
    // together in one row.
    const QStringList valores = split("VALOR_CONSUMO_PROPRIO VALOR_CONTABIL_FATURAMENTO VALOR_ICMS_ESCRITURADO VALOR_ICMS_DEVOLUCAO");
    // Gives every selected month one row of zeros, so that a month without movement still appears
    // in the report. Its columns are matched by position: the month, then one zero for each name
    // in valores.
    const QString calendarLeg = QStringLiteral("SELECT CALENDARIO.MES, 0, 0, 0, 0\n  FROM CALENDARIO");
    const QString tmp = unionAll({monthlyLeg({{Conjunto::A, QStringLiteral("NSI.VALOR_CONTABIL"), 0},
                                              {Conjunto::B, QStringLiteral("NSI.VALOR_CONTABIL"), 1}},
                                             valores, false),
                                  monthlyLeg({{Conjunto::C, QStringLiteral("NEI.VALOR_ICMS"), 2}}, valores, false),
                                  monthlyLeg({{Conjunto::D, QStringLiteral("NSI.VALOR_ICMS"), 3}}, valores, false), calendarLeg});
    const QString consumo = soma(QStringLiteral("TMP.VALOR_CONSUMO_PROPRIO"));
    const QString faturamento = soma(QStringLiteral("TMP.VALOR_CONTABIL_FATURAMENTO"));
    // The inner query groups the union by month and names the sums; the outer one works out the
    // reversal from those names instead of repeating the sums. The factor stays a fraction inside
    // and is multiplied by 100 only in the column shown. Booked ICMS of 1200, returns of 200,
    // consumption of 50 and turnover of 200 give a credit of 1000, a factor of 25 and a reversal
    // of 250.
    return SqlTemplate(QStringLiteral(
                           "WITH {CALENDARIO}\n"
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
        .set(QStringLiteral("ICMS_ESTORNAR"), icmsEstornarConsumo(QStringLiteral("ESTORNO.CREDITO"), QStringLiteral("ESTORNO.CONSUMO_PROPRIO"),
                                                                  QStringLiteral("ESTORNO.FATURAMENTO"), QStringLiteral("ESTORNO.FATOR")))
        .set(QStringLiteral("CONSUMO"), consumo)
        .set(QStringLiteral("FATURAMENTO"), faturamento)
        .set(QStringLiteral("ESCRITURADO"), soma(QStringLiteral("TMP.VALOR_ICMS_ESCRITURADO")))
        .set(QStringLiteral("DEVOLUCAO"), soma(QStringLiteral("TMP.VALOR_ICMS_DEVOLUCAO")))
        .set(QStringLiteral("CREDITO"), credito(QStringLiteral("TMP.VALOR_ICMS_ESCRITURADO"), QStringLiteral("TMP.VALOR_ICMS_DEVOLUCAO")))
        .set(QStringLiteral("FATOR"), fatorConsumo(consumo, faturamento))
        .set(QStringLiteral("CALENDARIO"), m_b.calendarDefinition())
        .set(QStringLiteral("TMP"), tmp)
        .set(QStringLiteral("ORDEM"), m_b.dialect().ascendingNullsLast(QStringLiteral("ESTORNO.MES")))
        .text();
}

QString ReportStatements::monthlyLeg(const QList<Soma>& somas, const QStringList& valores, bool porEmpresa) const
{
    // One leg adds up its items per month (and company) before the union: the statement's sums
    // are the same, and the union carries a few dozen rows instead of every item. Sets on the same
    // base are read in one pass, each item weighing as often as its set lists it.
    QList<MovementSet> sets;
    for (const Soma& soma : somas)
        sets << m_b.set(soma.conjunto);
    // The first set stands for all of them: its document alias, company column and month are used
    // in the select list, so sets passed together must have the same base. somas must not be
    // empty.
    const MovementSet& base = sets.first();
    const QString empresa = base.documento + QStringLiteral(".CODIGO_EMPRESA");
    Columns cols{{QStringLiteral("MES"), base.mes}, {QStringLiteral("CODIGO_EMPRESA"), empresa}};
    for (const QString& v : valores)
        cols.insert(v, QStringLiteral("0"));
    for (int i = 0; i < somas.size(); ++i) {
        // When one set is read alone, its joins already repeat an item for each configuration row.
        // Read together, the repeats are folded into a weight: an item of 100 listed twice by its
        // set adds 100 * 2 = 200, the same as two rows.
        const QString valor = sets.size() == 1 ? somas.at(i).valor : somas.at(i).valor + QStringLiteral(" * ") + MovementSet::peso(i);
        QString total = soma(valor);
        if (sets.size() > 1) {
            // Read apart, the leg of each other set would add a zero to this sum: where those
            // sets have items, a sum of nothing but null amounts is zero, not null.
            QStringList outros;
            for (int j = 0; j < somas.size(); ++j)
                if (j != i)
                    outros << MovementSet::peso(j);
            total = QStringLiteral("COALESCE(%1, CASE WHEN SUM(%2) > 0 THEN 0 END)").arg(total, outros.join(QStringLiteral(" + ")));
        }
        cols.insert(valores.at(somas.at(i).coluna), total);
    }
    // The company, when asked for, comes ahead of the month, which is the order that the calendar
    // leg of sinteticoCredito follows; without it the month leads, as in sinteticoConsumo.
    const QStringList names = (porEmpresa ? QStringList{QStringLiteral("CODIGO_EMPRESA")} : QStringList{}) + QStringList{QStringLiteral("MES")} + valores;
    const QString groupBy = porEmpresa ? empresa + QStringLiteral(", ") + base.mes : base.mes;
    if (sets.size() == 1)
        return base.select(selectList(names, cols), groupBy);
    return MovementSet::selectWeighted(sets, selectList(names, cols), groupBy);
}

QString ReportStatements::analiticoConsumo() const
{
    // Every leg is built from this one list, so their columns agree in place. ORDER_TIPO,
    // ID_NOTA_FISCAL and NUMERO_ITEM have to be in it because analyticKeys sorts by them.
    const QStringList tmpColumns =
        split("MES TIPO ORDER_TIPO DOCUMENTO ESPECIE SERIE DATA_EMISSAO CATEGORIA CODIGO_MATERIAL CODIGO_PRODUTO "
              "DESCRICAO_PRODUTO VALOR_CONTABIL CST_ICMS CFOP BASE_CALCULO_ICMS ALIQUOTA_ICMS ALIQUOTA_REDUCAO_ICMS VALOR_ICMS "
              "CODIGO_EMPRESA SEQUENCIAL_CATEGORIA_PEDIDO DESCRICAO_CATEGORIA_PEDIDO CONSUMO_PROPRIO FATURAMENTO ESCRITURADO "
              "DEVOLUCAO ID_NOTA_FISCAL NUMERO_ITEM");
    auto leg = [&](Conjunto c, const QString& tipo, int order, const QString& valueColumn, const QString& valor) {
        const MovementSet s = m_b.set(c);
        Columns cols = documentColumns(s);
        cols.insert(QStringLiteral("TIPO"), quoted(tipo));
        cols.insert(QStringLiteral("ORDER_TIPO"), QString::number(order));
        // All four amounts start at zero, and the leg's own value then replaces one of them. The
        // month's sums can thus run over the whole union without testing the type of a row.
        for (const char* v : {"CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO"})
            cols.insert(QLatin1String(v), m_b.dialect().decimalZero());
        cols.insert(valueColumn, valor);
        return s.select(selectList(tmpColumns, cols));
    };
    // Consumption and turnover outputs come from one pass over the outputs: the two sets share
    // their documents and ICMS group item, and their configuration rows, tagged, give both.
    const QList<MovementSet> saidas{m_b.set(Conjunto::A), m_b.set(Conjunto::B)};
    Columns both = documentColumns(saidas.first());
    // The tag is the position of the set in saidas, 0 for A and 1 for B, so it also serves as
    // ORDER_TIPO. An item of 100 in both sets yields a row with 100 as consumption and 0 as
    // turnover, and another the other way round.
    const QString consumo = MovementSet::conjunto() + QStringLiteral(" = 0");
    both.insert(QStringLiteral("TIPO"), QStringLiteral("CASE WHEN ") + consumo + QStringLiteral(" THEN ") + quoted(QStringLiteral("Faturamento - Consumo Próprio"))
                                            + QStringLiteral(" ELSE ") + quoted(QStringLiteral("Total Faturamento")) + QStringLiteral(" END"));
    both.insert(QStringLiteral("ORDER_TIPO"), MovementSet::conjunto());
    both.insert(QStringLiteral("CONSUMO_PROPRIO"), QStringLiteral("CASE WHEN ") + consumo + QStringLiteral(" THEN NSI.VALOR_CONTABIL ELSE 0 END"));
    both.insert(QStringLiteral("FATURAMENTO"), QStringLiteral("CASE WHEN ") + consumo + QStringLiteral(" THEN 0 ELSE NSI.VALOR_CONTABIL END"));
    both.insert(QStringLiteral("ESCRITURADO"), m_b.dialect().decimalZero());
    both.insert(QStringLiteral("DEVOLUCAO"), m_b.dialect().decimalZero());
    const QString tmp = unionAll(
        {MovementSet::selectTagged(saidas, selectList(tmpColumns, both), QStringLiteral("CONFIGURACAO_SAIDAS")),
         leg(Conjunto::C, QStringLiteral("ICMS - INSUMOS Escriturado"), 2, QStringLiteral("ESCRITURADO"), QStringLiteral("NEI.VALOR_ICMS")),
         leg(Conjunto::D, QStringLiteral("ICMS - INSUMOS Devolução"), 4, QStringLiteral("DEVOLUCAO"), QStringLiteral("NSI.VALOR_ICMS"))});

    // The month's credit, factor and amount are the same on every row of the month.
    const db::Dialect& d = m_b.dialect();
    Columns out;
    for (const QString& name : colunasRelatorio(Variante::AnaliticoConsumo))
        out.insert(name, QStringLiteral("TMP.") + name);
    out.insert(QStringLiteral("ALIQUOTA_ICMS"), QStringLiteral("COALESCE(TMP.ALIQUOTA_ICMS, 0)"));
    out.insert(QStringLiteral("ALIQUOTA_REDUCAO_ICMS"), QStringLiteral("COALESCE(TMP.ALIQUOTA_REDUCAO_ICMS, 0)"));
    if (d.windowSumsShareSort()) {
        // Summed over the month's rows beside them, in the one sort the listing needs anyway: the
        // item rows are neither kept aside nor read twice.
        const QString mes = QStringLiteral("MES_INTEIRO");
        auto doMes = [&](const char* coluna) { return QStringLiteral("SUM(TMP.%1) OVER %2").arg(QLatin1String(coluna), mes); };
        // No calendar is joined to the rows in this form, so the month's name is worked out from
        // its two digits.
        out.insert(QStringLiteral("MES_EXTENSO"), d.monthName(QStringLiteral("CAST(TMP.MES AS INTEGER)")));
        out.insert(QStringLiteral("FATOR"), QStringLiteral("TMP.FATOR * 100"));
        out.insert(QStringLiteral("ICMS_ESTORNAR"), icmsEstornarConsumo(QStringLiteral("TMP.CREDITO"), QStringLiteral("TMP.CONSUMO_MES"),
                                                                        QStringLiteral("TMP.FATURAMENTO_MES"), QStringLiteral("TMP.FATOR")));
        // The frame is spelled out because a window with an ORDER BY otherwise ends at the current
        // row and its ties: of two items of 10 and 30 the first would show 10 and the second 40,
        // instead of 40 on both. The same {ORDEM} stands in the window and at the end, and the
        // partition key is the order's first key, so one sort can serve both.
        return SqlTemplate(QStringLiteral(
                               "WITH CONFIGURACAO_SAIDAS AS {APARTE}(\n{CONFIGURACAO}),\n"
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
            .set(QStringLiteral("TMP"), tmp)
            .set(QStringLiteral("CONFIGURACAO"), MovementSet::taggedConfiguration(saidas))
            .set(QStringLiteral("APARTE"), d.helperTable())
            .set(QStringLiteral("CREDITO"), d.decimalDifference(doMes("ESCRITURADO"), doMes("DEVOLUCAO")))
            .set(QStringLiteral("CONSUMO"), doMes("CONSUMO_PROPRIO"))
            .set(QStringLiteral("FATURAMENTO"), doMes("FATURAMENTO"))
            .set(QStringLiteral("FATOR"), fatorConsumo(doMes("CONSUMO_PROPRIO"), doMes("FATURAMENTO")))
            .set(QStringLiteral("MES"), mes)
            .set(QStringLiteral("CHAVE_MES"), d.bytewiseText(QStringLiteral("TMP.MES")))
            .set(QStringLiteral("COLUNAS"), selectList(colunasRelatorio(Variante::AnaliticoConsumo), out))
            .set(QStringLiteral("ORDEM"), analyticOrder(false))
            .text();
    }

    // Worked out once per month (materialised) and joined to the rows.
    out.insert(QStringLiteral("MES_EXTENSO"), QStringLiteral("ESTORNO.MES_EXTENSO"));
    out.insert(QStringLiteral("CREDITO"), QStringLiteral("ESTORNO.CREDITO"));
    out.insert(QStringLiteral("FATOR"), QStringLiteral("ESTORNO.FATOR * 100"));
    out.insert(QStringLiteral("ICMS_ESTORNAR"), QStringLiteral("ESTORNO.ICMS_ESTORNAR"));
    // MENSAL adds up the rows of TMP by month, and ESTORNO adds the month's name and the amount to
    // reverse, one row per month. The listing then reads TMP again and attaches that row to each
    // item; the WHERE turns the CROSS JOIN into an inner join by MES. Since the item rows are the
    // only source of months, a month without movement does not appear, unlike in sinteticoConsumo.
    return SqlTemplate(QStringLiteral(
                           "WITH {CALENDARIO},\n"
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
        .set(QStringLiteral("CALENDARIO"), m_b.calendarDefinition())
        .set(QStringLiteral("TMP"), tmp)
        .set(QStringLiteral("CONFIGURACAO"), MovementSet::taggedConfiguration(saidas))
        .set(QStringLiteral("APARTE"), d.helperTable())
        .set(QStringLiteral("CREDITO"), credito(QStringLiteral("TMP.ESCRITURADO"), QStringLiteral("TMP.DEVOLUCAO")))
        .set(QStringLiteral("CONSUMO"), soma(QStringLiteral("TMP.CONSUMO_PROPRIO")))
        .set(QStringLiteral("FATURAMENTO"), soma(QStringLiteral("TMP.FATURAMENTO")))
        .set(QStringLiteral("FATOR"), fatorConsumo(soma(QStringLiteral("TMP.CONSUMO_PROPRIO")), soma(QStringLiteral("TMP.FATURAMENTO"))))
        .set(QStringLiteral("ICMS_ESTORNAR"), icmsEstornarConsumo(QStringLiteral("MENSAL.CREDITO"), QStringLiteral("MENSAL.CONSUMO_PROPRIO"),
                                                                  QStringLiteral("MENSAL.FATURAMENTO"), QStringLiteral("MENSAL.FATOR")))
        .set(QStringLiteral("LISTAGEM"), sortedListing(colunasRelatorio(Variante::AnaliticoConsumo), out,
                                                       QStringLiteral("  FROM TMP\n CROSS JOIN ESTORNO\n WHERE ESTORNO.MES = TMP.MES")))
        .text();
}

// ---- credit reversal ------------------------------------------------------------------------

QString ReportStatements::sinteticoCredito() const
{
    const QStringList valores = split("SAIDAS_BENEFICIADAS SAIDA_SEM_RETORNO ESCRITURADO DEVOLUCAO");
    // Only the chosen company gets a row of zeros for each selected month. Another company of the
    // scope appears just in the months where one of the sets has items for it.
    const QString calendarLeg = QStringLiteral("SELECT ") + m_b.dialect().numberBind(QStringLiteral("CODIGO_EMPRESA"))
                                + QStringLiteral(", CALENDARIO.MES, 0, 0, 0, 0\n  FROM CALENDARIO");
    // Booked inputs and returns are summed from icmsContado, so an item whose material is on the
    // exclusion list adds 0; E and F are summed from the document value and share one pass.
    const QString tmp = unionAll({monthlyLeg({{Conjunto::E, QStringLiteral("NSI.VALOR_CONTABIL"), 0},
                                              {Conjunto::F, QStringLiteral("NSI.VALOR_CONTABIL"), 1}},
                                             valores, true),
                                  monthlyLeg({{Conjunto::G, m_b.set(Conjunto::G).icmsContado, 2}}, valores, true),
                                  monthlyLeg({{Conjunto::H, m_b.set(Conjunto::H).icmsContado, 3}}, valores, true), calendarLeg});
    const db::Dialect& d = m_b.dialect();
    QStringList order;
    for (const char* key : {"ANO", "MES", "MES_EXTENSO", "CODIGO_EMPRESA"})
        order << d.ascendingNullsLast(QStringLiteral("ESTORNO.") + QLatin1String(key));
    const QString saidas = soma(QStringLiteral("TMP.SAIDAS_BENEFICIADAS"));
    const QString semRetorno = soma(QStringLiteral("TMP.SAIDA_SEM_RETORNO"));
    // The text is used twice, as the column ESTORNO and as the amount taken from the credit,
    // because a select list cannot refer to its own aliases. Reversal and CREDITO_APROPRIADO thus
    // rest on the same rounded amount.
    const QString estorno = estornoCredito(QStringLiteral("ESTORNO.CREDITO"), QStringLiteral("ESTORNO.MEDIA_SAIDAS"),
                                           QStringLiteral("ESTORNO.MEDIA_SEM_RETORNO"), QStringLiteral("ESTORNO.FATOR"));
    // Three levels, each using names made by the one inside it: CALC sums the union per company
    // and month and asks for the two averages, the next derives the factor from them, and the
    // outermost the reversal and what remains. With a credit of 1000 and averages of 30 and 120
    // the factor is 0.25, shown as 25, the reversal is 1000 * 30 / 120 = 250.00 and the credit
    // kept is 750.00.
    return SqlTemplate(QStringLiteral(
                           "WITH {CALENDARIO}\n"
                           "SELECT ESTORNO.CODIGO_EMPRESA, ESTORNO.ANO, ESTORNO.MES, ESTORNO.MES_EXTENSO,\n"
                           "       ESTORNO.SAIDA_BENEFICIADAS, ESTORNO.MEDIA_SAIDAS, ESTORNO.SAIDA_SEM_RETORNO, ESTORNO.MEDIA_SEM_RETORNO,\n"
                           "       ESTORNO.ESCRITURADO, ESTORNO.DEVOLUCAO, ESTORNO.CREDITO,\n"
                           "       ESTORNO.FATOR * 100 AS FATOR,\n"
                           "       {ESTORNO} AS ESTORNO,\n"
                           "       {APROPRIADO} AS CREDITO_APROPRIADO\n"
                           "  FROM (SELECT CALC.CODIGO_EMPRESA, CALC.ANO, CALC.MES, CALC.MES_EXTENSO,\n"
                           "               CALC.SAIDA_BENEFICIADAS, CALC.MEDIA_SAIDAS, CALC.SAIDA_SEM_RETORNO, CALC.MEDIA_SEM_RETORNO,\n"
                           "               CALC.ESCRITURADO, CALC.DEVOLUCAO, CALC.CREDITO,\n"
                           "               {FATOR} AS FATOR\n"
                           "          FROM (SELECT TMP.CODIGO_EMPRESA, CALENDARIO.ANO, CALENDARIO.MES, CALENDARIO.MES_EXTENSO,\n"
                           "                       {SAIDAS} AS SAIDA_BENEFICIADAS,\n"
                           "                       {MEDIA_B} AS MEDIA_SAIDAS,\n"
                           "                       {SEM_RETORNO} AS SAIDA_SEM_RETORNO,\n"
                           "                       {MEDIA_R} AS MEDIA_SEM_RETORNO,\n"
                           "                       {ESCRITURADO} AS ESCRITURADO,\n"
                           "                       {DEVOLUCAO} AS DEVOLUCAO,\n"
                           "                       {CREDITO} AS CREDITO\n"
                           "                  FROM ({TMP}) TMP\n"
                           "                  JOIN CALENDARIO ON CALENDARIO.MES = TMP.MES\n"
                           "                 GROUP BY TMP.CODIGO_EMPRESA, CALENDARIO.MES, CALENDARIO.ANO, CALENDARIO.MES_EXTENSO) CALC) ESTORNO\n"
                           " ORDER BY {ORDEM}"))
        .set(QStringLiteral("ESTORNO"), estorno)
        .set(QStringLiteral("APROPRIADO"), d.decimalDifference(QStringLiteral("ESTORNO.CREDITO"), estorno))
        .set(QStringLiteral("FATOR"), fatorCredito(QStringLiteral("CALC.MEDIA_SAIDAS"), QStringLiteral("CALC.MEDIA_SEM_RETORNO")))
        .set(QStringLiteral("SAIDAS"), saidas)
        .set(QStringLiteral("SEM_RETORNO"), semRetorno)
        .set(QStringLiteral("ESCRITURADO"), soma(QStringLiteral("TMP.ESCRITURADO")))
        .set(QStringLiteral("DEVOLUCAO"), soma(QStringLiteral("TMP.DEVOLUCAO")))
        .set(QStringLiteral("CREDITO"), credito(QStringLiteral("TMP.ESCRITURADO"), QStringLiteral("TMP.DEVOLUCAO")))
        .set(QStringLiteral("MEDIA_B"), media(QStringLiteral("TMP.CODIGO_EMPRESA"), QStringLiteral("CALENDARIO.ANO"),
                                              QStringLiteral("CALENDARIO.MES"), saidas, 'B'))
        .set(QStringLiteral("MEDIA_R"), media(QStringLiteral("TMP.CODIGO_EMPRESA"), QStringLiteral("CALENDARIO.ANO"),
                                              QStringLiteral("CALENDARIO.MES"), semRetorno, 'R'))
        .set(QStringLiteral("CALENDARIO"), m_b.calendarDefinition())
        .set(QStringLiteral("TMP"), tmp)
        .set(QStringLiteral("ORDEM"), order.join(QStringLiteral(", ")))
        .text();
}

QString ReportStatements::analiticoCredito() const
{
    const QStringList tmpColumns =
        split("CODIGO_EMPRESA MES ORDER_TIPO DOCUMENTO ESPECIE SERIE DATA_EMISSAO CATEGORIA CODIGO_MATERIAL "
              "CODIGO_PRODUTO DESCRICAO_PRODUTO VALOR_CONTABIL CST_ICMS CFOP BASE_CALCULO_ICMS ALIQUOTA_ICMS "
              "ALIQUOTA_REDUCAO_ICMS VALOR_ICMS SEQUENCIAL_CATEGORIA_PEDIDO DESCRICAO_CATEGORIA_PEDIDO CONSUMO_PROPRIO "
              "FATURAMENTO ESCRITURADO DEVOLUCAO ID_NOTA_FISCAL NUMERO_ITEM");
    // The rows kept aside carry their type's number alone; its text is set on the rows sent.
    const QStringList tipos{QStringLiteral("ICMS - INSUMOS Escriturado"), QStringLiteral("ICMS - INSUMOS Devolução"),
                            QStringLiteral("FATURAMENTO - Saídas Beneficiadas"), QStringLiteral("FATURAMENTO - Saídas sem Retorno")};
    auto columns = [&](const MovementSet& s, int order) {
        Columns cols = documentColumns(s);
        cols.insert(QStringLiteral("ORDER_TIPO"), QString::number(order));
        for (const char* v : {"CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO"})
            cols.insert(QLatin1String(v), m_b.dialect().decimalZero());
        return cols;
    };
    // Booked inputs and returns: one row per item, valued at the counted ICMS.
    auto itemLeg = [&](Conjunto c, int order, const QString& valueColumn) {
        const MovementSet s = m_b.set(c);
        Columns cols = columns(s, order);
        // VALOR_ICMS keeps the document's ICMS while the amount column takes the counted one, so
        // an item of an excluded material is still listed with its ICMS but adds 0 to the month.
        cols.insert(valueColumn, s.icmsContado);
        return s.select(selectList(tmpColumns, cols));
    };
    // Benefited outputs and outputs without return: one row per invoice, CST and CFOP, without
    // product detail. Both sets share their documents and ICMS group item, so one pass sums each
    // group for both, every item weighing as often as its set lists it; then each set that has
    // items in the group gives its row.
    const QList<MovementSet> saidas{m_b.set(Conjunto::E), m_b.set(Conjunto::F)};
    // The document's columns follow from its identifier: the groups are keyed by identifier, CST
    // and CFOP alone, and each document column is read as the one value it has in its group. The
    // engines sort or hash a narrow key instead of ten columns per item.
    const QString grupo = QStringLiteral("NSI.ID_NOTA_FISCAL, NSI.CST_ICMS, NSI.CFOP");
    QStringList doc{QStringLiteral("MIN(NSI.CODIGO_EMPRESA) AS CODIGO_EMPRESA"), QStringLiteral("MIN(%1) AS MES").arg(saidas.first().mes)};
    for (const char* n : {"DOCUMENTO", "ESPECIE", "SERIE", "DATA_EMISSAO", "CATEGORIA"})
        doc << QStringLiteral("MIN(NSI.%1) AS %1").arg(QLatin1String(n));
    QString somas = doc.join(QStringLiteral(", "))
                    + QStringLiteral(", NSI.CST_ICMS AS CST_ICMS, NSI.CFOP AS CFOP, NSI.ID_NOTA_FISCAL AS ID_NOTA_FISCAL");
    // ITENS adds up the weights of the group's items in the set. With an item of 100 listed twice
    // and one of 50 listed once, ITENS0 is 3 and CONTABIL0 is 100 * 2 + 50 = 250. The CASE has no
    // ELSE: an item outside the set gives null instead of 0, so it cannot turn a sum of nothing
    // but null amounts into zero.
    for (int i = 0; i < saidas.size(); ++i) {
        const QString w = MovementSet::peso(i);
        somas += QStringLiteral(",\n       SUM(%1) AS ITENS%2").arg(w).arg(i)
                 + QStringLiteral(", %1 AS CONTABIL%2").arg(soma(QStringLiteral("CASE WHEN %1 > 0 THEN NSI.VALOR_CONTABIL * %1 END").arg(w))).arg(i)
                 + QStringLiteral(", %1 AS ICMS%2").arg(soma(QStringLiteral("CASE WHEN %1 > 0 THEN NSI.VALOR_ICMS * %1 END").arg(w))).arg(i);
    }
    // Columns of single items, such as the product or the rates, have no one value in a group and
    // stay null; the loop below replaces those that the group carries.
    Columns porSet;
    for (const QString& n : tmpColumns)
        porSet.insert(n, QStringLiteral("NULL"));
    for (const char* n : {"CODIGO_EMPRESA", "MES", "DOCUMENTO", "ESPECIE", "SERIE", "DATA_EMISSAO", "CATEGORIA", "CST_ICMS", "CFOP",
                          "ID_NOTA_FISCAL"})
        porSet.insert(QLatin1String(n), QStringLiteral("GRUPO.") + QLatin1String(n));
    const QString beneficiadas = QStringLiteral("LADO.CONJUNTO = 0");
    // The side number 0 or 1 becomes type 2 or 3, following the booked inputs with 0 and the
    // returns with 1.
    porSet.insert(QStringLiteral("ORDER_TIPO"), QStringLiteral("LADO.CONJUNTO + 2"));
    const QString contabil = QStringLiteral("CASE WHEN ") + beneficiadas + QStringLiteral(" THEN GRUPO.CONTABIL0 ELSE GRUPO.CONTABIL1 END");
    porSet.insert(QStringLiteral("VALOR_CONTABIL"), contabil);
    porSet.insert(QStringLiteral("VALOR_ICMS"), QStringLiteral("CASE WHEN ") + beneficiadas + QStringLiteral(" THEN GRUPO.ICMS0 ELSE GRUPO.ICMS1 END"));
    // Here CONSUMO_PROPRIO carries the benefited outputs and FATURAMENTO the outputs without
    // return; MENSAL renames them SAIDA_BENEFICIADAS and SAIDA_SEM_RETORNO.
    porSet.insert(QStringLiteral("CONSUMO_PROPRIO"), QStringLiteral("CASE WHEN ") + beneficiadas + QStringLiteral(" THEN GRUPO.CONTABIL0 ELSE 0 END"));
    porSet.insert(QStringLiteral("FATURAMENTO"), QStringLiteral("CASE WHEN ") + beneficiadas + QStringLiteral(" THEN 0 ELSE GRUPO.CONTABIL1 END"));
    porSet.insert(QStringLiteral("ESCRITURADO"), m_b.dialect().decimalZero());
    porSet.insert(QStringLiteral("DEVOLUCAO"), m_b.dialect().decimalZero());
    const QString dual = m_b.dialect().fromDual();
    // LADO holds two rows, 0 and 1, so each group is offered once for each set, and the WHERE
    // keeps it where that set has items. A group with ITENS0 = 3 and ITENS1 = 0 gives a single row
    // of type 2; one with items in both sets gives two rows.
    const QString faturamento =
        QStringLiteral("SELECT ") + selectList(tmpColumns, porSet) + QStringLiteral("\n  FROM FATURAMENTO GRUPO")
        + QStringLiteral("\n CROSS JOIN (SELECT 0 AS CONJUNTO") + dual + QStringLiteral(" UNION ALL SELECT 1") + dual
        + QStringLiteral(") LADO\n WHERE (LADO.CONJUNTO = 0 AND GRUPO.ITENS0 > 0) OR (LADO.CONJUNTO = 1 AND GRUPO.ITENS1 > 0)");
    const QString tmp = unionAll({itemLeg(Conjunto::G, 0, QStringLiteral("ESCRITURADO")), itemLeg(Conjunto::H, 1, QStringLiteral("DEVOLUCAO")),
                                  faturamento});

    // The month totals span every company of the scope; the averages, and all that follows from
    // them, are per company. Both are worked out once per company and month (materialised, so the
    // server function is called twice per company and month, not per row) and joined to the rows.
    Columns out;
    for (const QString& name : colunasRelatorio(Variante::AnaliticoCredito))
        out.insert(name, QStringLiteral("ESTORNO.") + name);
    for (const char* n : {"CODIGO_EMPRESA", "MES", "ORDER_TIPO", "DOCUMENTO", "ESPECIE", "SERIE", "DATA_EMISSAO", "CATEGORIA",
                          "CODIGO_MATERIAL", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "VALOR_CONTABIL", "CST_ICMS", "CFOP",
                          "BASE_CALCULO_ICMS", "VALOR_ICMS", "SEQUENCIAL_CATEGORIA_PEDIDO", "DESCRICAO_CATEGORIA_PEDIDO",
                          "ID_NOTA_FISCAL"})
        out.insert(QLatin1String(n), QStringLiteral("TMP.") + QLatin1String(n));
    out.insert(QStringLiteral("ALIQUOTA_ICMS"), QStringLiteral("COALESCE(TMP.ALIQUOTA_ICMS, 0)"));
    out.insert(QStringLiteral("ALIQUOTA_REDUCAO_ICMS"), QStringLiteral("COALESCE(TMP.ALIQUOTA_REDUCAO_ICMS, 0)"));
    // Types 2 and 3 fall into the ELSE and show 0, since their DEVOLUCAO was set to zero.
    out.insert(QStringLiteral("VALOR_ICMS_ESTORNAR"), QStringLiteral("CASE WHEN TMP.ORDER_TIPO = 0 THEN TMP.ESCRITURADO ELSE TMP.DEVOLUCAO END"));
    QString tipo = QStringLiteral("CASE TMP.ORDER_TIPO");
    // The position in tipos is the type number, so the list must keep the order of the numbers
    // given to the legs: 0 for G, 1 for H, 2 for E and 3 for F.
    for (int i = 0; i < tipos.size(); ++i)
        tipo += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(quoted(tipos.at(i)));
    out.insert(QStringLiteral("TIPO"), tipo + QStringLiteral(" END"));
    out.insert(QStringLiteral("ICMS_ESTORNAR"), QStringLiteral("ESTORNO.ICMS_ESTORNAR"));
    const QString estorno = estornoCredito(QStringLiteral("CALC.CREDITO"), QStringLiteral("CALC.MEDIA_SAIDAS"),
                                           QStringLiteral("CALC.MEDIA_SEM_RETORNO"), QStringLiteral("CALC.FATOR"));

    // EMPRESA_MES reduces the rows to one per company and month, and MENSAL adds these up across
    // companies. CALC puts the month's totals beside each company: with benefited outputs of 100
    // and 300 in two companies, both carry 400, and each asks for its average with that total. The
    // factor needs a further level because it uses the averages by name. The listing joins on
    // company and month; with the month alone, each row would be repeated for every company.
    return SqlTemplate(QStringLiteral(
                           "WITH {CALENDARIO},\n"
                           "FATURAMENTO AS {APARTE}(\n{FATURAMENTO}),\n"
                           "TMP AS (\n{TMP}),\n"
                           "EMPRESA_MES AS (\n"
                           "SELECT TMP.CODIGO_EMPRESA, TMP.MES,\n"
                           "       {EM_CONSUMO} AS CONSUMO_PROPRIO, {EM_FATURAMENTO} AS FATURAMENTO,\n"
                           "       {EM_ESCRITURADO} AS ESCRITURADO, {EM_DEVOLUCAO} AS DEVOLUCAO\n"
                           "  FROM TMP\n"
                           " GROUP BY TMP.CODIGO_EMPRESA, TMP.MES),\n"
                           "MENSAL AS (\n"
                           "SELECT CALENDARIO.ANO, CALENDARIO.MES, CALENDARIO.MES_EXTENSO,\n"
                           "       {M_CONSUMO} AS SAIDA_BENEFICIADAS,\n"
                           "       {M_FATURAMENTO} AS SAIDA_SEM_RETORNO,\n"
                           "       {M_ESCRITURADO} AS ESCRITURADO,\n"
                           "       {M_DEVOLUCAO} AS DEVOLUCAO\n"
                           "  FROM EMPRESA_MES\n"
                           "  JOIN CALENDARIO ON CALENDARIO.MES = EMPRESA_MES.MES\n"
                           " GROUP BY CALENDARIO.ANO, CALENDARIO.MES, CALENDARIO.MES_EXTENSO),\n"
                           "CALC AS (\n"
                           "SELECT EMPRESA_MES.CODIGO_EMPRESA, MENSAL.MES, MENSAL.MES_EXTENSO,\n"
                           "       MENSAL.SAIDA_BENEFICIADAS, {MEDIA_B} AS MEDIA_SAIDAS,\n"
                           "       MENSAL.SAIDA_SEM_RETORNO, {MEDIA_R} AS MEDIA_SEM_RETORNO,\n"
                           "       MENSAL.ESCRITURADO, MENSAL.DEVOLUCAO,\n"
                           "       {CREDITO} AS CREDITO\n"
                           "  FROM EMPRESA_MES\n"
                           "  JOIN MENSAL ON MENSAL.MES = EMPRESA_MES.MES),\n"
                           "ESTORNO AS MATERIALIZED (\n"
                           "SELECT CALC.CODIGO_EMPRESA, CALC.MES, CALC.MES_EXTENSO, CALC.SAIDA_BENEFICIADAS, CALC.MEDIA_SAIDAS,\n"
                           "       CALC.SAIDA_SEM_RETORNO, CALC.MEDIA_SEM_RETORNO, CALC.ESCRITURADO, CALC.DEVOLUCAO, CALC.CREDITO,\n"
                           "       CALC.FATOR * 100 AS FATOR,\n"
                           "       {ESTORNO} AS ICMS_ESTORNAR,\n"
                           "       {APROPRIADO} AS CREDITO_APROPRIADO\n"
                           "  FROM (SELECT CALC.*, {FATOR} AS FATOR FROM CALC) CALC)\n"
                           "{LISTAGEM}"))
        .set(QStringLiteral("CALENDARIO"), m_b.calendarDefinition())
        .set(QStringLiteral("TMP"), tmp)
        .set(QStringLiteral("FATURAMENTO"), MovementSet::selectWeighted(saidas, somas, grupo))
        .set(QStringLiteral("APARTE"), m_b.dialect().helperTable())
        .set(QStringLiteral("MEDIA_B"), media(QStringLiteral("EMPRESA_MES.CODIGO_EMPRESA"), QStringLiteral("MENSAL.ANO"),
                                              QStringLiteral("MENSAL.MES"), QStringLiteral("MENSAL.SAIDA_BENEFICIADAS"), 'B'))
        .set(QStringLiteral("MEDIA_R"), media(QStringLiteral("EMPRESA_MES.CODIGO_EMPRESA"), QStringLiteral("MENSAL.ANO"),
                                              QStringLiteral("MENSAL.MES"), QStringLiteral("MENSAL.SAIDA_SEM_RETORNO"), 'R'))
        .set(QStringLiteral("FATOR"), fatorCredito(QStringLiteral("CALC.MEDIA_SAIDAS"), QStringLiteral("CALC.MEDIA_SEM_RETORNO")))
        .set(QStringLiteral("ESTORNO"), estorno)
        .set(QStringLiteral("APROPRIADO"), m_b.dialect().decimalDifference(QStringLiteral("CALC.CREDITO"), estorno))
        .set(QStringLiteral("CREDITO"), m_b.dialect().decimalDifference(QStringLiteral("MENSAL.ESCRITURADO"), QStringLiteral("MENSAL.DEVOLUCAO")))
        .set(QStringLiteral("EM_CONSUMO"), soma(QStringLiteral("TMP.CONSUMO_PROPRIO")))
        .set(QStringLiteral("EM_FATURAMENTO"), soma(QStringLiteral("TMP.FATURAMENTO")))
        .set(QStringLiteral("EM_ESCRITURADO"), soma(QStringLiteral("TMP.ESCRITURADO")))
        .set(QStringLiteral("EM_DEVOLUCAO"), soma(QStringLiteral("TMP.DEVOLUCAO")))
        .set(QStringLiteral("M_CONSUMO"), soma(QStringLiteral("EMPRESA_MES.CONSUMO_PROPRIO")))
        .set(QStringLiteral("M_FATURAMENTO"), soma(QStringLiteral("EMPRESA_MES.FATURAMENTO")))
        .set(QStringLiteral("M_ESCRITURADO"), soma(QStringLiteral("EMPRESA_MES.ESCRITURADO")))
        .set(QStringLiteral("M_DEVOLUCAO"), soma(QStringLiteral("EMPRESA_MES.DEVOLUCAO")))
        .set(QStringLiteral("LISTAGEM"),
             sortedListing(colunasRelatorio(Variante::AnaliticoCredito), out,
                           QStringLiteral("  FROM TMP\n CROSS JOIN ESTORNO\n"
                                          " WHERE ESTORNO.CODIGO_EMPRESA = TMP.CODIGO_EMPRESA AND ESTORNO.MES = TMP.MES")))
        .text();
}

// Cuts the statement at its line breaks, so joining the pieces with line breaks gives back the
// same text; prepararRelatorio hands the list to setSql.
QStringList sqlRelatorio(Variante v, const db::Dialect& dialect)
{
    return ReportStatements(dialect).statement(v).split(QLatin1Char('\n'));
}

} // namespace estorno
