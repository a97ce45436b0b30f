#include "TestDatabases.h"

#include "ScriptedDialogs.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Query.h"
#include "estorno/ExecucaoRelatorio.h"
#include "report/PrinterDevice.h"
#include "report/Report.h"
#include "reportframe/TF_Preview.h"
#include "reportwindow/TF_REstornoConsumoProprio.h"
#include "ui/Dialogs.h"
#include "ui/LookupComboBox.h"
#include "ui/ModuleApp.h"
#include "ui/RadioGroup.h"
#include "ui/SpinEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <map>

using db::Backend;

namespace {

} // namespace

// The reversal report window on the demo data of both backends, driven as a person would.
class TstEstornoWindow : public QObject {
    Q_OBJECT
    std::map<Backend, db::ConnectionSpec> m_specs;
    std::unique_ptr<db::Connection> m_host;
    std::unique_ptr<db::Database> m_base;
    ScriptedDialogs m_dialogs{ScriptedDialogs::Loop::None};
    QStringList m_errors;

    TF_REstornoConsumoProprio* abrir()
    {
        const Backend b = testdb::currentBackend();
        if (!m_specs.count(b))
            m_specs[b] = testdb::freshDatabase(b, true, 4);
        m_base.reset();
        m_host = db::Connection::open(m_specs[b]);
        m_host->exec(b == Backend::Sqlite ? QStringLiteral("SELECT kavro_set_empresa(1)")
                                          : QStringLiteral("SELECT kavro.pkg_kavro_set_empresa(1)"));
        m_base = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_base->attachHandle(m_host.get());
        auto* w = new TF_REstornoConsumoProprio();
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the report window did not become active");
        return w;
    }

private slots:
    void initTestCase()
    {
        testdb::ensureRolePassword();
        ui::Dialogs::setCurrent(&m_dialogs);
        ui::ModuleApp::instance().setExceptionHandler([this](QObject*, const std::exception& e) { m_errors << e.what(); });
    }
    void init()
    {
        m_dialogs.messages.clear();
        m_dialogs.clear();
        m_errors.clear();
    }

