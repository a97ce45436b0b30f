#pragma once
#include "DataPipeline.h"

#include <QStringList>
#include <QVariantList>
#include <vector>

namespace report {

// A pipeline over rows held in memory: a list of field names and one value list per row. A value
// given as MemoryPipeline::decimal("12.345") is an exact decimal.
class MemoryPipeline : public DataPipeline {
public:
    explicit MemoryPipeline(const QStringList& fields = {});

    void setFields(const QStringList& fields) { m_fields = fields; }
    const QStringList& fields() const { return m_fields; }
    void addRow(const QVariantList& values);
    void clearRows() { m_rows.clear(); }
    int rowCount() const { return static_cast<int>(m_rows.size()); }

    // Marks a numeric text as an exact decimal value of the row.
    static QVariant decimal(const QString& text);

    void open() override { m_open = true; }
    void close() override;
    bool isOpen() const override { return m_open; }
    void first() override { m_row = 0; }
    void next() override;
    bool eof() const override { return !m_open || m_row >= m_rows.size(); }
    int fieldCount() const override { return static_cast<int>(m_fields.size()); }
    int fieldIndex(const QString& name) const override;
    QVariant value(int field) const override;
    QString decimalText(int field) const override;

    // How many times the report closed this pipeline.
    int closeCount() const { return m_closeCount; }

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    std::size_t m_row = 0;
    bool m_open = false;
    int m_closeCount = 0;
};

} // namespace report
