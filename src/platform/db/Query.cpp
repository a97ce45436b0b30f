/*
 * Runs an SQL text with named parameters against a session's database and walks through its rows
 * as a dataset. Changing the text rescans the parameter names; open turns their values into binds,
 * picks a row source for the server and fetches the first row, and later moves fetch more as
 * needed. Positions count from the start of the result, while m_firstCached tells how many rows
 * have been dropped from the front of the cache. Fields read the current row through rawValue and
 * normalised. Edits change the cached row and are not sent to the server.
 */
#include "Query.h"

#include "BindScanner.h"
#include "Connection.h"
#include "Database.h"
#include "DateText.h"
#include "DbError.h"
#include "PgLocalSettings.h"
#include "PgResultRows.h"
#include "PgStream.h"
#include "Session.h"
#include "SqliteStatement.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace db {

namespace {

QString upper(const QString& s) { return s.toUpper(); }

// Unquoted names come back from the ERP's server in capitals; the substitute servers give them
// as written (SQLite) or folded to lower case (PostgreSQL). Mixed-case names were quoted: kept.
QString serverFieldName(const QString& raw) { return raw == raw.toLower() ? raw.toUpper() : raw; }

// Dates go out as text in one form, a plain date with midnight added: 5 January 2024 becomes
// 2024-01-05 00:00:00. Fractions of a second are dropped, and a null of any type becomes an
// untyped one.
QVariant driverValue(const QVariant& v)
{
    if (v.isNull())
        return QVariant();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    return v;
}

// The server's exact decimal text as a double, read without the locale machinery of QString
// (a report converts millions of amounts).
double decimalValue(const QString& s)
{
    char buf[64];
    const qsizetype n = s.size();
    // Longer texts, empty ones and those with a character outside ASCII take the slower conversion
    // below.
    if (n > 0 && n < qsizetype(sizeof buf)) {
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s.at(i).unicode();
            if (c > 127)
                return s.toDouble();
            buf[i] = static_cast<char>(c);
        }
        double d = 0;
        const auto r = std::from_chars(buf, buf + n, d);
        if (r.ec == std::errc() && r.ptr == buf + n)
            return d;
    }
    return s.toDouble();
}

// A double of the database stands for the decimal it was given, at most 15 significant digits:
// the binary noise below them (102275.87999999999, -44.35000000000002) is not part of the number.
QString shortDecimal(double d)
{
    if (!std::isfinite(d))
        return QString::number(d);
    // Whole numbers below 1e15 fit a 64-bit integer exactly and need no rounding, so 1500.0 gives
    // 1500 with no decimal point.
    if (d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    char buf[40];
    // Fourteen digits after the point make 15 significant ones. 102275.87999999999 becomes
    // 1.02275880000000e+05: the digits without their trailing zeros are 10227588, the exponent 5
    // puts six of them before the point, and the result is 102275.88.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific, 14);
    const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.')
            digits.push_back(c);
    int exponent = 0;
    // The plus sign is stepped over because from_chars does not accept one; a minus sign it reads
    // itself.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out;
    // For 0.05 the exponent is -2 and the digits are 5, so one zero goes between the point and the
    // digit.
    if (exponent < 0) {
        out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        // Too few digits to reach the point are filled up with zeros: 1.5e20 has the digits 15 and
        // needs 21 places, so 19 zeros follow.
        if (digits.size() <= whole)
            out = digits + std::string(whole - digits.size(), '0');
        else
            out = digits.substr(0, whole) + '.' + digits.substr(whole);
    }
    // The digits were made from the absolute value, so the sign is put back here.
    return QString::fromLatin1((d < 0 ? "-" : "") + out);
}

} // namespace

// ---- Field ---------------------------------------------------------------------------------

QString Field::name() const { return m_query->m_fieldNames.at(m_index); }

bool Field::isNull() const { return m_query->rawValue(m_index).isNull(); }

QVariant Field::value() const { return m_query->normalised(m_index); }

