#include "FrameFixture.h"
#include "HostSession.h"

#include "db/DbError.h"

#include <QApplication>
#include <QDialog>
#include <QLibrary>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

using db::Backend;

// The module as a host sees it: loaded at run time, driven through its three exports.
class TstExports : public QObject {
    Q_OBJECT
    FrameFixture m_fx;
    QLibrary m_library;
    ModuleExports m_module;

    static QWidget* reportWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_REstornoConsumoProprio"))
                return w;
        return nullptr;
    }

    void sync(Backend b)
    {
        m_fx.exec(b, QStringLiteral("DELETE FROM kavro.kavro_session"));
        m_fx.exec(b, QStringLiteral("INSERT INTO kavro.kavro_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '1', 1)"));
        m_module.DBSync(nullptr, &m_fx.host(b), reinterpret_cast<void*>(0x1234)); // ignored arguments are ignored
    }

    // Answers whatever the module shows modally during `call`; returns what it saw.
    QString answerModal(const std::function<void()>& call)
    {
        QString seen;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen = QStringLiteral("warning: ") + box->text();
                box->accept();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                seen = QStringLiteral("window: ") + dialog->objectName();
                dialog->reject();
            }
        });
        timer.start();
        call();
        timer.stop();
        return seen;
    }

private slots:
    void initTestCase() { testdb::ensureRolePassword(); }
    void init() { m_module = loadModule(m_library); }
    void cleanup()
    {
        m_module.LibExit();
        QVERIFY(m_library.unload());
        QVERIFY(!reportWindow()); // the application object took its windows with it
    }

    void syncAndModeless_data() { testdb::addBackendRows(); }
    void syncAndModeless()
    {
        const Backend b = testdb::currentBackend();
        sync(b);
        QCOMPARE(m_fx.scalar(b, QStringLiteral("SELECT COUNT(*) FROM kavro.kavro_session")).toInt(), 0);
        m_module.Ex_F_REstornoConsumoProprio(nullptr, 0);
        QWidget* w = reportWindow();
        QVERIFY(w && w->isVisible() && !w->isModal());
        w->close(); // closing a modeless window hides it; it lives until the module unloads
        QCOMPARE(reportWindow(), w);

        // A failure inside an export reaches the host as an exception.
        int notAConnection = 0;
        QString failure;
        try {
            m_module.DBSync(nullptr, &notAConnection, nullptr);
        } catch (const db::DbError& e) {
            failure = e.message();
        }
        QCOMPARE(failure, QStringLiteral("Database handle owned by a different session"));
    }

    void clockCheck_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("modal");
        QTest::addColumn<QString>("seen");
        const QString window = QStringLiteral("window: F_REstornoConsumoProprio");
        const QString warning = QStringLiteral("warning: Data/hora do servidor é muito diferente do computador local.");
        for (Backend b : {Backend::Sqlite, Backend::Postgres}) {
            const QString n = QLatin1String(testdb::backendName(b));
            QTest::newRow(qPrintable(n + " 3h ahead")) << int(b) << 10800 << 1 << window;
            QTest::newRow(qPrintable(n + " 3h behind")) << int(b) << -10800 << 1 << window;
            QTest::newRow(qPrintable(n + " 3h1s ahead")) << int(b) << 10801 << 1 << warning;
            QTest::newRow(qPrintable(n + " 3h1s behind")) << int(b) << -10801 << 1 << warning;
            QTest::newRow(qPrintable(n + " modal 2")) << int(b) << 0 << 2 << window;
        }
    }
    void clockCheck()
    {
        QFETCH(int, offset);
        QFETCH(int, modal);
        QFETCH(QString, seen);
        const Backend b = testdb::currentBackend();
        sync(b);
        m_fx.exec(b, QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = %1").arg(offset));
        // Start at the beginning of a second so that both clocks are read within it.
        while (QTime::currentTime().msec() > 300)
            QThread::msleep(20);
        const QString answered = answerModal([&] { m_module.Ex_F_REstornoConsumoProprio(nullptr, static_cast<unsigned char>(modal)); });
        m_fx.exec(b, QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = 0"));
        QCOMPARE(answered, seen);
        QVERIFY(!reportWindow()); // freed before the call returned, shown or not
    }
};

QTEST_MAIN(TstExports)
#include "tst_exports.moc"
