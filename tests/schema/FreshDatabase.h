#pragma once

// A fresh database of one backend with the substitute schema installed, for tests.
//
//   FreshDatabase db(Backend::Postgres);          // or Backend::Sqlite
//   QVERIFY2(db.ok(), qPrintable(db.error()));
//   QSqlDatabase s = db.open();                    // a new session; open() again for a second one
//   QSqlDatabase f = db.open("fiscal");            // a session of another database user
//   QString u = db.serverUser("fiscal");           // that user as the server's functions see it
//
// SQLite: the four schema files in a QTemporaryDir, each session a ":memory:" connection
// prepared by prepareSqliteConnection. PostgreSQL: a database with a unique name in the cluster
// named by ESTORNOS_PG_STATE (line CONNINFO=...), dropped with the fixture; sessions of other
// users run under SET SESSION AUTHORIZATION of roles the fixture creates (members of kavro_user)
// and drops.
// The role password comes from ESTORNOS_ROLE_PASSWORD; when it is unset the fixture sets it, for
// this process only, to a random value (rolePassword() reads it back).

#include <kavroserver/Backend.h>
#include <kavroserver/RolePassword.h>
#include <kavroserver/SchemaInstaller.h>
#include <kavroserver/SqliteSession.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <exception>
#include <memory>
#include <stdexcept>

namespace schematest {

class FreshDatabase {
public:
    explicit FreshDatabase(kavroserver::Backend backend)
        : m_backend(backend),
          m_tag(QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(counter().fetchAndAddRelaxed(1)))
    {
        ensureRolePassword();
        try {
            if (backend == kavroserver::Backend::Sqlite)
                createSqlite();
            else
                createPostgres();
        } catch (const std::exception& e) {
            m_error = QString::fromUtf8(e.what());
        }
    }

    ~FreshDatabase()
    {
        for (const QString& name : std::as_const(m_connections))
            QSqlDatabase::removeDatabase(name);
        if (m_backend == kavroserver::Backend::Postgres && !m_pgDatabase.isEmpty())
            dropPostgres();
    }

    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    kavroserver::Backend backend() const { return m_backend; }
    QString sqliteFolder() const { return m_dir ? m_dir->path() : QString(); }
    QString pgDatabase() const { return m_pgDatabase; }