    void defaultsAfterShow_data() { testdb::addBackendRows(); }
    void defaultsAfterShow()
    {
        std::unique_ptr<TF_REstornoConsumoProprio> w(abrir());
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(w->DBLookupComboBox1->keyValue().toInt(), 1);
        QVERIFY2(w->DBLookupComboBox1->displayText().startsWith(QStringLiteral(" 01 - ")),
                 qPrintable(w->DBLookupComboBox1->displayText()));
        QCOMPARE(w->SpnEdt_Ano_Calendario->value(), QDate::currentDate().year());
        QCOMPARE(w->DBLkpC_MEs->keyValue().toString(), QStringLiteral("00"));
        QCOMPARE(w->DBLkpC_MEs->displayText(), QStringLiteral("<Todos>"));
        QCOMPARE(w->DBLkpC_MEs->count(), 13);
        QCOMPARE(w->DBLkpC_MEs->itemText(3), QStringLiteral("MARÇO    "));
        QCOMPARE(w->RdG_Opcoes->itemIndex(), 1);
        QCOMPARE(w->RdG_Tipo->itemIndex(), 0);
        QVERIFY(w->B_Visualiza->isEnabled() && w->B_Imprime->isEnabled());

        // Enter moves through the fields in tab order and inserts nothing.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->SpnEdt_Ano_Calendario->setFocus();
        QTest::keyClick(w->SpnEdt_Ano_Calendario, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->DBLkpC_MEs));
    }

    // A run without the window (the command line, the PDF path, the benchmark) titles its report
    // with what the window's lists show for the same company, year and month.
    void titleFromTheDatabaseIsTheWindows_data() { testdb::addBackendRows(); }
    void titleFromTheDatabaseIsTheWindows()
    {
        std::unique_ptr<TF_REstornoConsumoProprio> w(abrir());
        QVERIFY(m_errors.isEmpty());
        for (int i = 0; i < w->DBLkpC_MEs->count(); ++i) {
            w->DBLkpC_MEs->setCurrentIndex(i);
            const QString mes = w->DBLkpC_MEs->keyValue().toString();
            const estorno::ParametrosRelatorio p{1, double(w->SpnEdt_Ano_Calendario->value()), mes};
            const TituloRelatorio daJanela = w->titulo();
            const TituloRelatorio doBanco = estorno::tituloDoBanco(p);
            QCOMPARE(doBanco.empresa, daJanela.empresa);
            QCOMPARE(doBanco.ano, daJanela.ano);
            QCOMPARE(doBanco.mes, daJanela.mes);
        }
        // A company the session may not see, or that does not exist, has no line.
        QCOMPARE(estorno::tituloDoBanco({987654, 2026, QStringLiteral("01")}).empresa, QString());
    }

    void opensOnTheCompanyAndTabSkipsTheToolbar_data() { testdb::addBackendRows(); }
    // The window opens with the focus on "Empresa"; Tab runs through the fields only: the toolbar
    // buttons take no keyboard focus (their letters and the shortcuts press them).
    void opensOnTheCompanyAndTabSkipsTheToolbar()
    {
        std::unique_ptr<TF_REstornoConsumoProprio> w(abrir());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->DBLookupComboBox1));
        QList<QWidget*> visited;
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        for (QWidget* v : std::as_const(visited)) {
            QVERIFY(v && w->isAncestorOf(v));
            QVERIFY2(!qobject_cast<QToolButton*>(v), qPrintable(v->objectName()));
        }
        QVERIFY(visited.contains(w->SpnEdt_Ano_Calendario));
        QVERIFY(visited.contains(w->DBLkpC_MEs));
        QVERIFY(visited.contains(w->DBLookupComboBox1)); // round again
        for (QToolButton* b : {w->B_Visualiza, w->B_Imprime, w->B_Sair})
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    }

    void escClosesTheOpenListFirst_data() { testdb::addBackendRows(); }
    // With the company list open, Esc closes the list and the window stays; the next Esc reaches
    // "Sair" and closes the window.
    void escClosesTheOpenListFirst()
    {
        std::unique_ptr<TF_REstornoConsumoProprio> w(abrir());
        LookupComboBox* empresa = w->DBLookupComboBox1;
        empresa->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(empresa->hasFocus());
        const QString shown = empresa->displayText();
        QTest::keyClick(empresa, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(empresa->view()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the open list has the focus
        QTRY_VERIFY(!empresa->view()->isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(empresa->displayText(), shown);
        QTRY_VERIFY(empresa->hasFocus());
        QTest::keyClick(empresa, Qt::Key_Escape);
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }

    void keysReachTheWindowAfterThePreview_data() { testdb::addBackendRows(); }
    // After the preview closes, the control that had the focus has it again and takes keys.
    void keysReachTheWindowAfterThePreview()
    {
        std::unique_ptr<TF_REstornoConsumoProprio> w(abrir());
        SpinEdit* ano = w->SpnEdt_Ano_Calendario;
        ano->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(ano->hasFocus());
        const int year = ano->value();
        bool focusLeft = false;
        m_dialogs.act = [&](QDialog* d) {
            focusLeft = !ano->hasFocus(); // the click guard took it away while the report ran
            QTest::keyClick(d, Qt::Key_Escape);
        };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier); // "&Visualiza"
        QTRY_COMPARE(m_dialogs.shown, QStringList{QStringLiteral("F_Preview")});
        QVERIFY(focusLeft);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('|')));
        QTRY_VERIFY(w->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ano));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(ano->value(), year + 1);
    }

    void commandsFollowTheRights_data() { testdb::addBackendRows(); }
    void commandsFollowTheRights()
    {
        const Backend b = testdb::currentBackend();
        std::unique_ptr<TF_REstornoConsumoProprio> w(abrir());
        QVERIFY(w->B_Visualiza->isEnabled() && w->B_Imprime->isEnabled());
        // A rule that denies printing for this user and window disables both commands at the next show.
        QSqlQuery q(m_host->qt());
        QVERIFY(
            q.exec(b == Backend::Sqlite ? QStringLiteral("SELECT kavro_user()") : QStringLiteral("SELECT upper(session_user)"))
            && q.next());
        const QString user = q.value(0).toString();
        QVERIFY(q.prepare(QStringLiteral(
            "INSERT INTO kavro.regra_comando (usuario, acao, janela, permitido) VALUES (?, 'print', 'F_REstornoConsumoProprio', 0)")));
        q.addBindValue(user);
        QVERIFY(q.exec());
        w->hide();
        w->show();
        QVERIFY(!w->B_Visualiza->isEnabled() && !w->B_Imprime->isEnabled());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM kavro.regra_comando")));
        w->hide();
        w->show();
        QVERIFY(w->B_Visualiza->isEnabled() && w->B_Imprime->isEnabled());
    }

    void previewAndPrint_data() { testdb::addBackendRows(); }
    void previewAndPrint()
    {
        std::unique_ptr<TF_REstornoConsumoProprio> w(abrir());
        // Preview of the synthetic statement: the preview window shows twelve months.
        int pages = 0;
        m_dialogs.act = [&](QDialog* d) {
            auto* preview = qobject_cast<TF_Preview*>(d);
            QVERIFY(preview);
            QTRY_VERIFY(preview->Executed);
            pages = w->RB_RelatorioSintetico->document()->pageCount();
        };
        QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('|'))));
        QCOMPARE(m_dialogs.shown, QStringList{QStringLiteral("F_Preview")});
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('|')));
        QCOMPARE(pages, 1);
        QVERIFY(!F_Preview); // released after the run
        QVERIFY(!w->BotaoClicado());

        // Print of the analytic credit listing, to a PDF file through the print dialog.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("listagem.pdf"));
        report::PrinterDevice::setDialogRunner([&](QPrinter& printer, int, bool allowToFile) {
            if (!allowToFile)
                return false;
            printer.setOutputFileName(file);
            return true;
        });
        w->RdG_Opcoes->setItemIndex(0);
        w->RdG_Tipo->setItemIndex(1);
        QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
        report::PrinterDevice::setDialogRunner(nullptr);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('|')));
        QVERIFY(QFileInfo(file).size() > 1000);
        QVERIFY(!w->Qr_RelatorioAnaliticoEstornoCredito->isOpen()); // the analytic pipeline closed its query
    }

    void cancelStopsThePrintRun_data() { testdb::addBackendRows(); }
    // A run that lasts shows its progress with a Cancel; Cancel stops it: no print dialog, no
    // file, no message, the listing's rows let go, and the window as it was.
    void cancelStopsThePrintRun()
    {
        std::unique_ptr<TF_REstornoConsumoProprio> w(abrir());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("listagem.pdf"));
        int dialogs = 0;
        report::PrinterDevice::setDialogRunner([&](QPrinter& printer, int, bool) {
            ++dialogs;
            printer.setOutputFileName(file);
            return true;
        });
        QString fase;
        bool cancelado = false;
        // Each step of the layout takes a moment here, as a long listing's would.
        w->RB_RelatorioAnaliticosEstornoCredito->setProgress([&](const report::RunProgress&) {
            QDialog* progresso = w->findChild<QDialog*>(QStringLiteral("F_Progresso"));
            if (!progresso || !progresso->isVisible()) {
                QThread::msleep(100);
                return;
            }
            if (!cancelado) {
                fase = progresso->findChild<QLabel*>(QStringLiteral("L_Fase"))->text();
                QTest::mouseClick(progresso->findChild<QPushButton*>(QStringLiteral("B_Cancelar")), Qt::LeftButton);
                cancelado = true;
            }
        });
        w->RdG_Opcoes->setItemIndex(0);
        w->RdG_Tipo->setItemIndex(1);
        QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
        report::PrinterDevice::setDialogRunner(nullptr);
        w->RB_RelatorioAnaliticosEstornoCredito->setProgress({});
        QVERIFY(cancelado);
        QCOMPARE(fase, QStringLiteral("Montando as páginas..."));
        QCOMPARE(dialogs, 0);
        QVERIFY(!QFile::exists(file));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('|')));
        QVERIFY(m_dialogs.messages.isEmpty());
        QVERIFY(!w->Qr_RelatorioAnaliticoEstornoCredito->isOpen());
        QVERIFY(!w->BotaoClicado());
        QVERIFY(!w->findChild<QDialog*>(QStringLiteral("F_Progresso")));
        QCOMPARE(w->RdG_Opcoes->itemIndex(), 0);
        QCOMPARE(w->RdG_Tipo->itemIndex(), 1);
    }

    void noDataAndGuard_data() { testdb::addBackendRows(); }
    void noDataAndGuard()
    {
        std::unique_ptr<TF_REstornoConsumoProprio> w(abrir());
        w->RdG_Opcoes->setItemIndex(0); // analytic: a year without documents has no rows
        w->SpnEdt_Ano_Calendario->setValue(1990);
        QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
        QCOMPARE(m_dialogs.messages, QStringList{QStringLiteral(
                                         "Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!.")});
        QVERIFY(m_errors.isEmpty()); // the silent abort showed nothing more
        QVERIFY(m_dialogs.shown.isEmpty());
        QVERIFY(!w->BotaoClicado());

        // A second click while a run is in progress does nothing.
        w->RdG_Opcoes->setItemIndex(1);
        w->SpnEdt_Ano_Calendario->setValue(QDate::currentDate().year());
        int nested = 0;
        m_dialogs.act = [&](QDialog*) {
            QVERIFY(w->BotaoClicado());
            QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
            ++nested;
        };
        QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
        QCOMPARE(nested, 1);
        QCOMPARE(m_dialogs.shown.size(), 1);
        QVERIFY(m_errors.isEmpty());
        QVERIFY(!w->BotaoClicado());
    }

    void efdRefusesAYearNotOfFourDigits_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("digitado");
        for (const char* ano : {"0", "26", "202"})
            rowsForEachBackendOf(ano);
    }
    // The "EFD" command takes the year as the command line does, four digits: a mistyped year is
    // refused with the reason, before anything is read or previewed.
    void efdRefusesAYearNotOfFourDigits()
    {
        QFETCH(QString, digitado);
        std::unique_ptr<TF_REstornoConsumoProprio> w(abrir());
        w->DBLkpC_MEs->setKeyValue(QStringLiteral("11"));
        w->SpnEdt_Ano_Calendario->setFocus();
        QTest::keyClick(w->SpnEdt_Ano_Calendario, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->SpnEdt_Ano_Calendario, Qt::Key_Backspace);
        QTest::keyClicks(w->SpnEdt_Ano_Calendario, digitado);
        QCOMPARE(w->SpnEdt_Ano_Calendario->displayedText(), digitado);
        QTest::mouseClick(w->B_Efd, Qt::LeftButton);
        QCOMPARE(m_dialogs.messages,
                 QStringList{QStringLiteral("Informe o ano calendário com quatro algarismos, não \"%1\": as linhas da EFD são "
                                            "de um mês de um ano.")
                                 .arg(digitado)});
        QVERIFY(m_dialogs.shown.isEmpty()); // no calculation record previewed
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('|')));
    }

    void saveAsFromThePreview_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QByteArray>("inicio");
        for (const Backend b : {Backend::Sqlite, Backend::Postgres})
            for (const auto& [arquivo, inicio] :
                 {std::pair{"listagem.pdf", QByteArray("%PDF-")}, std::pair{"listagem.xlsx", QByteArray("PK\x03\x04")},
                  std::pair{"listagem.csv", QByteArray("MES,MES_EXTENSO,TIPO,")}})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(testdb::backendName(b)), QLatin1String(arquivo))))
                    << int(b) << QString::fromLatin1(arquivo) << inicio;
    }
    // "Salvar como" in the preview writes the pages shown as PDF, or the listing's rows again as a
    // spreadsheet or as CSV, by the file's ending; the CSV has the statement's rows, one a line.
    void saveAsFromThePreview()
    {
        QFETCH(QString, arquivo);
        QFETCH(QByteArray, inicio);
        std::unique_ptr<TF_REstornoConsumoProprio> w(abrir());
        w->RdG_Opcoes->setItemIndex(0);
        w->RdG_Tipo->setItemIndex(0);
        w->DBLkpC_MEs->setKeyValue(QStringLiteral("06"));
        QTemporaryDir dir;
        const QString file = dir.filePath(arquivo);
        m_dialogs.act = [&](QDialog* d) {
            auto* preview = qobject_cast<TF_Preview*>(d);
            QVERIFY(preview);
            QTRY_VERIFY(preview->Executed && preview->B_Salva->isEnabled());
            m_dialogs.saveAs = file;
            QTest::mouseClick(preview->B_Salva, Qt::LeftButton);
        };
        QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('|')));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY2(bytes.startsWith(inicio), bytes.left(20).constData());
        QVERIFY(bytes.size() > 1000);
        if (arquivo.endsWith(QLatin1String(".csv"))) {
            // The rows read again are the window's month's: June's, every one.
            const QList<QByteArray> linhas = bytes.trimmed().split('\n');
            QVERIFY(linhas.size() > 2);
            for (const QByteArray& l : linhas.mid(1))
                QVERIFY2(l.startsWith("06,"), l.constData());
        }
    }

private:
    static void rowsForEachBackendOf(const char* ano)
    {
        for (const Backend b : {Backend::Sqlite, Backend::Postgres})
            QTest::newRow(
                qPrintable(QStringLiteral("%1 year '%2'").arg(QLatin1String(testdb::backendName(b)), QLatin1String(ano))))
                << int(b) << QString::fromLatin1(ano);
    }
};

QTEST_MAIN(TstEstornoWindow)
#include "tst_estorno_window.moc"