// Judged by the current row's value and not by the column's type: a null in a number column is not
// a number.
bool Field::isNumber() const
{
    const QVariant v = value();
    const int t = v.typeId();
    return t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int;
}

QString Field::decimalText() const
{
    const QVariant raw = m_query->rawValue(m_index);
    if (raw.isNull())
        return {};
    // An exact number is handed out in the server's own digits, so 12.50 keeps its last zero; by
    // way of a double it would come out as 12.5.
    if (m_query->m_numericColumn.value(m_index) && raw.typeId() == QMetaType::QString)
        return raw.toString();
    const QVariant v = value();
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return QString::number(v.toLongLong());
    case QMetaType::Double: return shortDecimal(v.toDouble());
    default: return v.toString();
    }
}

// Text for display: dates as day/month/year, with the time added when it is not midnight, and
// numbers with a decimal comma and no thousands separator, so 1234.5 gives 1234,5. Null gives an
// empty text.
QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        QString s = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        if (dt.time() != QTime(0, 0))
            s += dt.time().toString(QStringLiteral(" HH:mm:ss"));
        return s;
    }
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int: {
        QString s = decimalText();
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray());
    default: return v.toString();
    }
}

// Null counts as 0. A text may use a comma or a point for the decimals, but not thousands
// separators: 12,5 gives 12.5, while 1.234,5 turns into 1.234.5 and is refused.
double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        QString t = v.toString().trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = t.toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' não é um valor numérico válido.").arg(v.toString()));
        return d;
    }
    if (v.typeId() == QMetaType::QDateTime)
        throw DbError(QStringLiteral("O campo '%1' é uma data, não um número.").arg(name()));
    return v.toDouble();
}

// Null counts as 0. A double is rounded with halves going away from zero, 2.5 to 3 and -2.5 to -3,
// but a text has to be a whole number already, so 2,5 as text throws.
qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(v.toString()));
        return i;
    }
    if (v.typeId() == QMetaType::Double)
        return std::llround(v.toDouble());
    if (v.typeId() == QMetaType::QDateTime)
        throw DbError(QStringLiteral("O campo '%1' é uma data, não um número.").arg(name()));
    return v.toLongLong();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // Asked for a date, a text in the engine's date form is read as one (a server routine's
    // result, which carries no declared type).
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        QDateTime dt;
        // The two lengths are those of a date alone and of a date with time to the second; a text
        // of another length is refused without being parsed.
        if ((s.size() == 10 || s.size() == 19) && parseDateText(s.constData(), s.size(), dt))
            return dt;
    }
    throw DbError(QStringLiteral("O campo '%1' não é uma data.").arg(name()));
}

