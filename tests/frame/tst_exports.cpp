#include "FrameFixture.h"
#include "HostDialogs.h"
#include "HostSession.h"
#include "HostWindow.h"

#include "db/DbError.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QThread>
#include <QTimer>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

using db::Backend;

namespace {

// A window of the host's that has something to lose: it refuses to close until told it may.
class Unsaved : public QWidget {
public:
    bool mayClose = false;

protected:
    void closeEvent(QCloseEvent* event) override { event->setAccepted(mayClose); }
};

} // namespace

// The module as a host sees it: loaded at run time, driven through its three exports.
class TstExports : public QObject {
    Q_OBJECT
    FrameFixture m_fx;
    QLibrary m_library;
    ModuleExports m_module;
    std::unique_ptr<HostSession> m_session; // outlives the module's windows: dropped after unload

    static QWidget* reportWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_REstornoConsumoProprio"))
                return w;
        return nullptr;
    }

    static QList<QWidget*> openReportWindows()
    {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_REstornoConsumoProprio") && w->isVisible())
                out << w;
        return out;
    }

    // The report window that `action` opens, in front of those already open.
    static QWidget* opened(QAction* action)
    {
        const QList<QWidget*> before = openReportWindows();
        action->trigger();
        for (QWidget* w : openReportWindows())
            if (!before.contains(w))
                return w;
        return nullptr;
    }

    // Runs the application's event loop while `action` is triggered from it; the loop's status,
    // or -1 when the loop did not end.
    static int execTriggering(QAction* action)
    {
        QTimer::singleShot(0, action, &QAction::trigger);
        QTimer watchdog; // a host that does not quit would otherwise hang the suite
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, qApp, [] { QApplication::exit(-1); });
        watchdog.start(30000);
        const int status = QApplication::exec();
        // The quit Qt posts when the last window closes would end the later tests' own loops.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        return status;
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

    // The dynamic symbols of a shared library as `nm -D` lists them ("T DBSync"): `which` is
    // --defined-only or --undefined-only.
    static QStringList dynamicSymbols(const QString& file, const QString& which)
    {
        QProcess nm;
        nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), which, file});
        if (!nm.waitForFinished(60000) || nm.exitStatus() != QProcess::NormalExit || nm.exitCode() != 0)
            throw std::runtime_error(
                qPrintable(QStringLiteral("nm -D %1 %2: %3 %4")
                               .arg(which, file, nm.errorString(), QString::fromLocal8Bit(nm.readAllStandardError()))));
        QStringList symbols;
        for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 2) // the address is absent from undefined symbols
                symbols << QString::fromLatin1(fields.at(fields.size() - 2) + ' ' + fields.last());
        }
        return symbols;
    }

