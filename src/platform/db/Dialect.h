#pragma once
#include "Backend.h"

#include <QString>

namespace db {

// How each server spells SQL: the words of expressions and FROM items that differ between them,
// and the Oracle semantics the report statements rely on, with the planner traits that shape a
// statement. Statements stay one definition; a dialect fills in only the words that differ. The
// ERP's routines (session, errors, the report's own) live with the layers that call them.
class Dialect {
public:
    virtual ~Dialect() = default;
    static const Dialect& forBackend(Backend backend);
    virtual Backend backend() const = 0;

    // A pattern for a LIKE written without an ESCAPE clause, with the server's default escape
    // character (a backslash on PostgreSQL, none on the embedded engine) doubled: a plain
    // character on every server.
    virtual QString plainLikePattern(const QString& pattern) const = 0;

    // Spelling of expressions
    virtual QString fromDual() const = 0;                               // " FROM dual" or "" where a FROM-less select is allowed
    virtual QString codeTwoDigits(const QString& numberExpr) const = 0; // to_char(n,'09'): " 01"

    // Spelling of the reversal report's blocks. Amounts and dates keep each server's own types;
    // these words give them the ERP's meaning (decimal rounding, empty text as NULL, texts
    // compared with numbers as numbers).
    virtual QString numberBind(const QString& name) const = 0; // a bind read as a number
    virtual QString textBind(const QString& name) const = 0;   // a bind read as text
    // FROM item of twelve rows, column N = 1 to 12, under `alias`.
    virtual QString monthNumbers(const QString& alias) const = 0;
    virtual QString serverYear() const = 0;                           // integer year of the server clock
    virtual QString integerPart(const QString& numberExpr) const = 0; // fraction dropped, an integer
    virtual QString twoDigits(const QString& integerExpr) const = 0;  // 1 -> '01' (a whole number)
    virtual QString fourDigits(const QString& integerExpr) const = 0; // 987 -> '0987'
    virtual QString monthName(const QString& monthExpr) const = 0;    // 'MARÇO    '
    // The first day of a month at midnight, comparable with the document dates.
    virtual QString firstOfMonth(const QString& yearExpr, const QString& monthExpr) const = 0;
    virtual QString monthOf(const QString& dateExpr) const = 0;      // '01' to '12'
    virtual QString textToNumber(const QString& textExpr) const = 0; // fails on a text that is no number
    virtual QString emptyAsNull(const QString& textExpr) const = 0;
    virtual QString decimalRound(const QString& numberExpr, int places) const = 0; // half away from zero
    virtual QString decimalQuotient(const QString& dividend, const QString& divisor) const = 0;
    // Exact decimal arithmetic on amounts, the same cent on every server: a sum of amounts, a
    // difference, and a * b / c rounded half away from zero to `places` with nothing lost before.
    virtual QString decimalSum(const QString& numberExpr) const = 0;
    virtual QString decimalDifference(const QString& a, const QString& b) const = 0;
    virtual QString decimalProductQuotient(const QString& a, const QString& b, const QString& c, int places) const = 0;
    // A zero of the amounts' exact type: branches of a union that agree on the type need no
    // conversion of every row.
    virtual QString decimalZero() const = 0;
    virtual QString ascendingNullsLast(const QString& expr) const = 0;
    virtual QString bytewiseText(const QString& textExpr) const = 0; // sorts by code points on every server
    // Whole seconds of a timestamp from 0001-01-01, kept within [0, sortSecondsSpan - 2], with
    // sortSecondsSpan - 1 for null: a 64-bit integer that orders as the timestamp with nulls last.
    // Empty for the embedded engine, which keeps dates as text and would parse each one first.
    static constexpr qint64 sortSecondsSpan = Q_INT64_C(1) << 37; // about 4 355 years
    virtual QString sortSeconds(const QString& timestampExpr) const = 0;
    // "WITH name AS <this>(...)": a helper table of a statement that the embedded engine must work
    // out apart (merged into a query over a union it would read the documents once per branch),
    // while the server plans it inline with the statistics of its tables.
    virtual QString helperTable() const = 0;
    // Whether sums over a whole group beside each row, ordered as the statement's own ORDER BY,
    // cost no more than that sort: the server sorts once (among its parallel workers if it may);
    // the embedded engine keeps each group apart and sorts again, so there such sums are worked out
    // apart and joined.
    virtual bool windowSumsShareSort() const = 0;
    // Whether a long sort gains from having its keys as the first columns of the rows it sorts:
    // the server compares the stored rows themselves and reaches a column that follows
    // variable-length ones only by walking them; the embedded engine builds a key of its own.
    virtual bool sortsKeysAheadOfRow() const = 0;
};

} // namespace db
