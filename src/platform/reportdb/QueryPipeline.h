#pragma once
#include "report/DataPipeline.h"

#include <functional>

namespace db {
class Query;
}

namespace report {

// A report's data pipeline over a query of the data-access layer. Opening the pipeline opens the
// query when it is not open yet; closing it (a report with "close data source" set does so when
// it ends) closes the query.
//
// A run may read its rows in parts, the same statement for one value of a parameter after another
// (a year's listing month by month, so that its first rows come after a month's sort): opening
// the pipeline on a closed query opens the first part, and when the query reaches its end the
// next part's opener reopens it on the next part and says whether there was one. Parts without
// rows are passed over; the report sees one run of rows.
class QueryPipeline : public DataPipeline {
public:
    explicit QueryPipeline(db::Query& query, const QString& userName = QString());

    db::Query& query() const { return m_query; }
    void setParts(std::function<void()> openFirst, std::function<bool()> openNext)
    {
        m_firstPart = std::move(openFirst);
        m_nextPart = std::move(openNext);
    }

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
    void skipFinishedParts();

    db::Query& m_query;
    std::function<void()> m_firstPart;
    std::function<bool()> m_nextPart;
};

} // namespace report
