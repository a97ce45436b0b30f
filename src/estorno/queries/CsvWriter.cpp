/*
 * Turns an open query into comma-separated text on a device. The writer pulls rows one at a time,
 * passes each field through a cell formatter that picks number, date or text form, and sends out
 * each joined line as UTF-8. Nothing is kept between calls; a short write ends the export with an
 * exception.
 */
#include "CsvWriter.h"

#include "db/Query.h"

#include <QDateTime>
#include <QIODevice>
#include <QRegularExpression>
#include <stdexcept>

namespace estorno {

QString CsvWriter::number(const QString& decimalText)
{
    QString t = decimalText.trimmed();
    const qsizetype exp = t.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (exp >= 0) // no fixed-point text to trim
        return t;
    if (t.contains(QLatin1Char('.'))) {
        // Zeros go only after a dot is found, so "100" keeps its own while "100.000" shrinks to
        // "100." and then loses the dot.
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

namespace {

// Quoted where the text holds a comma, a quote or a line break.
QString quoted(const QString& value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    QString q = value;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

QString CsvWriter::text(const QString& value)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The apostrophe is added before quoting, so it lands inside the quotes: =A1,B2 becomes
    // "'=A1,B2".
    if (!value.isEmpty() && formulaStarts.contains(value.front()))
        return quoted(QLatin1Char('\'') + value);
    return quoted(value);
}

QString CsvWriter::textOrNumber(const QString& value)
{
    // The whole cell must match: "-1.705,22" keeps its bare sign, while "-A1" goes to text() and
    // gains an apostrophe. Numbers are still quoted, since a decimal comma would split the cell.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9][0-9.]*(,[0-9]+)?%?$"));
    return number.match(value).hasMatch() ? quoted(value) : text(value);
}

QString CsvWriter::cell(const db::Field& field)
{
    if (field.isNull())
        return {};
    const QVariant v = field.value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (field.isNumber())
        return number(field.decimalText());
    if (v.typeId() == QMetaType::QByteArray)
        return text(QString::fromLatin1(v.toByteArray()));
    return text(v.toString());
}

qint64 CsvWriter::write(db::Query& query, QIODevice& out, const std::function<void(qint64)>& rowsWritten,
                        const std::function<bool()>& nextPart)
{
    auto put = [&](const QString& line) {
        const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
        if (out.write(bytes) != bytes.size())
            throw std::runtime_error("não foi possível gravar: " + out.errorString().toStdString());
    };
    QStringList header;
    for (const QString& name : query.fieldNames())
        header << text(name);
    put(header.join(QLatin1Char(',')));
    qint64 rows = 0;
    QStringList cells;
    // The current part is drained before nextPart is asked, so an empty part adds no line and does
    // not end the export.
    do {
        for (; !query.eof(); query.next()) {
            cells.clear();
            for (int i = 0; i < query.fieldCount(); ++i)
                cells << cell(query.field(i));
            put(cells.join(QLatin1Char(',')));
            // True at rows 4096, 8192 and so on; the final count comes only from the return value.
            if ((++rows & 4095) == 0 && rowsWritten)
                rowsWritten(rows);
        }
    } while (nextPart && nextPart());
    return rows;
}

} // namespace estorno
