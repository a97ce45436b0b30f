#pragma once
#include "Backend.h"
#include "ConnectionSpec.h"
#include "DbError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace db {

class Dialect;
class RowSource;
class Session;
struct ScannedStatement;

// One open session with a server. Its address is the handle that a host passes to the module;
// the connection registers itself with its database session for as long as it lives.
class Connection {
public:
    // Opens the connection; throws DbError with the server's message when it cannot.
    static std::unique_ptr<Connection> open(const ConnectionSpec& endpoint, Session& session);
    static std::unique_ptr<Connection> open(const ConnectionSpec& endpoint);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The driver's connection, for a statement: a reader still receiving rows on it sets them
    // aside first.
    QSqlDatabase qt() const;
    QString qtName() const { return m_name; }
    Backend backend() const { return m_spec.backend; }
    const ConnectionSpec& endpoint() const { return m_spec; }
    const Dialect& dialect() const;
    Session& session() const { return m_session; }

    // Runs one statement without binds and without a result (DDL, session commands); throws DbError.
    void exec(const QString& sql);
    // Runs one statement with its binds' values through the server's own library, its rows unread.
    void execute(const ScannedStatement& statement, const QVector<QVariant>& values);
    // Statement text about to carry a user's text in quotes: the server must read a quoted text as
    // written (a backslash is no escape there). Sets it so where it can; throws where it cannot.
    void requireLiteralTexts();

    // The reader whose rows are still coming on this connection, until another statement needs
    // it or the reader is dropped (forgetReader).
    void setPendingReader(RowSource* reader) const { m_pending = reader; }
    void forgetReader(const RowSource* reader) const;

private:
    Connection(const ConnectionSpec& endpoint, Session& session);

    ConnectionSpec m_spec;
    Session& m_session;
    QString m_name;
    mutable RowSource* m_pending = nullptr;
};

// The message a user would read from a Qt SQL error: the server's text without driver noise.
QString serverMessage(const class QSqlError& error);
// The failure a Qt SQL error stands for, in the user's words where the module has them (see
// DbError::fromServer), the server's text kept as the technical one.
DbError serverError(const class QSqlError& error);

} // namespace db