QByteArray Field::asBytes() const
{
    // Taken from the raw value, so an exact number's text is not turned into a double on the way.
    const QVariant v = m_query->rawValue(m_index);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

// ---- Query ---------------------------------------------------------------------------------

Query::Query(const QString& databaseName) : Query(databaseName, Session::defaultSession()) {}

Query::Query(const QString& databaseName, Session& session) : m_databaseName(databaseName), m_session(session) {}

Query::~Query() { close(); }

void Query::databaseGone()
{
    // Cleared before close, which would otherwise take this query off the list of a database that
    // is going away.
    m_database = nullptr;
    close();
}

void Query::setDatabaseName(const QString& name)
{
    // The open rows came from the database of the old name, so they are let go before the name
    // changes.
    close();
    m_databaseName = name;
}

Database& Query::database() const { return m_session.database(m_databaseName); }

void Query::setSql(const QStringList& lines)
{
    close();
    m_sql = lines;
    refreshParamNames();
}

void Query::addLine(const QString& line)
{
    close();
    m_sql.append(line);
    refreshParamNames();
}

// Every line ends in a line break, the last one too, so this differs from the text sent to the
// server, where lines are joined by a single newline.
QString Query::sqlText() const
{
    QString t;
    for (const QString& l : m_sql)
        t += l + QStringLiteral("\r\n");
    return t;
}

// Values survive a change of text as long as their parameter is still named in it; the values of
// names that have gone are dropped. Joining by newlines keeps words of neighbouring lines apart
// and lets a line comment end with its line.
void Query::refreshParamNames()
{
    m_paramNames = scanBinds(m_sql.join(QLatin1Char('\n'))).uniqueNames();
    BindValues kept;
    for (const QString& n : m_paramNames)
        kept.insert(n, m_binds.value(n));
    m_binds = kept;
}

bool Query::hasParam(const QString& name) const { return m_paramNames.contains(upper(name)); }

// The name must occur in the current text, so the SQL is set before its values. A null set here
// still counts as bound, which is what separates it from a parameter that was forgotten. An open
// query keeps the rows of the old value until it is closed and opened again.
void Query::setBind(const QString& name, const QVariant& v)
{
    const QString key = upper(name);
    if (!m_paramNames.contains(key))
        throw DbError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
    m_binds[key] = BindValue{v, true};
}

void Query::setFloat(const QString& name, double v) { setBind(name, v); }
void Query::setInteger(const QString& name, qint64 v) { setBind(name, QVariant::fromValue<qlonglong>(v)); }
void Query::setString(const QString& name, const QString& v) { setBind(name, v); }
// An invalid date is bound as null.
void Query::setDateTime(const QString& name, const QDateTime& v) { setBind(name, v.isValid() ? QVariant(v) : QVariant()); }
void Query::setNull(const QString& name) { setBind(name, QVariant()); }
void Query::setValue(const QString& name, const QVariant& v) { setBind(name, v); }

QVariant Query::paramValue(const QString& name) const
{
    const QString key = upper(name);
    if (!m_paramNames.contains(key))
        throw DbError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
    return m_binds.value(key).value;
}

// Names the text does not use are skipped instead of refused, so one set of values can serve
// several statements. Keys are compared as they stand and must already be in capitals. The bound
// flag is copied along with the value.
void Query::setBinds(const BindValues& values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        if (m_paramNames.contains(it.key()))
            m_binds[it.key()] = it.value();
}

// Does nothing when already open. On success the query stands on the first row, or has position -1
// and both end flags set when there is none.
void Query::open()
{
    if (m_open)
        return;
    Database& d = database();
    const ScannedStatement scanned = scanBinds(m_sql.join(QLatin1Char('\n')));
    // Missing values are reported here, before the connection is asked for and before anything is
    // sent.
    const QVector<QVariant> values = bindValues(scanned);
    Connection& c = d.connection();
    m_backend = c.backend();

    // The names and column flags of the previous opening outlive close, so they are cleared here
    // before the new ones are read.
    m_fieldNames.clear();
    m_serverNames.clear();
    m_numericColumn.clear();
    m_dateColumn.clear();
    // Has to be in force before the statement starts. A streamed statement takes the object over,
    // and the reset further down then finds nothing left to end.
    std::unique_ptr<PgLocalSettings> settings;
    if (m_backend == Backend::Postgres)
        settings = std::make_unique<PgLocalSettings>(c.qt(), m_serverSettings);
    // Every statement goes to the server as one statement with its values as binds, through the
    // server's own library: no driver rewrites its text, and a second statement is refused.
    if (m_backend == Backend::Postgres && m_unidirectional && returnsRows(scanned)) {
        m_source = PgStream::run(c.qt(), scanned.numbered(), values, settings);
    } else if (m_backend == Backend::Postgres) {
        auto rows = PgResultRows::run(c.qt(), scanned.numbered(), values);
        if (rows && !rows->hasColumns())
            throw DbError(QStringLiteral("O comando SQL não devolve linhas."));
        m_source = std::move(rows);
    } else {
        auto statement = SqliteStatement::prepare(c.qt(), scanned.positional, values);
        if (statement && !statement->hasColumns())
            throw DbError(QStringLiteral("O comando SQL não devolve linhas."));
        m_source = std::move(statement);
    }
    if (!m_source)
        throw DbError(QStringLiteral("A conexão não é de um servidor que este módulo conheça."));
    // Its rows come as they are read, until another statement needs the connection.
    m_sourceConnection = &c;
    // Lets the connection reach this reader while rows are pending; close takes it back before the
    // reader is destroyed.
    c.setPendingReader(m_source.get());
    m_serverNames = m_source->fieldNames();
    for (const QString& name : m_serverNames)
        m_fieldNames.append(serverFieldName(name));
    m_numericColumn = m_source->numericColumns();
    m_dateColumn = m_source->dateColumns();
    // A source may give fewer flags than there are columns; the entries added here are false.
    m_numericColumn.resize(m_fieldNames.size());
    m_dateColumn.resize(m_fieldNames.size());
    // Columns named by the caller count as numbers or dates even if the source did not say so,
    // with the number winning when a name is in both lists. The flags matter for values that
    // arrive as text.
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_decimalFields.contains(m_fieldNames.at(i), Qt::CaseInsensitive))
            m_numericColumn[i] = true;
        else if (m_dateFields.contains(m_fieldNames.at(i), Qt::CaseInsensitive))
            m_dateColumn[i] = true;
    // Readers write into the row by index, so it needs its full width before the first fetch.
    m_nextRow = QVector<QVariant>(m_fieldNames.size());
    settings.reset(); // the statement has run (a reader of rows as they come ends them itself)
    m_dateMemo.reset(static_cast<int>(m_fieldNames.size()));
    m_rows.clear();
    m_firstCached = 0;
    m_allFetched = false;
    m_editing = false;
    m_open = true;
    m_database = &d;
    d.addDataset(this);
    // A streamed statement may report its failure only with its first row. By now the query is
    // registered as open, so close can undo everything before the error goes on.
    try {
        m_pos = fetchOne() ? 0 : -1;
    } catch (...) {
        close();
        throw;
    }
    m_eof = m_pos < 0;
    m_bof = true;
    if (m_afterOpen)
        m_afterOpen(*this);
}

