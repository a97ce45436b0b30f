/*
 * Tests what a data module does when it is created and when its database first connects. Each
 * connection test sets the parameters on a fresh data module, lets the first query open the
 * connection, and then reads back the session state that the connect steps left: role, number
 * format flag and current company. The translation test checks creation alone, with different
 * files on disk. The role password and the translation folder come from the environment, so these
 * variables are shared state between the tests.
 */
#include "FrameFixture.h"

#include "ScriptedDialogs.h"
#include "db/DbError.h"
#include "db/PgConninfo.h"
#include "db/Query.h"
#include "frame/SessionFunctions.h"
#include "frame/TDataModule_Library.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>

using db::Backend;

// Qt Test runs initTestCase() once, then init() before each test row; a slot named X_data supplies
// the rows for X.
class TstDataModule : public QObject {
    Q_OBJECT
    FrameFixture m_fx;
    ScriptedDialogs m_dialogs;
    // Removed with its contents when the test object goes; the data modules read their translation
    // file from here.
    QTemporaryDir m_dir;

    // A data module whose own connection goes to the running backend's database.
    std::unique_ptr<TDataModule_Library> module(const QString& defaultCompany, bool withCompany = true)
    {
        // The tests don't fetch the "backend" column of their rows themselves; the backend in use
        // is asked for here.
        const Backend b = testdb::currentBackend();
        auto dm = std::make_unique<TDataModule_Library>();
        db::ParamList p;
        p.append(QStringLiteral("SERVER NAME"), m_fx.endpoint(b).serverName());
        // Leaving the entry out is a separate case from passing an empty value, and both have rows
        // in afterConnect_data().
        if (withCompany)
            p.append(QStringLiteral("DEFAULT COMPANY"), defaultCompany);
        dm->Database1().setParams(p);
        return dm;
    }
    static QVariant sessionValue(const QString& sqliteExpr, const QString& pgExpr)
    {
        // No connection is named here, so callers keep their data module alive while they read.
        // The two backends spell the same session function differently, hence the two expressions.
        db::Query q;
        q.setSql(
            QStringLiteral("SELECT %1 AS v FROM dual").arg(testdb::currentBackend() == Backend::Sqlite ? sqliteExpr : pgExpr));
        q.open();
        return q.field(0).value();
    }
    void writeTranslation(const QString& text)
    {
        // The file is closed when this goes out of scope, so the text is on disk before a data
        // module looks for it.
        QFile f(m_dir.filePath(QStringLiteral("traducaodevexpress.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

private slots:
    void initTestCase()
    {
        testdb::ensureRolePassword();
        ui::Dialogs::setCurrent(&m_dialogs);
        // Has to be set before the first data module is created, since creation is when the file
        // is read.
        qputenv("ESTORNOS_TRANSLATION_DIR", m_dir.path().toLocal8Bit());
    }
    // translationFile() compares the number of messages, so none may be left from an earlier row.
    void init() { m_dialogs.messages.clear(); }

    void afterConnect_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("expected");
        for (Backend b : {Backend::Sqlite, Backend::Postgres}) {
            const QString n = QLatin1String(testdb::backendName(b));
            QTest::newRow(qPrintable(n + " 7")) << int(b) << "7" << true << 7;
            // Surrounding blanks are tolerated, whereas text that is not a whole number falls back
            // to company 1.
            QTest::newRow(qPrintable(n + " 7 with blanks")) << int(b) << " 7 " << true << 7;
            QTest::newRow(qPrintable(n + " no number")) << int(b) << "abc" << true << 1;
            // Separators make no whole company code: neither 1000 nor 7.5 (then 8).
            QTest::newRow(qPrintable(n + " thousands separator")) << int(b) << "1.000" << true << 1;
            QTest::newRow(qPrintable(n + " decimal comma")) << int(b) << "7,5" << true << 1;
            QTest::newRow(qPrintable(n + " decimal point")) << int(b) << "7.5" << true << 1;
            QTest::newRow(qPrintable(n + " exponent")) << int(b) << "1e3" << true << 1;
            QTest::newRow(qPrintable(n + " empty")) << int(b) << "" << true << 1;
            QTest::newRow(qPrintable(n + " missing")) << int(b) << "" << false << 1;
        }
    }
    void afterConnect()
    {
        QFETCH(QString, value);
        QFETCH(bool, present);
        QFETCH(int, expected);
        auto dm = module(value, present);
        // Setting the parameters alone must not open the connection.
        QVERIFY(!dm->Database1().connected());
        QCOMPARE(EmpresaCorrente(), expected); // the first query connects and runs the steps
        QCOMPARE(sessionValue(QStringLiteral("kavro_role_ativa()"), QStringLiteral("kavro.role_ativa()")).toInt(), 1);
        QCOMPARE(sessionValue(QStringLiteral("kavro_nls_ativo()"), QStringLiteral("kavro.nls_ativo()")).toInt(), 1);
        // The company can change on the open connection: with the first row the session goes from
        // 7 to 12.
        dm->SetEmpresa(12);
        QCOMPARE(EmpresaCorrente(), 12);
    }

    // The embedded engine keeps the role password; the server has none (its role step is role
    // membership, which the security suite takes a non-member through).
    void wrongRolePassword_data()
    {
        QTest::addColumn<int>("backend");
        QTest::newRow("sqlite") << int(Backend::Sqlite);
    }
    void wrongRolePassword()
    {
        const QByteArray right = qgetenv("ESTORNOS_ROLE_PASSWORD");
        qputenv("ESTORNOS_ROLE_PASSWORD", right + "-errada");
        auto dm = module(QStringLiteral("7"));
        QString failure;
        try {
            EmpresaCorrente();
        } catch (const db::DbError& e) {
            failure = e.message();
        }
        // Restored before the first check, because a failing check leaves the function and later
        // tests would inherit the wrong password.
        qputenv("ESTORNOS_ROLE_PASSWORD", right);
        QVERIFY2(failure.contains(QStringLiteral("KAVRO_USER")), qPrintable(failure));
        QVERIFY(!failure.contains(QString::fromLatin1(right))); // the password is never in a message
        // The connection stays open without the later steps.
        QVERIFY(dm->Database1().connected());
        QCOMPARE(sessionValue(QStringLiteral("kavro_role_ativa()"), QStringLiteral("kavro.role_ativa()")).toInt(), 0);
        QCOMPARE(sessionValue(QStringLiteral("kavro_nls_ativo()"), QStringLiteral("kavro.nls_ativo()")).toInt(), 0);
        // Still 0 and not the 7 from the parameters, as the company step comes after the failed
        // role step.
        QCOMPARE(EmpresaCorrente(), 0);
    }

    // With every statement logged, the server's role step shows no password at all: it is the
    // server's own SET ROLE, and the session then holds kavro_user's rights (and no more: the
    // settings are kavro_admin's).
    void serverRoleStepSendsNoPassword()
    {
        const db::ConnectionSpec endpoint = m_fx.endpoint(Backend::Postgres);
        const QString dbname = db::PgConninfo::parse(endpoint.pgConninfo).value(QStringLiteral("dbname"));
        // PostgreSQL applies a database setting to sessions started afterwards, so this must
        // precede the data module's connection.
        m_fx.host(Backend::Postgres).exec(QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(dbname));
        const QByteArray password = qgetenv("ESTORNOS_ROLE_PASSWORD");
        {
            // The inner scope ends the data module before the setting is reset and the log is
            // read.
            auto dm = std::make_unique<TDataModule_Library>();
            db::ParamList p;
            p.append(QStringLiteral("SERVER NAME"), endpoint.serverName());
            dm->Database1().setParams(p);
            // Without a DEFAULT COMPANY entry the session gets company 1.
            QCOMPARE(EmpresaCorrente(), 1);
            db::Query q;
            q.setSql(QStringLiteral("SELECT kavro.role_ativa() AS ativa, current_user AS atual FROM dual"));
            q.open();
            QCOMPARE(q.field(0).asInteger(), 1);
            QCOMPARE(q.field(1).asString(), QStringLiteral("kavro_user"));
            q.close();
            q.setSql(QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = -86400"));
            // kavro_user must be refused this write.
            QVERIFY_THROWS_EXCEPTION(db::DbError, q.execSql());
        }
        m_fx.host(Backend::Postgres).exec(QStringLiteral("ALTER DATABASE %1 RESET log_statement").arg(dbname));

        QFile state(qEnvironmentVariable("ESTORNOS_PG_STATE"));
        QVERIFY(state.open(QIODevice::ReadOnly));
        QString dir;
        for (const QByteArray& line : state.readAll().split('\n'))
            if (line.startsWith("DIR="))
                dir = QString::fromUtf8(line.mid(4));
        QFile logFile(dir + QStringLiteral("/server.log"));
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QByteArray log = logFile.readAll();
        QVERIFY(log.contains("SET ROLE kavro_user")); // the step was logged, as every statement was
        QVERIFY(!password.isEmpty());
        QVERIFY(!log.contains(password));
    }

    void translationFile_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("errors");
        // clang-format off
        QTest::newRow("none") << QString() << QString() << "Total" << 0;
        QTest::newRow("one language") << "[Portuguese]\nsTotal=Soma\n" << "Portuguese" << "Soma" << 0;
        // The Portuguese section is picked by name, not by position: English stands first here,
        // and the comment line is skipped.
        QTest::newRow("several: the second") << "; kit texts\n[English]\nsTotal=Sum\n[Portuguese]\nsTotal=Soma\n[Spanish]\nsTotal=Suma\n"
                                             << "Portuguese" << "Soma" << 0;
        // A line without an equals sign costs the whole file: no language, the built-in "Total",
        // and one message.
        QTest::newRow("malformed") << "[Portuguese]\nsem sinal de igual\n" << QString() << "Total" << 1;
        // clang-format on
    }
    void translationFile()
    {
        QFETCH(QString, content);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(int, errors);
        QFile::remove(m_dir.filePath(QStringLiteral("traducaodevexpress.ini")));
        // A null content means no file at all, which is why the previous row's file is removed
        // first.
        if (!content.isNull())
            writeTranslation(content);
        TDataModule_Library dm; // creation goes on whatever the file holds
        QCOMPARE(dm.cxLocalizer().language(), language);
        QCOMPARE(dm.cxLocalizer().text(QStringLiteral("sTotal"), QStringLiteral("Total")), text);
        QCOMPARE(m_dialogs.messages.size(), errors);
        QCOMPARE(dm.siLangDispatcher_Main().activeLanguage(), 1);
        // Set during creation, so a malformed file did not cut the remaining setup short.
        QCOMPARE(dm.Database1().params().value(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
    }
};

// The moc include after this is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TstDataModule)
#include "tst_datamodule.moc"
