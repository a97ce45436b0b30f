#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace db {
class Query;
}

// What the search dialogs share around running a user's search.
namespace search {

// Longest value a search takes, in characters: far beyond any column a lookup compares, and far
// below what the servers take in one pattern.
constexpr int kMaxSearchValue = 1000;

// Refuses, with a warning box and a silent end of the action, a value that cannot reach the
// server as typed: one holding a NUL character, or longer than kMaxSearchValue.
void checkSearchValue(QWidget* parent, const QString& value);

// The column of the query's field `fieldName` as a statement quotes it: by the name the server
// gave it (an unquoted name comes back folded by the server and shown in capitals).
QString quotedColumn(const db::Query& query, const QString& fieldName);

// Every statement `query` runs from now on, however it comes to run (a search, a title click, a
// reopening), reads quoted texts as written on PostgreSQL: the setting is the statement's own, set
// just before it in its transaction, so that a session switched to backslash escapes meanwhile
// (SET, or RESET ALL and DISCARD ALL where the database's default is off) cannot turn a searched
// value into SQL. A server that refuses the setting refuses the statement. The search dialogs
// call it for their query once, when they are made.
void readQuotedTextsAsWritten(db::Query& query);

// Puts `lines` in place as the query's statement and opens it. When it does not open, the
// statement before is put back and reopened, so that the window stays ready for the next
// search, and the failure goes on to the caller.
void openOrRestore(db::Query& query, const QStringList& lines, const QStringList& previous);

} // namespace search
