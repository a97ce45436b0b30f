/*
 * Opens one Qt SQL connection, on an SQLite folder or a PostgreSQL server, and runs statements on
 * it. The object is built and registered with its session before the driver opens, so a failed
 * open is undone by the destructor. Statements reach the driver through qt(), which first makes a
 * reader with rows still coming set them aside. Execution then splits by backend, with numbered
 * binds for PostgreSQL and '?' for SQLite.
 */
#include "Connection.h"

#include "BindScanner.h"
#include "DbError.h"
#include "Dialect.h"
#include "PgCall.h"
#include "PgConninfo.h"
#include "RowSource.h"
#include "Session.h"
#include "Settings.h"
#include "SqliteStatement.h"

#include <kavroserver/SqliteSession.h>

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>
#include <utility>

namespace db {

namespace {

// Makes the Qt connection names unique in the process; addDatabase with a name already in use
// would replace the earlier connection.
QAtomicInt g_counter;

// The configured server/password, for the server and user it was configured for only; with it,
// that configuration's sslmode where the conninfo names none.
void configuredPassword(PgConninfo& target, const QString& user)
{
    const QString configured = setting(QStringLiteral("server/name")).trimmed();
    const QString password = setting(QStringLiteral("server/password"));
    if (configured.isEmpty() || password.isEmpty() || !ConnectionSpec::looksLikePostgres(configured))
        return;
    PgConninfo own;
    try {
        own = PgConninfo::parse(configured);
    } catch (const DbError&) {
        // A configured conninfo that cannot be parsed counts as no stored password, and the open
        // goes on without it.
        return;
    }
    const QString ownUser = setting(QStringLiteral("server/user"), own.value(QStringLiteral("user")));
    // Without a configured user the password serves whichever user is connecting. With one, the
    // names must match: configured for "app", it is not given to a connection as "report".
    if (ownUser.isEmpty())
        own.set(QStringLiteral("user"), user);
    else
        own.set(QStringLiteral("user"), ownUser);
    if (own.serverKey() != target.serverKey() || own.value(QStringLiteral("user")) != user)
        return;
    target.set(QStringLiteral("password"), password);
    if (!target.has(QStringLiteral("sslmode")) && own.has(QStringLiteral("sslmode")))
        target.set(QStringLiteral("sslmode"), own.value(QStringLiteral("sslmode")));
}

// A stalled server must not hold the client for ever: a connect timeout and TCP keep-alives,
// settings with defaults, unless the conninfo names its own.
void networkDefaults(PgConninfo& target)
{
    const QList<QPair<QString, QString>> defaults{
        {QStringLiteral("connect_timeout"), setting(QStringLiteral("server/connect_timeout"), QStringLiteral("10"))},
        {QStringLiteral("keepalives"), QStringLiteral("1")},
        {QStringLiteral("keepalives_idle"), setting(QStringLiteral("server/keepalives_idle"), QStringLiteral("60"))},
        {QStringLiteral("keepalives_interval"), setting(QStringLiteral("server/keepalives_interval"), QStringLiteral("10"))},
        {QStringLiteral("keepalives_count"), setting(QStringLiteral("server/keepalives_count"), QStringLiteral("6"))},
    };
    // A value that comes out blank leaves its key out, so libpq's own default applies. With the
    // defaults here, an idle connection to a dead server is given up after about 60 + 6 * 10 = 120
    // seconds.
    for (const auto& [key, value] : defaults)
        if (!target.has(key) && !value.trimmed().isEmpty())
            target.set(key, value.trimmed());
}

} // namespace

QString serverMessage(const QSqlError& error)
{
    // The driver's text stands in when the database gave none.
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

DbError serverError(const QSqlError& error)
{
    // The embedded engine's result codes are short numbers; the server's are five-character states.
    const QString code = error.nativeErrorCode();
    bool number = false;
    // The length is tested first because a state such as 42601 is all digits and would otherwise
    // pass for an engine code. "19" gives 19; an empty code does not convert and gives 0.
    const int engineCode = code.size() <= 4 ? code.toInt(&number) : 0;
    return DbError::fromServer(serverMessage(error), number ? engineCode : 0);
}

std::unique_ptr<Connection> Connection::open(const ConnectionSpec& endpoint) { return open(endpoint, Session::defaultSession()); }

std::unique_ptr<Connection> Connection::open(const ConnectionSpec& endpoint, Session& session)
{
    std::unique_ptr<Connection> c(new Connection(endpoint, session));
    // Declared after c so that it is destroyed first when an open throws: the destructor of c
    // removes the Qt connection, which must have no handle left by then.
    QSqlDatabase qdb;
    if (endpoint.backend == Backend::Sqlite) {
        const QDir folder(endpoint.sqliteFolder);
        // Checked up front, since the database opened below is in memory and would open whatever
        // the folder holds.
        if (endpoint.sqliteFolder.isEmpty() || !QFileInfo::exists(folder.filePath(QStringLiteral("kavro_fis.sqlite"))))
            throw DbError(QStringLiteral("Banco de dados não encontrado em '%1'.").arg(endpoint.sqliteFolder));
        qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->m_name);
        qdb.setDatabaseName(QStringLiteral(":memory:"));
        qdb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI")); // schema files of a read-only folder are attached by address
        if (!qdb.open())
            throw serverError(qdb.lastError());
        try {
            kavroserver::SqliteSessionOptions options;
            options.user = endpoint.user.isEmpty() ? QStringLiteral("KAVRO") : endpoint.user;
            kavroserver::prepareSqliteConnection(qdb, folder.absolutePath(), options);
        } catch (const std::exception& e) {
            throw DbError::fromServer(QString::fromUtf8(e.what()));
        }
        // The ERP's server compares texts case-sensitively in LIKE.
        c->exec(QStringLiteral("PRAGMA case_sensitive_like = ON"));
    } else {
        PgConninfo info = PgConninfo::parse(endpoint.pgConninfo);
        // The endpoint's user wins over the one in the conninfo; if both are empty, the choice is
        // left to libpq.
        const QString user = !endpoint.user.isEmpty() ? endpoint.user : info.value(QStringLiteral("user"));
        if (!user.isEmpty())
            info.set(QStringLiteral("user"), user);
        // The password is sought in the endpoint, then in the conninfo, and last in the settings.
        if (!endpoint.password.isEmpty())
            info.set(QStringLiteral("password"), endpoint.password);
        else if (!info.has(QStringLiteral("password")))
            configuredPassword(info, user);
        networkDefaults(info);
        qdb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), c->m_name);
        // Collects the options that QSqlDatabase has no setter for, such as sslmode and the
        // timeouts; they travel as connect options.
        PgConninfo rest;
        for (const auto& [key, value] : info.options()) {
            if (key == QLatin1String("host"))
                qdb.setHostName(value);
            else if (key == QLatin1String("port"))
                qdb.setPort(value.toInt());
            else if (key == QLatin1String("dbname"))
                qdb.setDatabaseName(value);
            else if (key == QLatin1String("user"))
                qdb.setUserName(value);
            else if (key == QLatin1String("password"))
                qdb.setPassword(value);
            else
                rest.set(key, value);
        }
        qdb.setConnectOptions(rest.text());
        // Amounts arrive as exact decimal text, not as binary floating point.
        qdb.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!qdb.open())
            throw DbError(QStringLiteral("Sem conexão com o servidor PostgreSQL %1: %2")
                              .arg(info.describe(), maskedConninfo(serverMessage(qdb.lastError()))));
        // Keeps the user settled on above, so endpoint() reports it even when it came from the
        // conninfo.
        c->m_spec.user = user;
        // Texts in quotes are read as written, whatever the server's default: a backslash typed
        // into a search stays a backslash.
        c->exec(QStringLiteral("SET standard_conforming_strings = on"));
    }
    return c;
}

