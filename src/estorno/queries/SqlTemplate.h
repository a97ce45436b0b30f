#pragma once
#include <QMap>
#include <QString>

namespace estorno {

// Fills {NAME} markers of a statement text in one pass. Substituted texts are never scanned
// again, so blocks may carry any characters (printf masks, braces inside literals) safely.
class SqlTemplate {
public:
    explicit SqlTemplate(QString text) : m_text(std::move(text)) {}
    SqlTemplate& set(const QString& name, const QString& value);
    // Throws std::logic_error for a marker without a value: a statement is never half filled.
    QString text() const;

private:
    QString m_text;
    QMap<QString, QString> m_values;
};

} // namespace estorno
