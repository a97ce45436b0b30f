#include "FakePgServer.h"
#include "TestDatabases.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/PgConninfo.h"

#include <QTest>

// What a connection shows and sends of its secrets, and how it meets a server that does not
// answer: conninfo texts with their passwords masked, the configured password given only to the
// server it was configured for, a connect timeout that names the server.
class TstConnection : public QObject {
    Q_OBJECT

    // Settings of one case, put back when it ends.
    struct Setting {
        QByteArray name;
        QByteArray before;
        bool had;
        Setting(const char* n, const QByteArray& value) : name(n), before(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
        {
            qputenv(n, value);
        }
        ~Setting()
        {
            if (had)
                qputenv(name.constData(), before);
            else
                qunsetenv(name.constData());
        }
    };

    static QString failureOf(const db::ConnectionSpec& endpoint)
    {
        try {
            db::Connection::open(endpoint);
        } catch (const db::DbError& e) {
            return e.message();
        }
        return QStringLiteral("(connected)");
    }

private slots:
    void masking_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("key and value") << "host=db port=5432 password=s3gr3do user=u" << "host=db port=5432 password=**** user=u";
        QTest::newRow("quoted, with blanks and a quote")
            << "password = 'a b\\'c' dbname=x" << "password = **** dbname=x";
        QTest::newRow("address with user and password")
            << "postgresql://u:s3gr3do@db:5432/x?sslmode=require" << "postgresql://u:****@db:5432/x?sslmode=require";
        QTest::newRow("password as an address option")
            << "postgres://u@db/x?password=s3gr3do&sslmode=require" << "postgres://u@db/x?password=****&sslmode=require";
        QTest::newRow("no password") << "host=db dbname=x" << "host=db dbname=x";
        // clang-format on
    }
    void masking()
    {
        QFETCH(QString, conninfo);
        QFETCH(QString, shown);
        QCOMPARE(db::maskedConninfo(conninfo), shown);
        QCOMPARE(db::ConnectionSpec::postgres(conninfo).shownName(), shown);
    }

    // What the host writes into the session rows, which every session may read: no password.
    void serverNameWithoutPassword_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("written");
        // clang-format off
        QTest::newRow("key and value") << "host=db password='s3 gr3do' dbname=x" << "dbname='x' host='db'";
        QTest::newRow("address") << "postgresql://u:s3gr3do@db:5433/x" << "user='u' dbname='x' host='db' port='5433'";
        QTest::newRow("no password") << "host=db dbname=x" << "host=db dbname=x";
        // clang-format on
    }
    void serverNameWithoutPassword()
    {
        QFETCH(QString, conninfo);
        QFETCH(QString, written);
        QCOMPARE(db::ConnectionSpec::postgres(conninfo).serverNameWithoutPassword(), written);
    }

    // A conninfo the client library cannot read is refused without showing its password.
    void refusedConninfoMasked_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::newRow("address") << "postgresql://u:s3gr3do@[::1/x";
        QTest::newRow("key and value") << "host=db password=s3gr3do nonsense";
    }
    void refusedConninfoMasked()
    {
        QFETCH(QString, conninfo);
        const QString failure = failureOf(db::ConnectionSpec::postgres(conninfo));
        QVERIFY2(failure.startsWith(QStringLiteral("Conexão PostgreSQL inválida")), qPrintable(failure));
        QVERIFY2(!failure.contains(QStringLiteral("s3gr3do")), qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("****")), qPrintable(failure));
    }

    // The configured server/password goes to the server named in server/name (with its user) and
    // to no other, whatever host a conninfo names.
    void configuredPasswordStaysWithItsServer_data()
    {
        QTest::addColumn<bool>("configuredForThisServer");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("sent");
        QTest::newRow("its own server") << true << "kavro" << true;
        QTest::newRow("its own server, another user") << true << "outro" << false;
        QTest::newRow("another server") << false << "kavro" << false;
    }
    void configuredPasswordStaysWithItsServer()
    {
        QFETCH(bool, configuredForThisServer);
        QFETCH(QString, user);
        QFETCH(bool, sent);
        FakePgServer fake(FakePgServer::AskPassword);
        const QString target = QStringLiteral("host=127.0.0.1 port=%1 dbname=erp user=%2").arg(fake.port()).arg(user);
        const QString configured = QStringLiteral("host=127.0.0.1 port=%1 dbname=erp user=kavro sslmode=disable")
                                       .arg(configuredForThisServer ? fake.port() : fake.port() + 1);
        Setting server("ESTORNOS_SERVER_NAME", configured.toUtf8());
        Setting password("ESTORNOS_SERVER_PASSWORD", "senha-configurada");
        Setting config("ESTORNOS_CONFIG", "/nonexistent/estornos.conf");
        const QString failure = failureOf(db::ConnectionSpec::postgres(target));
        QVERIFY2(failure.contains(QStringLiteral("127.0.0.1:%1/erp").arg(fake.port())), qPrintable(failure));
        QVERIFY(!failure.contains(QStringLiteral("senha-configurada")));
        QCOMPARE(fake.passwords(), QByteArray(sent ? "senha-configurada\n" : ""));
    }

    // A server that takes the connection and never answers: the connect ends after the
    // configured timeout and names that server.
    void stalledServerNamed()
    {
        FakePgServer fake(FakePgServer::Silent);
        Setting timeout("ESTORNOS_SERVER_CONNECT_TIMEOUT", "2");
        Setting config("ESTORNOS_CONFIG", "/nonexistent/estornos.conf");
        const QString failure = failureOf(
            db::ConnectionSpec::postgres(QStringLiteral("host=127.0.0.1 port=%1 dbname=erp user=u").arg(fake.port())));
        QVERIFY2(failure.startsWith(QStringLiteral("Sem conexão com o servidor PostgreSQL 127.0.0.1:%1/erp").arg(fake.port())),
                 qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("timeout")), qPrintable(failure));
    }
};

QTEST_MAIN(TstConnection)
#include "tst_connection.moc"
