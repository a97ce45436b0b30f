#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kavroserver {

// Values written as SQL literals that both engines read the same way: amounts from whole
// cents, rates from ten-thousandths of a percent, dates as ISO text.
class SqlLiteral {
public:
    static QString null() { return QStringLiteral("NULL"); }
    static QString text(const QString& value);
    static QString text(const std::optional<QString>& value) { return value ? text(*value) : null(); }
    static QString integer(qint64 value) { return QString::number(value); }
    static QString cents(qint64 value);
    static QString cents(const std::optional<qint64>& value) { return value ? cents(*value) : null(); }
    static QString rate(const std::optional<qint64>& tenThousandths);
    static QString date(const QDateTime& value);
};

} // namespace kavroserver
