#pragma once
#include "ListingRows.h"

#include "report/DataPipeline.h"

#include <QStringList>

// The benchmark rows as a report pipeline: generated as they are read, never held in memory.
// Amounts come as exact decimal text, as from a server's numeric columns.
class ListingPipeline : public report::DataPipeline {
public:
    explicit ListingPipeline(long long rows);

    void open() override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    void first() override { m_rows.reset(); }
    void next() override { m_rows.advance(); }
    bool eof() const override { return !m_open || m_rows.atEnd(); }
    int fieldCount() const override { return static_cast<int>(m_fields.size()); }
    int fieldIndex(const QString& name) const override;
    QVariant value(int field) const override;
    QString decimalText(int field) const override;

private:
    ListingRows m_rows;
    QStringList m_fields;
    bool m_open = false;
};
