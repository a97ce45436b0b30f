#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// A failure of the data-access layer or of the server. what() is the message a user would read:
// the server's own text where the server produced one, or the module's words for it, with the
// original text (the server's, the engine's, the layer's own) kept as the technical one.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : DbError(message, QString()) {}
    DbError(const QString& message, const QString& technical)
        : std::runtime_error(message.toStdString()), m_message(message), m_technical(technical)
    {
    }
    QString message() const { return m_message; }
    // The text behind the message for the error window's technical details: the message itself
    // when it is the original.
    QString technical() const { return m_technical.isEmpty() ? m_message : m_technical; }

    // A failure the server or the embedded engine reported with `text` (and, from the embedded
    // engine, its result code): "database is locked" says in Portuguese that another operation
    // holds the database, the engine's text kept as the technical one; any other text stands.
    static DbError fromServer(const QString& text, int engineCode = 0)
    {
        const int primary = engineCode & 0xff; // SQLITE_BUSY 5, SQLITE_LOCKED 6, extended or not
        if (primary == 5 || primary == 6 || text.contains(QLatin1String("database is locked"))
            || text.contains(QLatin1String("database table is locked")))
            return DbError(QStringLiteral("O banco de dados está ocupado por outra operação. Tente novamente em instantes."),
                           text);
        return DbError(text);
    }

private:
    QString m_message;
    QString m_technical;
};

} // namespace db