Connection::Connection(const ConnectionSpec& endpoint, Session& session)
    : m_spec(endpoint), m_session(session), m_name(QStringLiteral("estornos-%1").arg(g_counter.fetchAndAddRelaxed(1)))
{
    m_spec.password.clear(); // kept only as long as the open needs it
    m_session.addConnection(this);
}

Connection::~Connection()
{
    // The rows still coming stay readable after the connection is gone.
    if (RowSource* reader = std::exchange(m_pending, nullptr)) {
        // An exception leaving a destructor would end the process, so a reader that fails to set
        // its rows aside is abandoned instead.
        try {
            reader->release();
        } catch (const DbError&) {
            reader->abandon();
        }
    }
    m_session.removeConnection(this);
    {
        // The block ends this handle's life before removeDatabase, which warns about a connection
        // still in use. The false keeps the lookup from opening a closed connection.
        QSqlDatabase qdb = QSqlDatabase::database(m_name, false);
        if (qdb.isValid())
            qdb.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::qt() const
{
    // The pending reader is cleared before release(), so a nested call finds none and a failing
    // release is not tried again by the next statement.
    if (RowSource* reader = std::exchange(m_pending, nullptr))
        reader->release();
    return QSqlDatabase::database(m_name, false);
}

void Connection::forgetReader(const RowSource* reader) const
{
    // Compared first, so a reader dropped late does not clear a newer one that has taken its
    // place.
    if (m_pending == reader)
        m_pending = nullptr;
}

const Dialect& Connection::dialect() const { return Dialect::forBackend(m_spec.backend); }

// The text skips scanBinds, so a colon in it is left alone; with no markers, numbered() returns it
// unchanged.
void Connection::exec(const QString& sql)
{
    ScannedStatement statement;
    statement.positional = sql;
    execute(statement, {});
}

// Takes one value per bind occurrence, in order: a name used twice needs its value twice.
void Connection::execute(const ScannedStatement& statement, const QVector<QVariant>& values)
{
    if (backend() == Backend::Postgres) {
        pg_conn* conn = pgConnection(qt());
        if (!conn)
            throw DbError(QStringLiteral("A conexão com o banco de dados não está aberta."));
        pgExecute(conn, statement.numbered(), PgParams(values));
    } else {
        SqliteStatement::execute(qt(), statement.positional, values);
    }
}

void Connection::requireLiteralTexts()
{
    if (backend() != Backend::Postgres)
        return;
    pg_conn* conn = pgConnection(qt());
    auto standard = [conn] {
        // libpq keeps this value from the server's own reports, so reading it costs no round trip.
        const char* v = conn ? PQparameterStatus(conn, "standard_conforming_strings") : nullptr;
        return v && qstrcmp(v, "on") == 0;
    };
    if (standard())
        return;
    // A refused SET is swallowed here because the second check below decides.
    try {
        exec(QStringLiteral("SET standard_conforming_strings = on"));
    } catch (const DbError&) {
    }
    if (!standard())
        throw DbError(QStringLiteral("O servidor não lê os textos entre aspas como escritos (standard_conforming_strings "
                                     "desligado) e não aceitou ligá-lo: a pesquisa não foi feita."));
}

} // namespace db
