#pragma once
#include <QList>
#include <QPair>
#include <QString>

namespace db {

// A PostgreSQL conninfo, "key=value ..." or a postgresql:// address, read by the client library's
// own parser: the options it names, in the library's order.
class PgConninfo {
public:
    // Throws DbError, with the text's password masked, when the library cannot read it.
    static PgConninfo parse(const QString& text);

    QString value(const QString& key) const;
    bool has(const QString& key) const { return !value(key).isEmpty(); }
    void set(const QString& key, const QString& value);
    void remove(const QString& key);
    const QList<QPair<QString, QString>>& options() const { return m_options; }

    // The server and database it reaches: host (or address), port and database, with the
    // library's defaults where the text names none.
    QString serverKey() const;
    // "host:port/database", for messages.
    QString describe() const;
    // The options as "key='value' ..." text, which the client library reads back as they are.
    QString text() const;

private:
    QList<QPair<QString, QString>> m_options;
};

// The conninfo as it may be shown: every password in it replaced by "****", in either form, also
// when the text cannot be read as a conninfo.
QString maskedConninfo(const QString& text);

} // namespace db