// Looks at the first word after white space. A query that starts with a comment or a parenthesis
// does not match and is read as a whole result instead.
bool Query::returnsRows(const ScannedStatement& scanned)
{
    static const QRegularExpression rows(QStringLiteral("^\\s*(SELECT|WITH|VALUES)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return rows.match(scanned.positional).hasMatch();
}

// One value per occurrence, in the order of the text: a statement naming A, B and A again yields
// the values of A, B and A.
QVector<QVariant> Query::bindValues(const ScannedStatement& scanned) const
{
    QVector<QVariant> values;
    for (const QString& n : scanned.occurrences) {
        const BindValue& v = m_binds.value(n);
        if (!v.bound)
            throw DbError(QStringLiteral("O parâmetro '%1' está sem valor.").arg(n));
        values << driverValue(v.value);
    }
    return values;
}

// Can be called at any time, also when nothing is open. Column names stay known afterwards, but
// values read as null, and an edit that was not posted is lost.
void Query::close()
{
    if (m_source) {
        // The pointer is looked up in the session before it is used, since the connection may have
        // been destroyed in the meantime.
        if (m_session.ownsConnection(m_sourceConnection))
            m_sourceConnection->forgetReader(m_source.get());
        else
            m_source->abandon(); // the host closed the connection behind our back
    }
    m_source.reset();
    if (m_database)
        m_database->removeDataset(this);
    m_database = nullptr;
    m_rows.clear();
    m_open = false;
    m_pos = -1;
    m_eof = m_bof = true;
    m_editing = false;
}

void Query::execSql()
{
    // Lets go of an open result first, so that its pending rows do not hold up the connection.
    close();
    Database& d = database();
    const ScannedStatement scanned = scanBinds(m_sql.join(QLatin1Char('\n')));
    const QVector<QVariant> values = bindValues(scanned);
    d.connection().execute(scanned, values);
}

bool Query::isEmpty() const { return !m_open || m_pos < 0; }

// Brings in one more row and returns false at the end. It does not move m_pos; that is up to the
// caller. Reading both ways appends each row to the cache, while reading forward keeps a single
// row.
bool Query::fetchOne()
{
    if (m_allFetched || !m_source)
        return false;
    // Read forward, the one row kept is read over in place: values it shares with the next row
    // stay where they are.
    const bool inPlace = m_source && m_unidirectional && m_rows.size() == 1;
    bool more = false;
    try {
        more = m_source->next(inPlace ? m_rows.first() : m_nextRow);
    } catch (...) {
        // Later calls then return false instead of asking a source that has failed.
        m_allFetched = true; // the server's failure ends the rows
        throw;
    }
    if (!more) {
        m_allFetched = true;
        return false;
    }
    const int n = fieldCount();
    if (m_unidirectional && m_rows.size() == 1) {
        // The same slot now holds the following row. Going from row 0 to row 1, m_firstCached
        // becomes 1, the caller moves m_pos to 1, and 1 - 1 still points at slot 0.
        ++m_firstCached;
        if (!inPlace)
            readRow(m_rows.first());
        return true;
    }
    if (m_unidirectional && !m_rows.isEmpty()) {
        m_firstCached += static_cast<int>(m_rows.size());
        m_rows.clear();
    }
    QVector<QVariant> row(n);
    readRow(row);
    m_rows.append(row);
    return true;
}

void Query::readRow(QVector<QVariant>& row)
{
    // The values change hands by swapping, without a copy. The vector received in exchange is
    // brought back to full width for the next read.
    row.swap(m_nextRow);
    m_nextRow.resize(row.size());
}

void Query::fetchAll()
{
    // Earlier rows are not kept when reading forward, so the result cannot be gathered or counted.
    if (m_unidirectional)
        throw DbError(QStringLiteral("Operação não permitida em dados lidos só para a frente."));
    while (fetchOne()) {}
}

void Query::requireOpen(const char* what) const
{
    if (!m_open)
        throw DbError(QStringLiteral("A operação %1 não pode ser feita com os dados fechados.").arg(QLatin1String(what)));
}

void Query::first()
{
    requireOpen("first");
    // A move posts the pending edit first, since the buffer belongs to the row being left.
    if (m_editing)
        post();
    // Going back to the start is possible as long as the first row has not been read over.
    if (m_unidirectional && m_firstCached > 0)
        throw DbError(QStringLiteral("Operação não permitida em dados lidos só para a frente."));
    m_pos = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_pos < 0;
    m_bof = true;
}

void Query::next()
{
    requireOpen("next");
    // Must come before the fetch, which may overwrite the cached row and change m_firstCached, by
    // which post finds its row.
    if (m_editing)
        post();
    m_bof = false;
    if (m_pos < 0) {
        m_eof = true;
        return;
    }
    // The number of rows received so far. With 7 dropped and 1 cached it is 8, so standing on row
    // 7 means another one has to be fetched.
    const int fetched = m_firstCached + static_cast<int>(m_rows.size());
    if (m_pos + 1 < fetched || fetchOne())
        ++m_pos;
    else
        m_eof = true;
}

void Query::prior()
{
    requireOpen("prior");
    if (m_unidirectional)
        throw DbError(QStringLiteral("Operação não permitida em dados lidos só para a frente."));
    if (m_editing)
        post();
    m_eof = false;
    // The first row stays current when stepping before it; m_bof alone records the attempt.
    if (m_pos > 0)
        --m_pos;
    else
        m_bof = true;
}

void Query::last()
{
    requireOpen("last");
    if (m_editing)
        post();
    // Every remaining row has to be in the cache before the position of the last one is known.
    fetchAll();
    m_pos = static_cast<int>(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_pos < 0;
}

// Reads all remaining rows to count them and leaves the position where it is. Not available when
// reading forward only.
int Query::recordCount()
{
    requireOpen("recordCount");
    fetchAll();
    return static_cast<int>(m_rows.size());
}

void Query::gotoBookmark(Bookmark b)
{
    requireOpen("gotoBookmark");
    if (m_editing)
        post();
    // A bookmark is a row's number from the start of the result, so rows not yet received are
    // fetched until it is reached. One that was already dropped, is negative or lies past the end
    // is refused.
    while (b >= m_firstCached + m_rows.size() && fetchOne()) {}
    if (b < m_firstCached || b >= m_firstCached + m_rows.size())
        throw DbError(QStringLiteral("Registro não encontrado."));
    m_pos = b;
    m_eof = m_bof = false;
}

// Ignores case and returns the first match, so of two columns with the same name the later one is
// reached by its index.
int Query::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Query::field(int index) const
{
    if (index < 0 || index >= m_fieldNames.size())
        throw DbError(QStringLiteral("Campo de número %1 fora do intervalo.").arg(index));
    // The field holds the query and a column number, not a value, so it follows the query from row
    // to row.
    return Field(this, index);
}

Field Query::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return Field(this, i);
}

// The reference points into the cache or the edit buffer and holds until the row changes. A closed
// query, an empty one, a row no longer cached and an index out of range all give null.
const QVariant& Query::rawValue(int index) const
{
    static const QVariant none;
    if (!m_open || m_pos < 0)
        return none;
    // While editing, the buffer stands in for the cached row, so fields show the values set so
    // far.
    const QVector<QVariant>* row = &m_editBuffer;
    if (!m_editing) {
        const int i = m_pos - m_firstCached;
        if (i < 0 || i >= m_rows.size())
            return none;
        row = &m_rows.at(i);
    }
    return index >= 0 && index < row->size() ? row->at(index) : none;
}

// Brings values to a few types whatever the server: whole numbers to 64 bits, single precision to
// double, dates to midnight of that day, and text to a number or date where the column is flagged
// so. Other values pass unchanged.
QVariant Query::normalised(int index) const
{
    // A report reads millions of values: those already in their final type are handed on as they are.
    const QVariant& raw = rawValue(index);
    if (raw.isNull())
        return QVariant();
    switch (raw.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QDateTime: return raw;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QVariant::fromValue<qlonglong>(raw.toLongLong());
    case QMetaType::Float: return raw.toDouble();
    case QMetaType::QDate: return localDateTime(raw.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(raw.constData());
        if (m_numericColumn.value(index))
            return decimalValue(s);
        if (m_dateColumn.value(index) && (s.size() == 10 || s.size() == 19)) {
            // The items of one document share its dates: the last date read per column is kept.
            const QVariant& date = m_dateMemo.value(index, reinterpret_cast<const char*>(s.constData()),
                                                    static_cast<int>(s.size() * sizeof(QChar)), [&s](const char*, int) {
                                                        QDateTime dt;
                                                        return parseDateText(s.constData(), s.size(), dt) ? QVariant(dt)
                                                                                                          : QVariant();
                                                    });
            if (date.isValid())
                return date;
        }
        return raw;
    }
    default: return raw;
    }
}

void Query::edit()
{
    requireOpen("edit");
    if (m_pos < 0)
        throw DbError(QStringLiteral("Não há registro para editar."));
    if (m_editing)
        return;
    // Works on a copy, so that cancel can drop the changes. Calling edit again during an edit
    // returns earlier and keeps the values set so far.
    m_editBuffer = m_rows.at(m_pos - m_firstCached);
    m_editing = true;
}

void Query::setFieldValue(const QString& name, const QVariant& v)
{
    if (!m_editing)
        throw DbError(QStringLiteral("Os dados não estão em edição nem em inclusão."));
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    // Stored as given, without conversion to the column's type; normalised deals with it when the
    // field is read.
    m_editBuffer[i] = v;
}

// Puts the buffer back into its place in the cache; without an edit it does nothing, so callers
// need not ask first.
void Query::post()
{
    if (!m_editing)
        return;
    m_rows[m_pos - m_firstCached] = m_editBuffer;
    m_editing = false;
}

// The cached row was not touched by the edit, so leaving the edit state brings its values back.
void Query::cancel() { m_editing = false; }

} // namespace db
