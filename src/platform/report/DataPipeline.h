#pragma once
#include <QString>
#include <QVariant>

namespace report {

// The rows a report runs over. The report opens the pipeline, goes to its first row and reads one
// row at a time; field values are null, whole numbers (qlonglong), doubles, texts, date-times or
// byte arrays. A source that holds exact decimals (a server's numeric type) hands their text
// through decimalText() so that nothing passes through a double.
class DataPipeline {
public:
    virtual ~DataPipeline() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    virtual int fieldCount() const = 0;
    // Index of the named field, matched without regard to case; -1 when there is none.
    virtual int fieldIndex(const QString& name) const = 0;
    virtual QVariant value(int field) const = 0;
    // Exact decimal text of a numeric value ('.' as point), or empty for other values.
    virtual QString decimalText(int field) const
    {
        Q_UNUSED(field);
        return {};
    }

    QVariant fieldValue(const QString& name) const;

    // The pipeline's user name, as the layouts refer to it.
    const QString& userName() const { return m_userName; }
    void setUserName(const QString& name) { m_userName = name; }

    // Close the source when a report run over it ends.
    bool closeDataSource() const { return m_closeDataSource; }
    void setCloseDataSource(bool close) { m_closeDataSource = close; }

private:
    QString m_userName;
    bool m_closeDataSource = false;
};

} // namespace report
