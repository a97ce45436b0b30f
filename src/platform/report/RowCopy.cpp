/*
 * Holds one row outside the pipeline in two vectors with matching indexes, filled together by
 * capture() and read through bounds-checked lookups.
 */
#include "RowCopy.h"

namespace report {

void RowCopy::capture(const DataPipeline& pipeline)
{
    const int n = pipeline.fieldCount();
    // A refill overwrites every slot, so nothing of the former row remains.
    m_values.resize(static_cast<std::size_t>(n));
    m_decimals.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        m_values[static_cast<std::size_t>(i)] = pipeline.value(i);
        m_decimals[static_cast<std::size_t>(i)] = pipeline.decimalText(i);
    }
}

void RowCopy::clear()
{
    m_values.clear();
    m_decimals.clear();
}

QVariant RowCopy::value(int field) const
{
    // With three fields, -1 and 3 both give an invalid QVariant.
    if (field < 0 || static_cast<std::size_t>(field) >= m_values.size())
        return {};
    return m_values[static_cast<std::size_t>(field)];
}

QString RowCopy::decimalText(int field) const
{
    if (field < 0 || static_cast<std::size_t>(field) >= m_decimals.size())
        return {};
    return m_decimals[static_cast<std::size_t>(field)];
}

} // namespace report
