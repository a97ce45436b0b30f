/*
 * Runs the C host as a child process once per data row and checks how it ended and what it
 * printed. initTestCase puts one known company row into the SQLite database whose folder each run
 * receives. orders_data pairs a scenario name with the expected exit code and output, and orders
 * starts the process, collects both streams and compares them. The scenario name goes out as the
 * child's first argument and comes back in its closing line, so the rows must spell it as the host
 * does.
 */
#include "FrameFixture.h"

#include <QProcess>
#include <QProcessEnvironment>

using db::Backend;

// A host written in C drives the module in the right order and in wrong ones, its QApplication
// never deleted: every run ends with a clean exit or with the module's message, never a signal.
class TstCHost : public QObject {
    Q_OBJECT
    FrameFixture m_fx;

private slots:
    void initTestCase()
    {
        testdb::ensureRolePassword();
        // Deleting first keeps the insert from meeting an earlier row with code 1 and fixes the
        // values the scenarios see.
        m_fx.exec(Backend::Sqlite, QStringLiteral("DELETE FROM kavro_fis.empresa WHERE codigo_empresa = 1"));
        m_fx.exec(Backend::Sqlite,
                  QStringLiteral(
                      "INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (1, 'Alfa Metais Ltda.', '11')"));
    }

    void orders_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // on stderr, where the module refused
        QTest::addColumn<QString>("shown");   // on stdout, besides the end of the scenario
        // clang-format off
        QTest::newRow("right order, modeless report") << "ordem-nao-modal" << 0 << "" << "";
        // The helper's timer prints this line when it rejects the active modal dialog, so the row
        // also proves that the report window came up modal.
        QTest::newRow("right order, modal report") << "ordem-modal" << 0 << "" << "closed F_REstornoConsumoProprio";
        QTest::newRow("load, exit without LibExit") << "sem-libexit" << 0 << "" << "";
        QTest::newRow("DBSync, exit without LibExit") << "dbsync-sem-libexit" << 0 << "" << "";
        QTest::newRow("LibExit twice") << "libexit-duas-vezes" << 0 << "" << "";
        QTest::newRow("exit with a modeless window open") << "janela-aberta" << 0 << "" << "";
        QTest::newRow("modeless window, LibExit, unload, go on") << "janela-aberta-dlclose" << 0 << "" << "";
        QTest::newRow("modeless window, unload without LibExit") << "dlclose-sem-libexit" << 0 << "" << "";
        // 70 is the status the helper's terminate handler passes to _Exit after printing the
        // exception's text.
        QTest::newRow("DBSync before a QApplication") << "dbsync-sem-aplicacao" << 70 << "QApplication" << "";
        QTest::newRow("DBSync after LibExit") << "dbsync-apos-libexit" << 70 << "LibExit" << "";
        // clang-format on
    }
    void orders()
    {
        QFETCH(QString, scenario);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the child create its windows without a display; the rest of the environment, role
        // password included, is passed on unchanged.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(CHOST), {scenario, QStringLiteral(CHOST_HELPER), QStringLiteral(ESTORNOS_MODULE),
                                           m_fx.endpoint(Backend::Sqlite).sqliteFolder});
        QVERIFY(host.waitForStarted());
        // A host stuck in a modal loop would never end by itself. After the kill, the second wait
        // collects the process before QFAIL leaves the function.
        if (!host.waitForFinished(60000)) {
            host.kill();
            host.waitForFinished();
            QFAIL("the C host did not end");
        }
        const QString out = QString::fromUtf8(host.readAllStandardOutput());
        const QString err = QString::fromUtf8(host.readAllStandardError());
        const QString seen = out + err;
        // Checked before the exit code, which means something only after a normal exit.
        QVERIFY2(host.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("ended by a signal: ") + seen));
        QVERIFY2(host.exitCode() == exitCode, qPrintable(QString::number(host.exitCode()) + QStringLiteral(": ") + seen));
        if (message.isEmpty())
            QVERIFY2(out.contains(scenario + QStringLiteral(" done")), qPrintable(seen));
        else
            QVERIFY2(err.contains(message) && !out.contains(QStringLiteral(" done")), qPrintable(seen));
        QVERIFY2(out.contains(shown), qPrintable(seen));
    }
};

QTEST_GUILESS_MAIN(TstCHost)
#include "tst_chost.moc"
