/*
 * Covers the steps around a search: refusing unusable values, quoting a column, fixing how quoted
 * texts are read, and opening a statement with a way back to the one before.
 */
#include "SearchRun.h"

#include "SqlText.h"

#include "db/Query.h"
#include "ui/Dialogs.h"
#include "ui/SilentAbort.h"

namespace search {

void checkSearchValue(QWidget* parent, const QString& value)
{
    if (value.contains(QChar(u'\0'))) {
        ui::Dialogs::warning(parent, QStringLiteral("O valor da pesquisa contém um caractere nulo, que o banco de dados não "
                                                    "aceita. Corrija o valor e pesquise de novo."));
        ui::abortSilently();
    }
    // Exactly 1000 passes and 1001 is refused. size() counts UTF-16 units, so a character outside
    // the basic plane, such as an emoji, counts as two.
    if (value.size() > kMaxSearchValue) {
        ui::Dialogs::warning(parent, QStringLiteral("O valor da pesquisa tem %1 caracteres; o máximo é %2. Encurte o valor e "
                                                    "pesquise de novo.")
                                         .arg(value.size())
                                         .arg(kMaxSearchValue));
        ui::abortSilently();
    }
}

QString quotedColumn(const db::Query& query, const QString& fieldName)
{
    const int index = query.fieldIndex(fieldName);
    return quotedIdentifier(index >= 0 ? query.fieldServerName(index) : fieldName);
}

void readQuotedTextsAsWritten(db::Query& query)
{
    query.setServerSettings({{QStringLiteral("standard_conforming_strings"), QStringLiteral("on")}});
}

void openOrRestore(db::Query& query, const QStringList& lines, const QStringList& previous)
{
    // Read before the statement changes and set again after each setSql(), so the new lines and
    // the restored ones run with the same values.
    const db::BindValues binds = query.binds();
    query.setSql(lines);
    query.setBinds(binds);
    try {
        query.open();
    } catch (...) {
        query.setSql(previous);
        query.setBinds(binds);
        try {
            query.open();
        } catch (...) {
            // the statement before fails too now (the server went away): the first failure tells
        }
        // The inner handler has ended by here, so this rethrows the new statement's failure, not
        // that of the reopening.
        throw;
    }
}

} // namespace search
