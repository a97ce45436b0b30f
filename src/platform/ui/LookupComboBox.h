#pragma once
#include <QComboBox>
#include <QVariant>

namespace db {
class Query;
}

// A drop-down list over a query: shows the list field of each row and stands for the key field of
// the chosen row. The key may also be set to a value the list lacks: the box then shows no text
// and the key stays.
class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget* parent = nullptr);

    void setListSource(db::Query* query, const QString& keyField, const QString& listField);
    // Reads the rows of the list source again (after it reopened); the key stays.
    void refresh();

    QVariant keyValue() const { return m_key; }
    void setKeyValue(const QVariant& key);
    // The text shown for the key: the list field of its row, or empty.
    QString displayText() const;

private:
    void select();

    db::Query* m_query = nullptr;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
    bool m_selecting = false;
};
