#include "ConsultasRelatorio.h"

#include "MediaCreditosProporcional.h"
#include "SqlTemplate.h"
#include "StatementPieces.h"
#include "db/Dialect.h"

#include <QHash>
#include <stdexcept>

namespace estorno {

using namespace pieces;

QString ConsultasRelatorio::statement(Variante v) const { return (this->*descricao(v).statement)(); }

// ---- month rules ----------------------------------------------------------------------------

QString ConsultasRelatorio::soma(const QString& amount) const { return m_b.dialect().decimalSum(amount); }

QString ConsultasRelatorio::credito(const QString& escriturado, const QString& devolucao) const
{
    return m_b.dialect().decimalDifference(somaNumero(escriturado), somaNumero(devolucao));
}

QString ConsultasRelatorio::fatorConsumo(const QString& consumo, const QString& faturamento) const
{
    return QStringLiteral("CASE WHEN ") + consumo + QStringLiteral(" > 0 AND ") + faturamento + QStringLiteral(" > 0 THEN ")
           + m_b.dialect().decimalQuotient(consumo, faturamento) + QStringLiteral(" ELSE 0 END");
}

QString ConsultasRelatorio::icmsEstornarConsumo(const QString& credito, const QString& consumo, const QString& faturamento,
                                                const QString& fator) const
{
    // The credit times the factor, multiplied before it is divided: the exact amount, kept to
    // kUnrounded places so that the printed cent is the exact amount's.
    return QStringLiteral("CASE WHEN COALESCE(") + fator + QStringLiteral(", 0) = 0 THEN 0 ELSE ")
           + m_b.dialect().decimalProductQuotient(credito, consumo, faturamento, kUnrounded) + QStringLiteral(" END");
}

QString ConsultasRelatorio::somaNumero(const QString& amount) const
{
    // A group whose amounts are all null adds up to zero, as the statements promise a number.
    return QStringLiteral("COALESCE(%1, %2)").arg(soma(amount), m_b.dialect().decimalZero());
}

QString ConsultasRelatorio::media(const QString& empresa, const QString& ano, const QString& mes, const QString& valor,
                                  char tipo) const
{
    // Rounded once, from the average's own digits: a product by 1 over 1 rounds exactly on both
    // servers, where a rounding of the embedded engine's double would round twice.
    const db::Dialect& d = m_b.dialect();
    const QString mediaExata = mediaCreditosProporcional(d.backend(), empresa, ano, mes, valor,
                                                         quoted(QString(QLatin1Char(tipo))));
    return d.decimalProductQuotient(mediaExata, QStringLiteral("1"), QStringLiteral("1"), 3);
}

QString ConsultasRelatorio::divisorCredito(const QString& mediaSemRetorno)
{
    return QStringLiteral("CASE WHEN ") + mediaSemRetorno + QStringLiteral(" > 0 THEN ") + mediaSemRetorno
           + QStringLiteral(" ELSE 1 END");
}

QString ConsultasRelatorio::fatorCredito(const QString& mediaSaidas, const QString& mediaSemRetorno) const
{
    return SqlTemplate(QStringLiteral("CASE WHEN {R} > 0 THEN {QUOCIENTE} WHEN {B} = 0 THEN 0 END"))
        .set(QStringLiteral("R"), mediaSemRetorno)
        .set(QStringLiteral("B"), mediaSaidas)
        .set(QStringLiteral("QUOCIENTE"), m_b.dialect().decimalQuotient(mediaSaidas, divisorCredito(mediaSemRetorno)))
        .text();
}

QString ConsultasRelatorio::motivoFator(const QString& mediaSaidas, const QString& mediaSemRetorno)
{
    return SqlTemplate(QStringLiteral("CASE WHEN {B} IS NULL THEN {B_NULA}"
                                      " WHEN {R} > 0 OR {B} = 0 THEN NULL"
                                      " WHEN {R} IS NULL THEN {R_NULA}"
                                      " WHEN {R} = 0 THEN {R_ZERO}"
                                      " ELSE {R_NEGATIVA} END"))
        .set(QStringLiteral("B"), mediaSaidas)
        .set(QStringLiteral("R"), mediaSemRetorno)
        .set(QStringLiteral("B_NULA"), quoted(QStringLiteral("a média das saídas beneficiadas é nula")))
        .set(QStringLiteral("R_NULA"),
             quoted(QStringLiteral("a média das saídas sem retorno é nula e a das saídas beneficiadas não é zero")))
        .set(QStringLiteral("R_ZERO"),
             quoted(QStringLiteral("a média das saídas sem retorno é zero e a das saídas beneficiadas não é zero")))
        .set(QStringLiteral("R_NEGATIVA"),
             quoted(QStringLiteral("a média das saídas sem retorno é negativa e a das saídas beneficiadas não é zero")))
        .text();
}

QString ConsultasRelatorio::estornoCredito(const QString& credito, const QString& mediaSaidas, const QString& mediaSemRetorno,
                                           const QString& fator) const
{
    // A factor of 0 reverses nothing; an undefined factor leaves the amount undefined. The credit
    // is multiplied by the average before the division, so that an exact half cent goes away
    // from zero.
    return QStringLiteral("CASE WHEN ") + fator + QStringLiteral(" IS NULL THEN NULL WHEN ") + fator
           + QStringLiteral(" = 0 THEN 0 ELSE ")
           + m_b.dialect().decimalProductQuotient(credito, mediaSaidas, divisorCredito(mediaSemRetorno), 2)
           + QStringLiteral(" END");
}

QString ConsultasRelatorio::porEstabelecimento() const
{
    switch (m_base) {
    case BaseFator::Empresa: return QStringLiteral("0");
    case BaseFator::Estabelecimento: return QStringLiteral("1");
    case BaseFator::Configurada: break;
    }
    // The chosen company's state decides; a state without a row keeps each company code apart.
    return SqlTemplate(QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM KAVRO_FIS.EFD_BASE_FATOR BF, KAVRO_FIS.EMPRESA BE"
                                      " WHERE BE.CODIGO_EMPRESA = {EMPRESA} AND BF.UF = UPPER(TRIM(BE.UF))"
                                      " AND BF.BASE = 'ESTABELECIMENTO') THEN 1 ELSE 0 END"))
        .set(QStringLiteral("EMPRESA"), m_b.dialect().numberBind(QStringLiteral("CODIGO_EMPRESA")))
        .text();
}

