#include "FrameFixture.h"

#include "ScriptedDialogs.h"
#include "db/DbError.h"
#include "errors/TF_Erro.h"
#include "frame/SessionFunctions.h"
#include "frame/TDataModule_Library.h"
#include "module/Library.h"
#include "reportwindow/TF_REstornoConsumoProprio.h"
#include "search/TF_PesquisaGlobal.h"
#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/ModuleApp.h"
#include "ui/SilentAbort.h"

#include "report/PrinterDevice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QTabWidget>
#include <QTimer>
#include <functional>

using db::Backend;

namespace {

// Every text a person reads on `dialog`: its title, captions of labels, buttons and group boxes,
// the tabs' names; without the mnemonics' ampersands.
QStringList visibleTexts(QWidget* dialog)
{
    QStringList texts{dialog->windowTitle()};
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(dialog))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            texts << g->title();
        else if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
    }
    for (QString& t : texts)
        t.remove(QLatin1Char('&'));
    texts.removeAll(QString());
    return texts;
}

// Runs `open`, which shows one of Qt's own modal dialogs; once it is up, presses the buttons named
// in `press` (by caption), reads what it shows, grabs it to `png` when a folder is named by
// ESTORNOS_SCREENSHOTS, and closes it.
QStringList textsOfQtDialog(const std::function<void()>& open, const QStringList& press, const QString& png)
{
    QStringList texts;
    bool grabbed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || grabbed)
            return;
        grabbed = true;
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
            if (press.contains(b->text()))
                b->click();
        QApplication::processEvents();
        texts = visibleTexts(d);
        const QImage image = d->grab().toImage();
        if (image.isNull())
            texts << QStringLiteral("(no image)");
        const QString folder = qEnvironmentVariable("ESTORNOS_SCREENSHOTS");
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(png));
        d->reject();
    });
    poll.start(20);
    open();
    return texts;
}

} // namespace

// Load, DBSync and LibExit through the library's routines, on both backends.
class TstLibrary : public QObject {
    Q_OBJECT
    FrameFixture m_fx;
    ScriptedDialogs m_dialogs;

    void writeRows(Backend b, const QList<QPair<QString, QString>>& rows)
    {
        m_fx.exec(b, QStringLiteral("DELETE FROM kavro.kavro_session"));
        int n = 0;
        for (const auto& r : rows)
            m_fx.exec(b, QStringLiteral("INSERT INTO kavro.kavro_session (name, c_value, n_value) VALUES (?, ?, ?)"),
                      {QStringLiteral("*BDE*") + r.first, r.second, ++n});
    }
    int language() const { return DataModule_Library->siLangDispatcher_Main().activeLanguage(); }

private slots:
    void initTestCase()
    {
        testdb::ensureRolePassword();
        ui::Dialogs::setCurrent(&m_dialogs);
    }
    void init()
    {
        m_dialogs.messages.clear();
        InicializaBiblioteca();
    }
    void cleanup()
    {
        FinalizarBiblioteca();
        ui::ModuleApp::instance().resetExceptionHandler();
    }

