/*
 * Serves rows held in memory through a cursor that is at its end while the pipeline is closed.
 * open() does not rewind, so a second pass needs first() as well. Exact decimals are wrapped in a
 * private type, which value() turns into a double and decimalText() returns untouched.
 */
#include "MemoryPipeline.h"

namespace report {

namespace {
// Exact decimals travel in the row as a tagged text.
struct DecimalText {
    QString text;
};
} // namespace

} // namespace report

// The macro must stand outside any namespace, which is why report is closed before it and reopened
// after.
Q_DECLARE_METATYPE(report::DecimalText)

namespace report {

MemoryPipeline::MemoryPipeline(const QStringList& fields) : m_fields(fields) {}

void MemoryPipeline::addRow(const QVariantList& values) { m_rows.push_back(values); }

QVariant MemoryPipeline::decimal(const QString& text) { return QVariant::fromValue(DecimalText{text}); }

void MemoryPipeline::close()
{
    // Rows and cursor position survive closing; the counter rises even if the pipeline was already
    // closed.
    m_open = false;
    ++m_closeCount;
}

void MemoryPipeline::next()
{
    if (m_row < m_rows.size())
        ++m_row;
}

int MemoryPipeline::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // value() and decimalText() accept this -1 and answer it with an empty result.
    return -1;
}

QVariant MemoryPipeline::value(int field) const
{
    if (eof() || field < 0)
        return {};
    const QVariantList& row = m_rows[m_row];
    // A row may be shorter than the field list; its absent trailing values read as null.
    if (field >= row.size())
        return {};
    const QVariant& v = row.at(field);
    if (v.metaType() == QMetaType::fromType<DecimalText>())
        return v.value<DecimalText>().text.toDouble();
    return v;
}

QString MemoryPipeline::decimalText(int field) const
{
    if (eof() || field < 0)
        return {};
    const QVariantList& row = m_rows[m_row];
    if (field >= row.size())
        return {};
    const QVariant& v = row.at(field);
    if (v.metaType() == QMetaType::fromType<DecimalText>())
        return v.value<DecimalText>().text;
    // A null string tells the caller that the value is not an exact decimal.
    return {};
}

} // namespace report