QString ConsultasRelatorio::empresaDoFator(const QString& empresa, const QString& base) const
{
    return SqlTemplate(QStringLiteral(
                           "CASE WHEN (SELECT {BASE}.POR_ESTABELECIMENTO FROM {BASE}) = 1 THEN {ESCOLHIDA} ELSE {EMPRESA} END"))
        .set(QStringLiteral("BASE"), base)
        .set(QStringLiteral("ESCOLHIDA"), m_b.dialect().numberBind(QStringLiteral("CODIGO_EMPRESA")))
        .set(QStringLiteral("EMPRESA"), empresa)
        .text();
}

QList<ConsultasRelatorio::SortKey> ConsultasRelatorio::chavesAnalitico(bool integerLead) const
{
    const db::Dialect& d = m_b.dialect();
    QList<SortKey> keys;
    // Month, type and date folded into one integer ahead of them: a long listing's sort decides
    // nearly every comparison on it, and the keys after it order its ties (rows of one document,
    // dates beyond its span) exactly as before.
    const QString seconds = d.sortSeconds(QStringLiteral("TMP.DATA_EMISSAO"));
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

QString ConsultasRelatorio::ordemAnalitico(bool integerLead) const
{
    QStringList order;
    for (const SortKey& key : chavesAnalitico(integerLead))
        order << m_b.dialect().ascendingNullsLast(key.expr);
    return order.join(QStringLiteral(", "));
}

QString ConsultasRelatorio::analiticoOrdenado(const QStringList& names, const QHash<QString, QString>& exprs,
                                              const QString& from) const
{
    const db::Dialect& d = m_b.dialect();
    if (!d.sortsKeysAheadOfRow())
        return QStringLiteral("SELECT ") + selectList(names, exprs) + QLatin1Char('\n') + from + QStringLiteral("\n ORDER BY ")
               + ordemAnalitico(true);
    // The rows are sorted with their keys as their first columns, those of fixed width ahead of
    // the texts, so that the server reaches each key without walking the row's texts. A report
    // column that is a key as it stands is read from its key, so that the rows sorted carry it once.
    const QList<SortKey> keys = chavesAnalitico(true);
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
        if (!k.column.isEmpty() && exprs.value(k.column) == k.source)
            fromKey.insert(k.column, chave);
    }
    QStringList columns;
    QStringList rest;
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
           + selectList(rest, exprs, QStringLiteral("               ")) + QLatin1Char('\n') + from
           + QStringLiteral("\n         ORDER BY ") + inner.join(QStringLiteral(", ")) + QStringLiteral(") LISTAGEM\n ORDER BY ")
           + outer.join(QStringLiteral(", "));
}