private slots:
    void initTestCase() { testdb::ensureRolePassword(); }

    // A host binds to the module by these three names only; nothing else of ours is in its
    // dynamic symbol table, so no host or other library can bind to or interpose its internals.
    void onlyTheExportsAreExported()
    {
        QStringList exported = dynamicSymbols(defaultModulePath(), QStringLiteral("--defined-only"));
        exported.sort();
        QCOMPARE(exported, (QStringList{QStringLiteral("T DBSync"), QStringLiteral("T Ex_F_REstornoConsumoProprio"),
                                        QStringLiteral("T LibExit")}));
    }

    // The data-access library stays one shared library with its interface exported: the module
    // calls the host's copy, so that both see one default session and the host's handle.
    void moduleSharesTheDefaultSession()
    {
        const QString session = QStringLiteral("_ZN2db7Session14defaultSessionEv");
        const QString dbLibrary = QFileInfo(defaultModulePath()).dir().filePath(QStringLiteral("libestornos_db.so"));
        QVERIFY(dynamicSymbols(dbLibrary, QStringLiteral("--defined-only")).contains(QStringLiteral("T ") + session));
        QVERIFY(dynamicSymbols(defaultModulePath(), QStringLiteral("--undefined-only")).contains(QStringLiteral("U ") + session));
    }
    void init() { m_module = loadModule(m_library); }
    void cleanup()
    {
        m_module.LibExit();
        QVERIFY(m_library.unload());
        QVERIFY(!reportWindow()); // the application object took its windows with it
        m_session.reset();
    }

    void hostOpensTheWindowOnItsCompany_data() { testdb::addBackendRows(); }
    // The host's own steps (its session's current company, the session rows), then DBSync and the
    // report: the window opens on the host's default company, and the logo is that company's.
    void hostOpensTheWindowOnItsCompany()
    {
        const Backend b = testdb::currentBackend();
        m_fx.exec(b, QStringLiteral("DELETE FROM kavro_fis.empresa WHERE codigo_empresa IN (1, 2, 3)"));
        for (const auto& [code, name] :
             {std::pair{1, "Alfa Metais Ltda."}, std::pair{2, "Beta Aços Ltda."}, std::pair{3, "Gama S.A."}})
            m_fx.exec(b, QStringLiteral("INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (?, ?, ?)"),
                      {code, QString::fromUtf8(name), QStringLiteral("1%1").arg(code)});

        m_session = std::make_unique<HostSession>(m_fx.endpoint(b));
        m_session->setCurrentCompany(2);
        m_session->writeSessionRows(1, 2);
        m_module.DBSync(nullptr, const_cast<void*>(m_session->handle()), nullptr);
        m_module.Ex_F_REstornoConsumoProprio(nullptr, 0);
        QWidget* w = reportWindow();
        QVERIFY(w && w->isVisible());
        auto* empresa = w->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"));
        QVERIFY(empresa);
        QCOMPARE(empresa->count(), 3);
        QCOMPARE(empresa->currentText(), QStringLiteral(" 02 - Beta Aços Ltda."));
        w->close();
    }

    // DBSync after LibExit is refused with a message the host can show (it crashed).
    void dbSyncAfterLibExitIsRefused()
    {
        m_module.LibExit();
        QString failure;
        try {
            m_module.DBSync(nullptr, &m_fx.host(Backend::Sqlite), nullptr);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        QVERIFY2(failure.contains(QStringLiteral("LibExit")), qPrintable(failure));
    }

    void loadWithoutApplication_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("no application object") << QStringLiteral("none");
        QTest::newRow("a QCoreApplication") << QStringLiteral("core");
    }
    // A host that loads the module before it has a QApplication gets a clear error from the
    // module's calls instead of an abort.
    void loadWithoutApplication()
    {
        QFETCH(QString, mode);
        QProcess host;
        host.start(QStringLiteral(MODULE_WITHOUT_APP), {mode, defaultModulePath()});
        QVERIFY(host.waitForFinished(60000));
        const QString out = QString::fromUtf8(host.readAllStandardOutput());
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 3);
        QVERIFY2(out.contains(QStringLiteral("QApplication")), qPrintable(out + QString::fromUtf8(host.readAllStandardError())));
    }

    void hostOptions_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // 0: refused
        // clang-format off
        QTest::newRow("company 7") << "empresa" << "7" << 7;
        QTest::newRow("company with blanks") << "empresa" << " 12 " << 12;
        QTest::newRow("company not a number") << "empresa" << "abc" << 0;
        QTest::newRow("company empty") << "empresa" << "" << 0;
        QTest::newRow("company with a decimal comma") << "empresa" << "1,5" << 0;
        QTest::newRow("company zero") << "empresa" << "0" << 0;
        QTest::newRow("English") << "language" << "3" << 3;
        QTest::newRow("language not a number") << "language" << "pt" << 0;
        QTest::newRow("language 4") << "language" << "4" << 0;
        // clang-format on
    }
    void hostOptions()
    {
        QFETCH(QString, option);
        QFETCH(QString, text);
        QFETCH(int, expected);
        const int max = option == QLatin1String("language") ? 3 : 999999999;
        int got = 0;
        QString message;
        try {
            got = hostNumberOption(option, text, 1, max);
        } catch (const std::invalid_argument& e) {
            message = QString::fromUtf8(e.what());
        }
        QCOMPARE(got, expected);
        if (!expected)
            QVERIFY2(message.startsWith(QStringLiteral("--") + option)
                         && message.contains(QLatin1Char('\'') + text + QLatin1Char('\'')),
                     qPrintable(message));
    }

    // The host program refuses a company or language that is no number before it opens anything.
    void hostProgramRefusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("option");
        QTest::newRow("company") << QStringList{QStringLiteral("--empresa"), QStringLiteral("abc")}
                                 << QStringLiteral("--empresa");
        QTest::newRow("language") << QStringList{QStringLiteral("--language"), QStringLiteral("x")}
                                  << QStringLiteral("--language");
    }
    void hostProgramRefusesBadOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, option);
        QProcess host;
        host.start(QStringLiteral(ESTORNOS_HOST),
                   QStringList{QStringLiteral("--db"), m_fx.endpoint(Backend::Sqlite).sqliteFolder} + args);
        // A host that took the option would open its window and wait for its user.
        if (!host.waitForFinished(20000)) {
            host.kill();
            host.waitForFinished();
            QFAIL("the host program took the option and opened its window");
        }
        QCOMPARE(host.exitCode(), 2);
        const QString err = QString::fromUtf8(host.readAllStandardError());
        QVERIFY2(err.contains(option), qPrintable(err));
    }

    // SQLite's "database is locked" at the host's start reaches the person in Portuguese, with the
    // engine's own text under the box's details.
    void hostStartOnABusyDatabase()
    {
        const db::ConnectionSpec endpoint = m_fx.endpoint(Backend::Sqlite);
        auto holder = db::Connection::open(endpoint);
        holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        std::optional<db::DbError> failure;
        try {
            HostSession session(endpoint);
            session.connection().exec(QStringLiteral("PRAGMA busy_timeout = 50"));
            session.writeSessionRows(1, 1);
        } catch (const db::DbError& e) {
            failure = e;
        }
        holder->exec(QStringLiteral("ROLLBACK"));
        QVERIFY(failure);
        const QString busy = QStringLiteral("O banco de dados está ocupado por outra operação. Tente novamente em instantes.");
        QCOMPARE(failure->message(), busy);
        QVERIFY2(failure->technical().contains(QStringLiteral("database is locked")), qPrintable(failure->technical()));

        QString text;
        QString details;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                details = box->detailedText();
                box->accept();
            }
        });
        timer.start();
        showFailure(nullptr, QStringLiteral("Kavro ERP"), *failure);
        QCOMPARE(text, busy);
        QCOMPARE(details, failure->technical());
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
        QString technical;
        try {
            m_module.DBSync(nullptr, &notAConnection, nullptr);
        } catch (const db::DbError& e) {
            failure = e.message();
            technical = e.technical();
        }
        QCOMPARE(
            failure,
            QStringLiteral("A conexão recebida do programa anfitrião não é uma conexão aberta desta sessão de banco de dados."));
        QCOMPARE(technical, QStringLiteral("Database handle owned by a different session"));
    }

    void modelessWindowsCascade_data() { testdb::addBackendRows(); }
    // Each report window the host opens while another is on screen stands below and right of the
    // last one still open, within the screen.
    void modelessWindowsCascade()
    {
        sync(testdb::currentBackend());
        HostWindow host(m_module);
        host.show();
        auto* modeless = host.findChild<QAction*>(QStringLiteral("actEstornosModeless"));
        QVERIFY(modeless);
        QWidget* first = opened(modeless);
        QWidget* second = opened(modeless);
        QVERIFY(first && second);
        const QRect area = first->screen()->availableGeometry();
        const QPoint step = second->pos() - first->pos();
        QVERIFY2(step.x() > 0 && step.y() > 0 && step.x() == step.y(),
                 qPrintable(QStringLiteral("%1,%2").arg(step.x()).arg(step.y())));
        QVERIFY(area.contains(first->frameGeometry()));
        QVERIFY(area.contains(second->frameGeometry()));
        // The second closed, a third cascades from the first, the last one still open.
        second->close();
        QWidget* third = opened(modeless);
        QVERIFY(third);
        QCOMPARE(third->pos(), first->pos() + step);
        // Near the screen's corner, the next one starts again at its top left.
        third->move(area.bottomRight() - QPoint(third->width(), third->height()));
        QWidget* fourth = opened(modeless);
        QVERIFY(fourth);
        QCOMPARE(fourth->pos(), area.topLeft());
        QVERIFY(area.contains(fourth->frameGeometry()));
        for (QWidget* w : openReportWindows())
            w->close();
    }

    void sairClosesModelessWindows_data() { testdb::addBackendRows(); }
    // "Sair" with a modeless report window open closes it without a question and ends the host's
    // event loop with status 0; a window that refuses to close keeps the host running.
    void sairClosesModelessWindows()
    {
        sync(testdb::currentBackend());
        HostWindow host(m_module);
        host.show();
        host.findChild<QAction*>(QStringLiteral("actEstornosModeless"))->trigger();
        QWidget* report = reportWindow();
        QVERIFY(report && report->isVisible());
        auto* sair = host.findChild<QAction*>(QStringLiteral("actSair"));
        QVERIFY(sair);

        Unsaved unsaved;
        unsaved.show();
        QTimer::singleShot(0, sair, &QAction::trigger);
        QTimer::singleShot(0, &unsaved, [&] {
            // Refused: everything stays, and the loop goes on until the window lets go.
            QVERIFY(host.isVisible());
            QVERIFY(unsaved.isVisible());
            unsaved.mayClose = true;
        });
        QCOMPARE(execTriggering(sair), 0);
        QVERIFY(!host.isVisible());
        QVERIFY(!unsaved.isVisible());
        QVERIFY(openReportWindows().isEmpty());
        QVERIFY(!QApplication::activeModalWidget()); // no question was asked
    }

    void focusFrameOnOpen_data() { testdb::addBackendRows(); }
    // The report window opens with the focus frame drawn on "Empresa", before any key is pressed.
    void focusFrameOnOpen()
    {
        sync(testdb::currentBackend());
        m_module.Ex_F_REstornoConsumoProprio(nullptr, 0);
        QWidget* w = reportWindow();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* empresa = w->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"));
        QVERIFY(empresa);
        QCOMPARE(QApplication::focusWidget(), empresa);
        QVERIFY(w->testAttribute(Qt::WA_KeyboardFocusChange));
        QStyleOptionComboBox option;
        option.initFrom(empresa);
        QVERIFY(option.state.testFlag(QStyle::State_HasFocus));
        QVERIFY(option.state.testFlag(QStyle::State_KeyboardFocusChange));
        // What the style draws with that state differs from the control without its frame.
        const QImage framed = empresa->grab().toImage();
        w->setAttribute(Qt::WA_KeyboardFocusChange, false);
        const QImage unframed = empresa->grab().toImage();
        QVERIFY(framed != unframed);
        w->close();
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
        const QString answered = answerModal(
            [&] { m_module.Ex_F_REstornoConsumoProprio(nullptr, static_cast<unsigned char>(modal)); });
        m_fx.exec(b, QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = 0"));
        QCOMPARE(answered, seen);
        QVERIFY(!reportWindow()); // freed before the call returned, shown or not
    }
};

QTEST_MAIN(TstExports)
#include "tst_exports.moc"