    // A new session. `user` empty: the default user (KAVRO on SQLite, the cluster's superuser on
    // PostgreSQL). Returns an invalid database and sets error() on failure.
    QSqlDatabase open(const QString& user = QString())
    {
        const QString name = QStringLiteral("fresh_%1_%2").arg(m_tag).arg(m_connections.size());
        m_connections << name;
        if (m_backend == kavroserver::Backend::Sqlite) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (!db.open()) {
                m_error = db.lastError().text();
                return {};
            }
            try {
                kavroserver::SqliteSessionOptions options;
                if (!user.isEmpty())
                    options.user = user;
                kavroserver::prepareSqliteConnection(db, m_dir->path(), options);
            } catch (const std::exception& e) {
                m_error = QString::fromUtf8(e.what());
                return {};
            }
            return db;
        }
        QSqlDatabase db = connectPostgres(name, m_pgDatabase);
        if (!db.isOpen())
            return {};
        if (!user.isEmpty()) {
            const QString role = pgRole(user);
            if (!m_roles.contains(role)) {
                // An ERP user: a member of the module's group role, with its rights.
                if (!adminExec(QStringLiteral("CREATE ROLE %1 NOLOGIN IN ROLE kavro_user").arg(role)))
                    return {};
                m_roles << role;
            }
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SET SESSION AUTHORIZATION %1").arg(role))) {
                m_error = q.lastError().text();
                return {};
            }
        }
        return db;
    }

    // The user name the server's rights functions compare with (upper case).
    QString serverUser(const QString& user = QString()) const
    {
        if (m_backend == kavroserver::Backend::Sqlite)
            return (user.isEmpty() ? QStringLiteral("KAVRO") : user).toUpper();
        return (user.isEmpty() ? pgConnInfo().value(QStringLiteral("user")) : pgRole(user)).toUpper();
    }

    static QString rolePassword() { return kavroserver::rolePasswordSetting(); }

    static void ensureRolePassword()
    {
        if (qEnvironmentVariableIsEmpty("ESTORNOS_ROLE_PASSWORD"))
            qputenv("ESTORNOS_ROLE_PASSWORD", QByteArray::number(QRandomGenerator::system()->generate64(), 36)
                                                  + QByteArray::number(QRandomGenerator::system()->generate64(), 36));
    }

    // Keys of the CONNINFO line of the cluster state file (host, port, user, dbname).
    static QHash<QString, QString> pgConnInfo()
    {
        QHash<QString, QString> info;
        QFile state(qEnvironmentVariable("ESTORNOS_PG_STATE"));
        if (!state.open(QIODevice::ReadOnly))
            return info;
        for (const QByteArray& line : state.readAll().split('\n')) {
            if (!line.startsWith("CONNINFO="))
                continue;
            for (const QString& pair : QString::fromUtf8(line.mid(9)).split(u' ', Qt::SkipEmptyParts)) {
                const qsizetype eq = pair.indexOf(u'=');
                if (eq > 0)
                    info.insert(pair.left(eq), pair.mid(eq + 1));
            }
        }
        return info;
    }

    // An open QPSQL connection to `database` of the test cluster, amounts as exact decimal text.
    static QSqlDatabase connectPostgres(const QString& connectionName, const QString& database, QString* error = nullptr)
    {
        const auto info = pgConnInfo();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(info.value(QStringLiteral("host")));
        db.setPort(info.value(QStringLiteral("port")).toInt());
        db.setUserName(info.value(QStringLiteral("user")));
        db.setDatabaseName(database);
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (info.isEmpty() || !db.open()) {
            if (error)
                *error = info.isEmpty() ? QStringLiteral("no PostgreSQL cluster: ESTORNOS_PG_STATE not readable")
                                        : db.lastError().text();
        }
        return db;
    }

private:
    static QAtomicInt& counter()
    {
        static QAtomicInt c;
        return c;
    }

    QString pgRole(const QString& user) const { return (user + QLatin1Char('_') + m_tag).toLower(); }

    void createSqlite()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            throw std::runtime_error("no temporary folder");
        kavroserver::installSqlite(m_dir->path());
    }

    void createPostgres()
    {
        if (!adminExec(QStringLiteral("CREATE DATABASE estornos_schema_%1").arg(m_tag)))
            throw std::runtime_error(m_error.toStdString());
        m_pgDatabase = QStringLiteral("estornos_schema_%1").arg(m_tag);
        const QString name = QStringLiteral("fresh_install_%1").arg(m_tag);
        {
            QString error;
            QSqlDatabase db = connectPostgres(name, m_pgDatabase, &error);
            if (!db.isOpen()) {
                QSqlDatabase::removeDatabase(name);
                throw std::runtime_error(error.toStdString());
            }
            try {
                kavroserver::installPostgres(db);
            } catch (...) {
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    bool adminExec(const QString& sql)
    {
        const QString name = QStringLiteral("fresh_admin_%1").arg(m_tag);
        bool done = false;
        {
            QString error;
            QSqlDatabase admin = connectPostgres(name, pgConnInfo().value(QStringLiteral("dbname")), &error);
            if (admin.isOpen()) {
                QSqlQuery q(admin);
                done = q.exec(sql);
                if (!done)
                    m_error = q.lastError().text();
            } else {
                m_error = error;
            }
        }
        QSqlDatabase::removeDatabase(name);
        return done;
    }

    void dropPostgres()
    {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
        for (const QString& role : std::as_const(m_roles))
            adminExec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }

    kavroserver::Backend m_backend;
    QString m_tag;
    QString m_error;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pgDatabase;
    QStringList m_connections;
    QStringList m_roles;
};

} // namespace schematest
