#include "Connection.h"

#include "DbError.h"
#include "Dialect.h"
#include "RowSource.h"
#include "Session.h"
#include "Settings.h"

#include <kavroserver/SqliteSession.h>

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <utility>

namespace db {

namespace {

QAtomicInt g_counter;

struct PgOptions {
    QString host, dbname, user, password, options;
    int port = -1;
};

// Splits a "key=value key='quoted value'" conninfo into what QPSQL takes separately.
PgOptions parseConninfo(const QString& conninfo)
{
    PgOptions o;
    QStringList rest;
    int i = 0;
    const int n = static_cast<int>(conninfo.size());
    while (i < n) {
        while (i < n && conninfo.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const int eq = static_cast<int>(conninfo.indexOf(QLatin1Char('='), i));
        if (eq < 0)
            throw DbError(QStringLiteral("Conexão PostgreSQL inválida: '%1'").arg(conninfo.mid(i)));
        const QString key = conninfo.mid(i, eq - i).trimmed();
        i = eq + 1;
        QString value;
        if (i < n && conninfo.at(i) == QLatin1Char('\'')) {
            ++i;
            while (i < n && conninfo.at(i) != QLatin1Char('\'')) {
                if (conninfo.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += conninfo.at(i++);
            }
            ++i;
        } else {
            while (i < n && !conninfo.at(i).isSpace())
                value += conninfo.at(i++);
        }
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            o.host = value;
        else if (key == QLatin1String("port"))
            o.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            o.dbname = value;
        else if (key == QLatin1String("user"))
            o.user = value;
        else if (key == QLatin1String("password"))
            o.password = value;
        else
            rest << key + QLatin1Char('=') + value;
    }
    o.options = rest.join(QLatin1Char(';'));
    return o;
}

} // namespace

QString serverMessage(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    // PostgreSQL prefixes the severity and may add LINE/CONTEXT lines: the first line is the message.
    static const QString prefixes[] = {QStringLiteral("ERROR:"), QStringLiteral("FATAL:")};
    for (const QString& p : prefixes)
        if (text.startsWith(p))
            text = text.mid(p.size()).trimmed();
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        text = text.left(nl).trimmed();
    return text;
}

std::unique_ptr<Connection> Connection::open(const ConnectionSpec& endpoint)
{
    return open(endpoint, Session::defaultSession());
}

std::unique_ptr<Connection> Connection::open(const ConnectionSpec& endpoint, Session& session)
{
    std::unique_ptr<Connection> c(new Connection(endpoint, session));
    QSqlDatabase qdb;
    if (endpoint.backend == Backend::Sqlite) {
        const QDir folder(endpoint.sqliteFolder);
        if (endpoint.sqliteFolder.isEmpty() || !QFileInfo::exists(folder.filePath(QStringLiteral("kavro_fis.sqlite"))))
            throw DbError(QStringLiteral("Banco de dados não encontrado em '%1'.").arg(endpoint.sqliteFolder));
        qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->m_name);
        qdb.setDatabaseName(QStringLiteral(":memory:"));
        if (!qdb.open())
            throw DbError(serverMessage(qdb.lastError()));
        try {
            kavroserver::SqliteSessionOptions options;
            options.user = endpoint.user.isEmpty() ? QStringLiteral("KAVRO") : endpoint.user;
            kavroserver::prepareSqliteConnection(qdb, folder.absolutePath(), options);
        } catch (const std::exception& e) {
            throw DbError(QString::fromUtf8(e.what()));
        }
        // The ERP's server compares texts case-sensitively in LIKE.
        c->exec(QStringLiteral("PRAGMA case_sensitive_like = ON"));
    } else {
        const PgOptions o = parseConninfo(endpoint.pgConninfo);
        qdb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), c->m_name);
        qdb.setHostName(o.host);
        if (o.port > 0)
            qdb.setPort(o.port);
        qdb.setDatabaseName(o.dbname);
        const QString user = !endpoint.user.isEmpty() ? endpoint.user : o.user;
        qdb.setUserName(user);
        QString password = !endpoint.password.isEmpty() ? endpoint.password : o.password;
        if (password.isEmpty())
            password = setting(QStringLiteral("server/password"));
        qdb.setPassword(password);
        if (!o.options.isEmpty())
            qdb.setConnectOptions(o.options);
        // Amounts arrive as exact decimal text, not as binary floating point.
        qdb.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!qdb.open())
            throw DbError(serverMessage(qdb.lastError()));
        c->m_spec.user = user;
    }
    return c;
}

Connection::Connection(const ConnectionSpec& endpoint, Session& session)
    : m_spec(endpoint), m_session(session),
      m_name(QStringLiteral("estornos-%1").arg(g_counter.fetchAndAddRelaxed(1)))
{
    m_spec.password.clear(); // kept only as long as the open needs it
    m_session.addConnection(this);
}

Connection::~Connection()
{
    // The rows still coming stay readable after the connection is gone.
    if (RowSource* reader = std::exchange(m_pending, nullptr)) {
        try {
            reader->release();
        } catch (const DbError&) {
            reader->abandon();
        }
    }
    m_session.removeConnection(this);
    {
        QSqlDatabase qdb = QSqlDatabase::database(m_name, false);
        if (qdb.isValid())
            qdb.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::qt() const
{
    if (RowSource* reader = std::exchange(m_pending, nullptr))
        reader->release();
    return QSqlDatabase::database(m_name, false);
}

void Connection::forgetReader(const RowSource* reader) const
{
    if (m_pending == reader)
        m_pending = nullptr;
}

const Dialect& Connection::dialect() const { return Dialect::forBackend(m_spec.backend); }

void Connection::exec(const QString& sql)
{
    QSqlQuery q(qt());
    if (!q.exec(sql))
        throw DbError(serverMessage(q.lastError()));
}

} // namespace db
