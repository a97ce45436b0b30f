#pragma once
#include "DataPipeline.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace report {

// A copy of one row of the pipeline. The generator keeps the row being printed and the one before
// it, so that a group footer prints the last row of its group after the pipeline has moved on.
class RowCopy {
public:
    void capture(const DataPipeline& pipeline);
    void clear();

    bool isEmpty() const { return m_values.empty(); }
    QVariant value(int field) const;
    QString decimalText(int field) const;

private:
    std::vector<QVariant> m_values;
    std::vector<QString> m_decimals;
};

} // namespace report
