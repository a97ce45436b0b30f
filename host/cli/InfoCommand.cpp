/*
 * Prints which database is open, its companies, and its documents and items by month of issue.
 * runInfo attaches the connection before it calls the two printers, because their queries are
 * given no connection of their own.
 */
#include "CliCommon.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/Query.h"

#include <cstdio>

namespace {

void printCompanies()
{
    db::Query q;
    // The logo is reduced to sim or não in SQL, so the image itself is never fetched.
    q.setSql(
        QStringLiteral("SELECT codigo_empresa, razao_social, cgc, CASE WHEN logotipo IS NULL THEN 'não' ELSE 'sim' END AS logo "
                       "FROM kavro_fis.empresa ORDER BY codigo_empresa"));
    q.open();
    std::printf("Empresas:\n");
    for (; !q.eof(); q.next())
        std::printf("  %3lld  %-45s CGC '%s'  logotipo: %s\n", static_cast<long long>(q.field(0).asInteger()),
                    qPrintable(terminalText(q.field(1).asString())), qPrintable(terminalText(q.field(2).asString())),
                    qPrintable(q.field(3).asString()));
}

void printMonths(db::Backend backend)
{
    // Both forms give year and month, 2024-03 for 15 March 2024, so sorting as text is also
    // sorting by date.
    const QString month = backend == db::Backend::Sqlite ? QStringLiteral("substr(n.data_emissao, 1, 7)")
                                                         : QStringLiteral("to_char(n.data_emissao, 'YYYY-MM')");
    db::Query q;
    // The join repeats a document once per item: one with three items adds 1 to documentos, thanks
    // to DISTINCT, and 3 to itens. Documents without items are not counted.
    q.setSql(
        QStringLiteral("SELECT %1 AS mes, COUNT(DISTINCT n.id_nota_fiscal) AS documentos, COUNT(*) AS itens "
                       "FROM kavro_fis.nota_fiscal n JOIN kavro_fis.nota_fiscal_item i ON i.id_nota_fiscal = n.id_nota_fiscal "
                       "GROUP BY %1 ORDER BY 1")
            .arg(month));
    q.open();
    std::printf("Documentos por mês de emissão:\n");
    long long docs = 0, items = 0;
    for (; !q.eof(); q.next()) {
        std::printf("  %s  %6lld documentos  %8lld itens\n", qPrintable(terminalText(q.field(0).asString())),
                    static_cast<long long>(q.field(1).asInteger()), static_cast<long long>(q.field(2).asInteger()));
        docs += q.field(1).asInteger();
        items += q.field(2).asInteger();
    }
    std::printf("  total  %6lld documentos  %8lld itens\n", docs, items);
}

} // namespace

// estornos info (--db DIR | --pg CONNINFO)
int runInfo(const QStringList& args)
{
    const CliOptions o(args, {QStringLiteral("db"), QStringLiteral("pg")});
    // Declared before base, so it is destroyed after the object that holds its raw handle.
    auto connection = db::Connection::open(o.connection());
    db::Database base(QStringLiteral("Data_Base"));
    base.attachHandle(connection.get());
    std::printf("Banco: %s (%s)\n", qPrintable(terminalText(connection->endpoint().shownName())),
                connection->backend() == db::Backend::Sqlite ? "SQLite" : "PostgreSQL");
    printCompanies();
    printMonths(connection->backend());
    return 0;
}