// ---- the synthetic statements' legs --------------------------------------------------------

QString ConsultasRelatorio::pernaMensal(const QList<Soma>& somas, const QStringList& valores, bool porEmpresa) const
{
    // One leg adds up its items per month (and company) before the union: the statement's sums
    // are the same, and the union carries a few dozen rows instead of every item. Sets on the same
    // base are read in one pass, each item weighing as often as its set lists it.
    QList<ConjuntoMovimento> sets;
    for (const Soma& soma : somas)
        sets << m_b.conjunto(soma.conjunto);
    const ConjuntoMovimento& base = sets.first();
    const QString empresa = base.documento + QStringLiteral(".CODIGO_EMPRESA");
    Columns cols{{QStringLiteral("MES"), base.mes}, {QStringLiteral("CODIGO_EMPRESA"), empresa}};
    for (const QString& v : valores)
        cols.insert(v, QStringLiteral("0"));
    for (int i = 0; i < somas.size(); ++i) {
        const QString valor = sets.size() == 1 ? somas.at(i).valor
                                               : somas.at(i).valor + QStringLiteral(" * ") + ConjuntoMovimento::peso(i);
        QString total = soma(valor);
        if (sets.size() > 1) {
            // Read apart, the leg of each other set would add a zero to this sum: where those
            // sets have items, a sum of nothing but null amounts is zero, not null.
            QStringList outros;
            for (int j = 0; j < somas.size(); ++j)
                if (j != i)
                    outros << ConjuntoMovimento::peso(j);
            total =
                QStringLiteral("COALESCE(%1, CASE WHEN SUM(%2) > 0 THEN 0 END)").arg(total, outros.join(QStringLiteral(" + ")));
        }
        cols.insert(valores.at(somas.at(i).coluna), total);
    }
    const QStringList names = (porEmpresa ? QStringList{QStringLiteral("CODIGO_EMPRESA")} : QStringList{})
                              + QStringList{QStringLiteral("MES")} + valores;
    const QString groupBy = porEmpresa ? empresa + QStringLiteral(", ") + base.mes : base.mes;
    if (sets.size() == 1)
        return base.select(selectList(names, cols), groupBy);
    return ConjuntoMovimento::selectWeighted(sets, selectList(names, cols), groupBy);
}

QHash<QString, QString> ConsultasRelatorio::linhaDeItem(const ConjuntoMovimento& s, int order, const QString& valueColumn,
                                                        const QString& valor) const
{
    Columns cols = documentColumns(s);
    cols.insert(QStringLiteral("ORDER_TIPO"), QString::number(order));
    for (const char* v : {"CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO"})
        cols.insert(QLatin1String(v), m_b.dialect().decimalZero());
    cols.insert(valueColumn, valor);
    return cols;
}

QStringList sqlConsulta(Variante v, const db::Dialect& dialect, BaseFator base)
{
    return ConsultasRelatorio(dialect, base).statement(v).split(QLatin1Char('\n'));
}

} // namespace estorno
