#include "OrdenarGridPorColuna.h"

#include "SearchRun.h"
#include "SqlText.h"
#include "WaitCursor.h"

#include "db/Query.h"
#include "grid/DataGrid.h"
#include "grid/QueryModel.h"
#include "ui/Dialogs.h"
#include "ui/SilentAbort.h"

void OrdenarGridPorColuna(grid::DataGrid& grid, int column)
{
    using namespace search;
    WaitCursor wait;
    db::Query* query = grid.query();
    if (!query)
        return;

    const QStringList previousLines = query->sql();
    const QString t = query->sqlText();
    const db::BindValues binds = query->binds();

    // The statement's own clauses: keywords inside names, literals, comments or parentheses
    // (a column called SOMEWHERE, a subquery's filter) do not split it.
    const ClauseKeywords k = findClauseKeywords(t);
    const qsizetype withoutFinalBreak = t.endsWith(QStringLiteral("\r\n")) ? t.size() - 2 : t.size();
    QString head;
    QString filter;
    if (k.where >= 0)
        head = t.left(k.where);
    else if (k.orderBy >= 0)
        head = t.left(k.orderBy);
    else
        head = t;
    if (k.where >= 0 && k.orderBy < 0)
        filter = t.mid(k.whereEnd, withoutFinalBreak - k.whereEnd);
    else if (k.where >= 0 && k.orderBy > k.where)
        filter = t.mid(k.whereEnd, k.orderBy - k.whereEnd);
    filter = trimBlanks(filter);

    // Blanks and line breaks at the end of the head are dropped, so that clicks do not pile them up.
    QString n = head;
    while (!n.isEmpty() && n.back().unicode() <= 0x20)
        n.chop(1);
    if (!filter.isEmpty())
        n += QStringLiteral(" where ") + filter;

    const QString q = quotedColumn(*query, grid.queryModel()->fieldNameOf(column));
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const QString descending = QStringLiteral(" DESC /* ORDER DESC */");
    const bool wasAscending = t.contains(QStringLiteral(" order by ") + q + ascending, Qt::CaseSensitive);
    // Always ordered by the clicked column, also when the old ordering named it without a
    // direction (that case would otherwise leave the statement unordered). The ordering takes a
    // line of its own: a filter that ends in a "--" comment would comment it out.
    const QString ordering = QStringLiteral(" order by ") + q + (wasAscending ? descending : ascending);

    query->setSql(QStringList{n, ordering});
    query->setBinds(binds);
    // The statement is rebuilt from its own text, which may carry a searched value.
    readQuotedTextsAsWritten(*query);
    try {
        query->close();
        query->open();
    } catch (const std::exception&) {
        wait.release();
        ui::Dialogs::error(grid.window(), QStringLiteral("Erro no filtro!"));
        query->setSql(previousLines);
        query->setBinds(binds);
        query->close();
        query->open();
        ui::abortSilently();
    }
}
