/*
 * Takes a row's values and decimal texts out of the pipeline, both indexed by field number, so
 * that later lookups need no pipeline.
 */
#include "RowSource.h"

namespace report {

void RowSource::capture(const DataPipeline& pipeline)
{
    const int n = pipeline.fieldCount();
    m_values.resize(static_cast<std::size_t>(n));
    m_decimals.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        m_values[static_cast<std::size_t>(i)] = pipeline.value(i);
        m_decimals[static_cast<std::size_t>(i)] = pipeline.decimalText(i);
    }
}

void RowSource::clear()
{
    // Once both are emptied, every field number is out of range until the next capture().
    m_values.clear();
    m_decimals.clear();
}

QVariant RowSource::value(int field) const
{
    if (field < 0 || static_cast<std::size_t>(field) >= m_values.size())
        return {};
    return m_values[static_cast<std::size_t>(field)];
}

QString RowSource::decimalText(int field) const
{
    // A field out of range gives a null QString.
    if (field < 0 || static_cast<std::size_t>(field) >= m_decimals.size())
        return {};
    return m_decimals[static_cast<std::size_t>(field)];
}

} // namespace report
