/*
 * Supplies the SQL fragments that differ between the embedded SQLite engine and PostgreSQL, as two
 * stateless classes private to this unit. Callers obtain one through Dialect::forBackend and
 * splice the returned strings into their own statement; nothing here runs SQL. Expressions passed
 * in go into the templates verbatim, so a compound one needs its own parentheses wherever a
 * template adds none. Several fragments call functions the engines do not have built in, such as
 * dec_sum or kavro.mes_extenso, and these must exist on the connection before the statement is
 * prepared.
 */
#include "Dialect.h"

namespace db {

namespace {

// Neither engine has a built-in table named dual, so both dialects' fromDual needs a relation of
// that name in the database.
class SqliteDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::Sqlite; }
    QString plainLikePattern(const QString& pattern) const override { return pattern; }
    QString fromDual() const override { return QStringLiteral(" FROM dual"); }
    QString codeTwoDigits(const QString& numberExpr) const override
    {
        // A sign column, then the last two digits of the padded whole part: 7 makes '007' and so '
        // 07', -3 makes '-03'. The number has to lie between -99 and 99 for the text to hold all
        // of it; null stays null.
        return QStringLiteral(
                   "(CASE WHEN %1 < 0 THEN '-' ELSE ' ' END || substr('00' || CAST(abs(CAST(%1 AS INTEGER)) AS TEXT), -2, 2))")
            .arg(numberExpr);
    }

    // Report blocks. Dates are ISO texts here: a day is 'YYYY-MM-DD', which sorts before every
    // time of that day and after every time of the day before, and the month is at 6-7.
    QString numberBind(const QString& name) const override { return QLatin1Char(':') + name; }
    QString textBind(const QString& name) const override { return QLatin1Char(':') + name; }
    QString monthNumbers(const QString& alias) const override
    {
        // The recursion adds 1 while the row before is under 12, so the row 11 produces 12 and the
        // row 12 produces nothing. The parentheses make the whole query a FROM item that the alias
        // can name.
        return QStringLiteral("(WITH RECURSIVE NIVEL(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM NIVEL WHERE N < 12) "
                              "SELECT N FROM NIVEL) %1")
            .arg(alias);
    }
    QString serverYear() const override { return QStringLiteral("CAST(substr(sysdate(), 1, 4) AS INTEGER)"); }
    // The cast drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2.
    QString integerPart(const QString& e) const override { return QStringLiteral("CAST(%1 AS INTEGER)").arg(e); }
    // Concatenated, not arg(): the printf masks would read as arg() markers.
    QString twoDigits(const QString& e) const override { return QStringLiteral("printf('%02d', ") + e + QLatin1Char(')'); }
    QString fourDigits(const QString& e) const override { return QStringLiteral("printf('%04d', ") + e + QLatin1Char(')'); }
    QString monthName(const QString& e) const override { return QStringLiteral("kavro_mes_extenso(%1)").arg(e); }
    QString firstOfMonth(const QString& year, const QString& month) const override
    {
        // Year 2024 and month 3 give '2024-03-01'; the zero padding is what keeps text order equal
        // to date order.
        return QStringLiteral("printf('%04d-%02d-01', ") + year + QStringLiteral(", ") + month + QLatin1Char(')');
    }
    QString monthOf(const QString& date) const override { return QStringLiteral("substr(%1, 6, 2)").arg(date); }
    QString textToNumber(const QString& e) const override { return QStringLiteral("ora_to_number(%1)").arg(e); }
    QString emptyAsNull(const QString& e) const override { return QStringLiteral("NULLIF(%1, '')").arg(e); }
    QString decimalRound(const QString& e, int places) const override
    {
        // The second arg() scans a text that already contains e, so e must not hold a percent sign
        // followed by a digit: it would be taken for a marker.
        return QStringLiteral("ora_round(%1, %2)").arg(e).arg(places);
    }
    QString decimalQuotient(const QString& a, const QString& b) const override
    {
        // Two integers would divide as integers here, 1 / 2 giving 0; one REAL operand makes it
        // 0.5.
        return QStringLiteral("(CAST(%1 AS REAL) / %2)").arg(a, b);
    }
    // Registered functions of exact decimal arithmetic: the engine's own are binary doubles.
    QString decimalSum(const QString& e) const override { return QStringLiteral("dec_sum(%1)").arg(e); }
    QString decimalDifference(const QString& a, const QString& b) const override
    {
        return QStringLiteral("dec_sub(%1, %2)").arg(a, b);
    }
    QString decimalProductQuotient(const QString& a, const QString& b, const QString& c, int places) const override
    {
        return QStringLiteral("dec_mul_div(%1, %2, %3, %4)").arg(a, b, c).arg(places);
    }
    // This engine puts nulls first in an ascending sort unless told otherwise.
    QString ascendingNullsLast(const QString& e) const override { return e + QStringLiteral(" ASC NULLS LAST"); }
    // The default collation, BINARY, already compares the stored bytes, so the expression needs no
    // addition unless its column declares another collation.
    QString bytewiseText(const QString& e) const override { return e; }
    QString sortSeconds(const QString&) const override { return QString(); }
    QString decimalZero() const override { return QStringLiteral("0"); }
    QString helperTable() const override { return QStringLiteral("MATERIALIZED "); }
    bool windowSumsShareSort() const override { return false; }
    bool sortsKeysAheadOfRow() const override { return false; }
};

class PostgresDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::Postgres; }
    QString plainLikePattern(const QString& pattern) const override
    {
        QString p = pattern;
        // A single backslash becomes two, which LIKE reads back as one literal backslash. The
        // wildcards % and _ keep their meaning.
        return p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    }
    QString fromDual() const override { return QStringLiteral(" FROM dual"); }
    QString codeTwoDigits(const QString& numberExpr) const override { return QStringLiteral("to_char(%1,'09')").arg(numberExpr); }

    // Report blocks: numeric arithmetic and timestamps; binds arrive as literals and are typed here.
    QString numberBind(const QString& name) const override { return QStringLiteral("CAST(:%1 AS numeric)").arg(name); }
    QString textBind(const QString& name) const override { return QStringLiteral("CAST(:%1 AS text)").arg(name); }
    QString monthNumbers(const QString& alias) const override
    {
        return QStringLiteral("generate_series(1, 12) AS %1(N)").arg(alias);
    }
    QString serverYear() const override { return QStringLiteral("CAST(extract(year FROM kavro.sysdate()) AS integer)"); }
    // Casting a numeric straight to integer rounds, 2.7 becoming 3, so trunc comes first and gives
    // 2.
    QString integerPart(const QString& e) const override { return QStringLiteral("CAST(trunc(%1) AS integer)").arg(e); }
    // Immutable spellings (to_char is not), so that texts built from the binds fold into constants.
    QString twoDigits(const QString& e) const override { return QStringLiteral("lpad(CAST(%1 AS text), 2, '0')").arg(e); }
    QString fourDigits(const QString& e) const override { return QStringLiteral("lpad(CAST(%1 AS text), 4, '0')").arg(e); }
    QString monthName(const QString& e) const override { return QStringLiteral("kavro.mes_extenso(%1)").arg(e); }
    QString firstOfMonth(const QString& year, const QString& month) const override
    {
        // make_timestamp takes integers for year, month and day, while numberBind yields numeric,
        // hence the casts.
        return QStringLiteral("make_timestamp(CAST(%1 AS integer), CAST(%2 AS integer), 1, 0, 0, 0)").arg(year, month);
    }
    QString monthOf(const QString& date) const override { return QStringLiteral("to_char(%1, 'MM')").arg(date); }
    QString textToNumber(const QString& e) const override { return QStringLiteral("kavro.texto_para_numero(%1)").arg(e); }
    QString emptyAsNull(const QString& e) const override { return QStringLiteral("NULLIF(%1, '')").arg(e); }
    QString decimalRound(const QString& e, int places) const override
    {
        // The two-argument round exists for numeric and not for double precision. On numeric it
        // rounds halves away from zero: 2.345 at two places gives 2.35.
        return QStringLiteral("round(CAST(%1 AS numeric), %2)").arg(e).arg(places);
    }
    QString decimalQuotient(const QString& a, const QString& b) const override
    {
        return QStringLiteral("(CAST(%1 AS numeric) / %2)").arg(a, b);
    }
    QString decimalSum(const QString& e) const override { return QStringLiteral("SUM(%1)").arg(e); }
    QString decimalDifference(const QString& a, const QString& b) const override { return QStringLiteral("(%1 - %2)").arg(a, b); }
    // Works through 0.05 * 3 / 10 at two places as 0.15, then 0.015, then 0.02. A zero divisor
    // makes the server fail the statement.
    QString decimalProductQuotient(const QString& a, const QString& b, const QString& c, int places) const override
    {
        // The server's quotient keeps about twenty significant digits unless its dividend carries
        // more: given forty decimals, no quotient of amounts lands on the wrong side of a half cent.
        return QStringLiteral("round(CAST(CAST(%1 AS numeric) * (%2) AS numeric(1000, 40)) / (%3), %4)").arg(a, b, c).arg(places);
    }
    QString ascendingNullsLast(const QString& e) const override { return e + QStringLiteral(" ASC NULLS LAST"); }
    // COLLATE binds tighter than operators such as ||, so the parentheses make it cover the whole
    // expression.
    QString bytewiseText(const QString& e) const override { return QStringLiteral("(%1) COLLATE \"C\"").arg(e); }
    // With the span at 137438953472, real dates stop at 137438953470 and null takes 137438953471,
    // so null sorts after even an infinite date. 1970-01-01 gives 62135596800.
    QString sortSeconds(const QString& e) const override
    {
        // 62135596800: seconds from 0001-01-01 to 1970-01-01. Kept within the span as a double, so
        // that infinite dates tie at its ends instead of failing the cast; the statement's own
        // keys after this one order such ties.
        return QStringLiteral(
                   "CASE WHEN %1 IS NULL THEN %3 ELSE CAST(LEAST(GREATEST(date_part('epoch', %1) + 62135596800, 0), %2) AS bigint) END")
            .arg(e)
            .arg(sortSecondsSpan - 2)
            .arg(sortSecondsSpan - 1);
    }
    QString decimalZero() const override { return QStringLiteral("CAST(0 AS numeric)"); }
    QString helperTable() const override { return QString(); }
    bool windowSumsShareSort() const override { return true; }
    bool sortsKeysAheadOfRow() const override { return true; }
};

} // namespace

// Both objects are built on the first call and live until the program ends, so callers may keep
// the reference. The cast gives the two branches of the conditional a common type; without it they
// are unrelated classes and do not compile.
const Dialect& Dialect::forBackend(Backend backend)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    return backend == Backend::Sqlite ? static_cast<const Dialect&>(sqlite) : postgres;
}

} // namespace db