    void loadCreatesModuleObjects()
    {
        const QList<QWidget*> owned = ui::ModuleApp::instance().ownedWindows();
        QCOMPARE(owned.mid(owned.size() - 5),
                 (QList<QWidget*>{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report, F_Erro}));
        QVERIFY(DataModule_Library);
        QCOMPARE(DataModule_Library->parent(), &ui::ModuleApp::instance());
        QVERIFY(!DataModule_Library->Database1().connected()); // the load touches no database
        QCOMPARE(ui::ModuleApp::instance().shortDateFormat(), QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(language(), 1);
        for (QWidget* w : owned)
            QVERIFY(!w->isVisible());
    }

    void dbSyncLanguage_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("expectedLanguage");
        QTest::addColumn<int>("params");
        for (Backend b : {Backend::Sqlite, Backend::Postgres}) {
            const QString n = QLatin1String(testdb::backendName(b));
            QTest::newRow(qPrintable(n + " no rows")) << int(b) << "" << 1 << 0;
            QTest::newRow(qPrintable(n + " english")) << int(b) << "LANGUAGE=3;USER NAME=x" << 3 << 2;
            QTest::newRow(qPrintable(n + " not a number")) << int(b) << "LANGUAGE=dois" << 1 << 1;
            QTest::newRow(qPrintable(n + " empty")) << int(b) << "LANGUAGE=" << 1 << 1;
        }
    }
    void dbSyncLanguage()
    {
        QFETCH(QString, rows);
        QFETCH(int, expectedLanguage);
        QFETCH(int, params);
        const Backend b = testdb::currentBackend();
        QList<QPair<QString, QString>> list;
        for (const QString& r : rows.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            list << qMakePair(r.section(QLatin1Char('='), 0, 0), r.section(QLatin1Char('='), 1));
        writeRows(b, list);
        SincronizarBanco(&m_fx.host(b));
        QCOMPARE(DataModule_Library->Database1().params().size(), params);
        QCOMPARE(language(), expectedLanguage);
        QVERIFY(DataModule_Library->Database1().hasHandle());
        QCOMPARE(EmpresaCorrente(), 0); // queries run on the host's handle
        QCOMPARE(m_fx.scalar(b, QStringLiteral("SELECT COUNT(*) FROM kavro.kavro_session")).toInt(), 0);

        // A second DBSync without fresh rows empties the list and goes back to language 1.
        SincronizarBanco(&m_fx.host(b));
        QVERIFY(DataModule_Library->Database1().params().isEmpty());
        QCOMPARE(language(), 1);
    }

    // Qt's own dialogs speak the session's language while the module is loaded, Portuguese from
    // the load on; LibExit takes the catalogue off the host's application.
    void qtTextsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lookIn");
        QTest::addColumn<QString>("cancel");
        for (Backend b : {Backend::Sqlite, Backend::Postgres}) {
            const QString n = QLatin1String(testdb::backendName(b));
            // clang-format off
            QTest::newRow(qPrintable(n + " Portuguese")) << int(b) << "1" << "Procurar em:" << "Cancelar";
            QTest::newRow(qPrintable(n + " Spanish")) << int(b) << "2" << "Ver en:" << "Cancelar";
            QTest::newRow(qPrintable(n + " English")) << int(b) << "3" << "Look in:" << "Cancel";
            QTest::newRow(qPrintable(n + " not a number")) << int(b) << "x" << "Procurar em:" << "Cancelar";
            // clang-format on
        }
    }
    void qtTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, lookIn);
        QFETCH(QString, cancel);
        const Backend b = testdb::currentBackend();
        auto qtText = [](const char* context, const char* text) { return QCoreApplication::translate(context, text); };
        QCOMPARE(qtText("QFileDialog", "Look in:"), QStringLiteral("Procurar em:"));
        writeRows(b, {{QStringLiteral("LANGUAGE"), language}});
        SincronizarBanco(&m_fx.host(b));
        QCOMPARE(qtText("QFileDialog", "Look in:"), lookIn);
        QCOMPARE(qtText("QPlatformTheme", "Cancel"), cancel);
        FinalizarBiblioteca();
        QVERIFY(!ui::ModuleApp::instance().qtTranslations().installed());
        QCOMPARE(qtText("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
        QCOMPARE(qtText("QPrintDialog", "Print"), QStringLiteral("Print"));

        // Unloaded while the host's application lives on: nothing of the module stays installed.
        InicializaBiblioteca();
        QCOMPARE(qtText("QPrintDialog", "Print"), QStringLiteral("Imprimir"));
        DescarregarBiblioteca();
        QCOMPARE(qtText("QPrintDialog", "Print"), QStringLiteral("Print"));
    }

    // The dialogs of Qt's that the module opens (non-native: the module's own look) read in
    // Portuguese under language 1: the file dialog of "save" and the print dialog, its options shown.
    void qtDialogsReadPortuguese_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QStringList>("press");
        QTest::addColumn<QStringList>("portuguese");
        QTest::addColumn<QStringList>("english");
        QTest::newRow("save file") << 0 << QStringList{} << QStringList{"Procurar em:", "Nome do arquivo:", "Salvar", "Cancelar"}
                                   << QStringList{"Look in:", "File name:", "Save", "Cancel"};
        QTest::newRow("print") << 1 << QStringList{} << QStringList{"Imprimir", "Impressora", "Opções >>", "Cancelar"}
                               << QStringList{"Print", "Printer", "Options >>", "Cancel"};
        QTest::newRow("print options") << 1 << QStringList{"&Opções >>"}
                                       << QStringList{"Opções <<", "Cópias", "Intervalo de impressão"}
                                       << QStringList{"Options <<", "Copies", "Print range", "Pages from"};
    }
    void qtDialogsReadPortuguese()
    {
        QFETCH(int, dialog);
        QFETCH(QStringList, press);
        QFETCH(QStringList, portuguese);
        QFETCH(QStringList, english);
        ui::Dialogs real; // Qt's own boxes, not the scripted ones
        const QString png = QStringLiteral("%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        const QStringList texts = textsOfQtDialog(
            [&] {
                if (dialog == 0) {
                    real.saveFileName(nullptr, QStringLiteral("Salvar o relatório"), QDir::temp().filePath("r.pdf"),
                                      QStringLiteral("PDF (*.pdf)"));
                } else {
                    QPrinter printer;
                    report::PrinterDevice::runDefaultDialog(printer, 3, true);
                }
            },
            press, png);
        QVERIFY(!texts.contains(QStringLiteral("(no image)")));
        if (dialog == 0) // the type column of a folder
            QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
                     QStringLiteral("Pasta"));
        for (const QString& t : portuguese)
            QVERIFY2(texts.contains(t), qPrintable(t + QStringLiteral(" not in: ") + texts.join(QStringLiteral(" | "))));
        for (const QString& t : english)
            QVERIFY2(!texts.contains(t), qPrintable(t + QStringLiteral(" in: ") + texts.join(QStringLiteral(" | "))));
    }

    void dbSyncFailures_data() { testdb::addBackendRows(); }
    void dbSyncFailures()
    {
        const Backend b = testdb::currentBackend();
        // A handle of no session is refused, before anything else changes.
        int notAConnection = 0;
        QVERIFY_THROWS_EXCEPTION(db::DbError, SincronizarBanco(&notAConnection));

        writeRows(b, {{QStringLiteral("LANGUAGE"), QStringLiteral("2")}});
        SincronizarBanco(&m_fx.host(b));
        QCOMPARE(language(), 2);
        // Session rows that cannot be read: the handle stays attached and the handler installed,
        // the parameter list and the language keep their values.
        const db::ConnectionSpec broken = testdb::freshDatabase(b);
        auto other = db::Connection::open(broken);
        other->exec(QStringLiteral("DROP VIEW kavro.kavro_session"));
        ui::ModuleApp::instance().resetExceptionHandler();
        QVERIFY_THROWS_EXCEPTION(db::DbError, SincronizarBanco(other.get()));
        QVERIFY(ui::ModuleApp::instance().hasCustomHandler());
        QCOMPARE(DataModule_Library->Database1().handle(), static_cast<const void*>(other.get()));
        QCOMPARE(DataModule_Library->Database1().params().value(QStringLiteral("LANGUAGE")), QStringLiteral("2"));
        QCOMPARE(language(), 2);
        DataModule_Library->Database1().close();
    }

    void ownConnectionBeforeAndAfterSync_data() { testdb::addBackendRows(); }
    void ownConnectionBeforeAndAfterSync()
    {
        const Backend b = testdb::currentBackend();
        const QString server = m_fx.endpoint(b).serverName();
        // Before any DBSync: the database connects by itself with its design-time settings.
        qputenv("ESTORNOS_SERVER_NAME", server.toUtf8());
        FinalizarBiblioteca();
        InicializaBiblioteca();
        qunsetenv("ESTORNOS_SERVER_NAME");
        QCOMPARE(EmpresaCorrente(), 1); // after-connect steps ran with DEFAULT COMPANY 1
        DataModule_Library->Database1().close();

        // After DBSync, a connection of its own uses the host's list: DEFAULT COMPANY 7, or 1 when absent.
        writeRows(b, {{QStringLiteral("SERVER NAME"), server}, {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("7")}});
        SincronizarBanco(&m_fx.host(b));
        DataModule_Library->Database1().close();
        QCOMPARE(EmpresaCorrente(), 7);
        DataModule_Library->Database1().close();
        writeRows(b, {{QStringLiteral("SERVER NAME"), server}});
        SincronizarBanco(&m_fx.host(b));
        DataModule_Library->Database1().close();
        QCOMPARE(EmpresaCorrente(), 1);
    }

    void handlerAfterSync_data() { testdb::addBackendRows(); }
    void handlerAfterSync()
    {
        const Backend b = testdb::currentBackend();
        writeRows(b, {});
        SincronizarBanco(&m_fx.host(b));
        // The error window is shown modally: this stand-in reads what it shows and closes it.
        struct ErrorWindowSeen : ScriptedDialogs {
            QStringList read;
            int execModal(QDialog* d) override
            {
                const QObject* memo = d->findChild<QObject*>(QStringLiteral("Memo1"));
                read << d->objectName() + QLatin1Char(':') + (memo ? memo->property("plainText").toString() : QString());
                return QDialog::Accepted;
            }
        } seen;
        ui::Dialogs::setCurrent(&seen);
        ui::guarded(nullptr, [] { throw db::DbError(QStringLiteral("falha no tratador")); });
        ui::guarded(nullptr, [] { ui::abortSilently(); });
        ui::Dialogs::setCurrent(&m_dialogs);
        // The failure reached the error window in the server's wording; the silent abort showed nothing.
        QCOMPARE(seen.read, QStringList{QStringLiteral("F_Erro:falha no tratador")});
        QVERIFY2(seen.messages.isEmpty(), qPrintable(seen.messages.join('|')));
    }

    void modalWindowGoesWhenTheClockFails_data() { testdb::addBackendRows(); }
    // A modal report whose server clock cannot be read reaches the caller with the failure and
    // leaves no window behind: three failures, no window and no reference.
    void modalWindowGoesWhenTheClockFails()
    {
        const Backend b = testdb::currentBackend();
        writeRows(b, {});
        SincronizarBanco(&m_fx.host(b));
        m_fx.host(b).exec(QStringLiteral("ALTER TABLE kavro.relogio_servidor RENAME TO relogio_parado"));
        QStringList failures;
        for (int i = 0; i < 3; ++i) {
            try {
                AbrirRelatorioEstornos(true);
            } catch (const db::DbError& e) {
                failures << e.message();
            }
        }
        m_fx.host(b).exec(QStringLiteral("ALTER TABLE kavro.relogio_parado RENAME TO relogio_servidor"));
        QCOMPARE(failures.size(), 3);
        QVERIFY2(failures.first().contains(QStringLiteral("relogio_servidor")), qPrintable(failures.first()));
        QVERIFY(F_REstornoConsumoProprio.isNull());
        int windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows += w->objectName() == QLatin1String("F_REstornoConsumoProprio");
        QCOMPARE(windows, 0);
        QVERIFY(m_dialogs.messages.isEmpty()); // not shown: the failure is the caller's
    }

    // After LibExit nothing but unloading may follow: DBSync and the report refuse with a message.
    void callsAfterLibExitAreRefused()
    {
        FinalizarBiblioteca();
        QString sync;
        QString report;
        try {
            SincronizarBanco(&m_fx.host(Backend::Sqlite));
        } catch (const std::logic_error& e) {
            sync = QString::fromUtf8(e.what());
        }
        try {
            AbrirRelatorioEstornos(false);
        } catch (const std::logic_error& e) {
            report = QString::fromUtf8(e.what());
        }
        InicializaBiblioteca(); // for cleanup()
        QVERIFY2(sync.contains(QStringLiteral("LibExit")), qPrintable(sync));
        QCOMPARE(report, sync);
        QVERIFY(F_REstornoConsumoProprio.isNull());
    }

    void libExitKeepsHostConnection_data() { testdb::addBackendRows(); }
    void libExitKeepsHostConnection()
    {
        const Backend b = testdb::currentBackend();
        writeRows(b, {});
        SincronizarBanco(&m_fx.host(b));
        FinalizarBiblioteca();
        QVERIFY(!F_PesquisaGlobal && !F_PesquisaGlobal2 && !F_PesquisaGlobal5 && !F_PesquisaGlobal5Report && !F_Erro
                && !DataModule_Library);
        QCOMPARE(m_fx.scalar(b, QStringLiteral("SELECT COUNT(*) FROM kavro.kavro_session")).toInt(), 0);
        InicializaBiblioteca(); // for cleanup()
    }
};

QTEST_MAIN(TstLibrary)
#include "tst_library.moc"
