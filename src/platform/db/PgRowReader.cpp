/*
 * Turns the text values of a PostgreSQL result into variants, choosing the conversion by column.
 * The attach step maps the type of each column to a Kind once, and the three ways of reading a row
 * then share one loop that differs just in where the cells come from. Texts, exact numbers and
 * dates go through a memo per column, since neighbouring rows tend to repeat them. The reader does
 * not own the attached result, which has to outlive its use here.
 */
#include "PgRowReader.h"

#include "DateText.h"

#include <QStringList>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <limits>

namespace db {

namespace {

// Type identifiers of the server's catalogue.
constexpr Oid kBool = 16, kBytea = 17, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700, kFloat8 = 701,
              kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184,
              kNumeric = 1700;

// "yyyy-MM-dd HH:mm:ss" with an optional fraction of a second, rounded to milliseconds.
bool timestampText(const char* p, int n, QDateTime& out)
{
    if (n <= 19)
        return parseDateText(p, n, out);
    // The fraction starts at index 20, after the point, and a length of 26 leaves room for six
    // digits, that is microseconds.
    if (p[19] != '.' || n > 26 || !parseDateText(p, 19, out))
        return false;
    double fraction = 0;
    double scale = 0.1;
    for (int i = 20; i < n; ++i, scale /= 10) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        fraction += (p[i] - '0') * scale;
    }
    // Capped at 999 so that rounding cannot carry into the next second: .9999 gives 999.9, which
    // rounds to 1000 and is held at 999, while .5 gives 500.
    out = out.addMSecs(std::min<qint64>(std::llround(fraction * 1000), 999));
    return true;
}

// "yyyy-MM-dd HH:mm:ss[.f]+hh[:mm[:ss]]", the server's text of a moment: read in local time.
bool timestampTzText(const char* p, int n, QDateTime& out)
{
    int sign = n - 1;
    while (sign > 19 && p[sign] != '+' && p[sign] != '-')
        --sign;
    if (sign <= 19 || !timestampText(p, sign, out))
        return false;
    // Hours, minutes and seconds of the offset are added up as the unit goes 3600, 60, 1: 03:30
    // gives 3 * 3600 + 30 * 60 = 12600. The unit then becomes 0 and ends the loop.
    int seconds = 0;
    int unit = 3600;
    for (int i = sign + 1; i < n && unit >= 1; unit /= 60) {
        if (i + 1 >= n || p[i] < '0' || p[i] > '9' || p[i + 1] < '0' || p[i + 1] > '9')
            return false;
        seconds += ((p[i] - '0') * 10 + (p[i + 1] - '0')) * unit;
        i += 2;
        if (i < n && p[i] == ':')
            ++i;
    }
    // The parsed date and time are the clock reading at the text's own offset, so they are joined
    // with that offset first and converted to local time after. A reading of 10:20:30.5 at -03:30
    // is 13:50:30.5 in UTC.
    out = QDateTime(out.date(), out.time(), QTimeZone(p[sign] == '-' ? -seconds : seconds)).toLocalTime();
    return true;
}

double floatText(const char* p, int n)
{
    // Wraps the bytes without copying them; the view must not outlive the result's memory.
    const QByteArray t = QByteArray::fromRawData(p, n);
    if (t == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (t == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (t == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    return t.toDouble();
}

} // namespace

// Has to run before any row is read: it sets the number of columns the reading loop walks and
// clears what the memo held for an earlier result. A type without a case of its own stays Other
// and is read as text.
void PgRowReader::attach(pg_result* result)
{
    m_result = result;
    const int n = PQnfields(result);
    m_kinds.resize(n);
    m_memo.reset(n);
    for (int i = 0; i < n; ++i) {
        Kind k = Kind::Other;
        switch (PQftype(result, i)) {
        case kName:
        case kText:
        case kBpchar:
        case kVarchar: k = Kind::Text; break;
        case kNumeric: k = Kind::Numeric; break;
        case kInt2:
        case kInt4: k = Kind::Int; break;
        case kInt8: k = Kind::BigInt; break;
        case kFloat4:
        case kFloat8: k = Kind::Float; break;
        case kBool: k = Kind::Bool; break;
        case kBytea: k = Kind::Bytes; break;
        case kDate: k = Kind::Date; break;
        case kTime: k = Kind::Time; break;
        case kTimestamp: k = Kind::Timestamp; break;
        case kTimestampTz: k = Kind::TimestampTz; break;
        default: break;
        }
        m_kinds[i] = k;
    }
}

QStringList PgRowReader::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_kinds.size(); ++i)
        names << QString::fromUtf8(PQfname(m_result, i));
    return names;
}

QVector<bool> PgRowReader::numericColumns() const
{
    QVector<bool> numeric(m_kinds.size());
    for (int i = 0; i < m_kinds.size(); ++i)
        numeric[i] = m_kinds.at(i) == Kind::Numeric || m_kinds.at(i) == Kind::Float;
    return numeric;
}

// Falls back to the server's own text when the value does not parse, so the caller may get a
// string from a date column. A date must have exactly 10 characters, which leaves out infinity and
// years of five digits.
QVariant PgRowReader::dateValue(Kind kind, const char* text, int length)
{
    QDateTime dt;
    switch (kind) {
    case Kind::Date:
        if (length == 10 && parseDateText(text, length, dt))
            return dt.date();
        break;
    case Kind::Time: {
        // Twelve characters reach to the milliseconds: 10:20:30.123456 is read as 10:20:30.123.
        const QTime t = QTime::fromString(QString::fromLatin1(text, std::min(length, 12)), Qt::ISODateWithMs);
        if (t.isValid())
            return t;
        break;
    }
    case Kind::TimestampTz:
        if (timestampTzText(text, length, dt))
            return dt;
        break;
    default:
        if (timestampText(text, length, dt))
            return dt;
        break;
    }
    return QString::fromLatin1(text, length); // outside the years 1 to 9999, or infinite
}

// The output row must already have one entry per column, as values are written by index. An SQL
// null becomes an invalid variant, whereas an empty text goes through its column's conversion and
// stays distinct from null.
template <typename CellAt> void PgRowReader::read(CellAt cellAt, QVector<QVariant>& out)
{
    for (int i = 0; i < m_kinds.size(); ++i) {
        const Cell cell = cellAt(i);
        if (cell.isNull()) {
            out[i] = QVariant();
            continue;
        }
        const char* text = cell.data;
        const int length = cell.length;
        const Kind k = m_kinds.at(i);
        switch (k) {
        case Kind::Text:
            TextMemo::assign(
                out[i], m_memo.value(i, text, length, [](const char* p, int n) { return QVariant(QString::fromUtf8(p, n)); }));
            break;
        // Kept as text so that no digit of the exact number is lost; turning it into a double is
        // left to the reader of the value.
        case Kind::Numeric: // the month's amounts and the zeros of the other sets repeat down the rows
            TextMemo::assign(
                out[i], m_memo.value(i, text, length, [](const char* p, int n) { return QVariant(QString::fromLatin1(p, n)); }));
            break;
        case Kind::Int: out[i] = QByteArray::fromRawData(text, length).toInt(); break;
        case Kind::BigInt: out[i] = QByteArray::fromRawData(text, length).toLongLong(); break;
        case Kind::Float: out[i] = floatText(text, length); break;
        case Kind::Bool: out[i] = text[0] == 't'; break;
        case Kind::Bytes: {
            size_t size = 0;
            // The library allocates the unescaped bytes, so they are copied into the array and
            // given back with PQfreemem.
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            out[i] = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
            PQfreemem(bytes);
            break;
        }
        case Kind::Date:
        case Kind::Time:
        case Kind::Timestamp:
        case Kind::TimestampTz:
            out[i] = m_memo.value(i, text, length, [k](const char* p, int n) { return dateValue(k, p, n); });
            break;
        case Kind::Other: out[i] = QString::fromUtf8(text, length); break;
        }
    }
}

Cell pgCell(const pg_result* result, int row, int column)
{
    // The null flag is asked for first because PQgetvalue gives an empty string for a null as
    // well.
    return PQgetisnull(result, row, column) ? Cell() : Cell{PQgetvalue(result, row, column), PQgetlength(result, row, column)};
}

void PgRowReader::readRow(int row, QVector<QVariant>& out)
{
    read([&](int i) { return pgCell(m_result, row, i); }, out);
}

// The kinds come from the attached result, so the other one must have the same columns in the same
// order.
void PgRowReader::readRow(pg_result* result, int row, QVector<QVariant>& out)
{
    read([&](int i) { return pgCell(result, row, i); }, out);
}

void PgRowReader::readCells(const QVector<Cell>& cells, QVector<QVariant>& out)
{
    read([&](int i) { return cells.at(i); }, out);
}

} // namespace db
