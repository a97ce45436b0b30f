#pragma once
#include "report/DataPipeline.h"

namespace db {
class Query;
}

namespace report {

// A report's data pipeline over a query of the data-access layer. Opening the pipeline opens the
// query when it is not open yet; closing it (a report with "close data source" set does so when
// it ends) closes the query.
class QueryPipeline : public DataPipeline {
public:
    explicit QueryPipeline(db::Query& query, const QString& userName = QString());

    db::Query& query() const { return m_query; }

    void open() override;
    void close() override;
    bool isOpen() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    int fieldCount() const override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int field) const override;
    QString decimalText(int field) const override;

private:
    db::Query& m_query;
};

} // namespace report
