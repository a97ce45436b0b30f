/*
 * Checks what the person sees when a handler of a module window fails. A ModuleWindow button
 * throws or runs a failing query, the guard hands the exception to F_Erro->Translate, and the
 * scripted driver records the windows and boxes that follow, running the act registered under a
 * window's object name. A test must therefore register its act before the click and can compare as
 * soon as the click returns. init and cleanup build and tear down the handler around every data
 * row, so no window or act passes from one row to the next.
 */
#include "HostFixture.h"
#include "ModuleSetup.h"
#include "ModuleWindow.h"
#include "ScriptedDialogs.h"
#include "ServerFaults.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Session.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

using db::Backend;

namespace {

// Expected on both backends, although the servers word a missing table differently.
const QString kNaoExiste = QStringLiteral(
    "O objeto kavro_fis.tabela_inexistente não existe no banco de dados ou o usuário não tem acesso a ele.");

// Builds the exact text expected from the copy command, every line ended by CR LF and an empty
// line between the sections. Shown {"A"} with technical "B" gives the first heading, A, an empty
// line, the second heading, B.
QString informacoesTecnicas(const QStringList& exibidas, const QString& tecnica)
{
    QString t = QStringLiteral("****** Mensagem Exibida ******\r\n");
    for (const QString& l : exibidas)
        t += l + QStringLiteral("\r\n");
    return t + QStringLiteral("\r\n****** Mensagem Técnica ******\r\n") + tecnica + QStringLiteral("\r\n");
}

// What the person sees in the error window and what the copy command gives, then how they close it.
struct ErroVisto {
    QString memo;
    QString clipboard;
    // Stays false, and the texts stay empty, when the act never runs, so a window that did not
    // appear cannot pass for one that was read.
    bool visible = false;
};

// The online accounting run from a module window's button, as the ERP's screens run it.
void contabilizaPelaJanela(Backend b)
{
    // The query's failure ends in the window's guard, so the click returns normally and callers
    // judge the outcome from the driver.
    ModuleWindow janela([b] {
        db::Query q(QStringLiteral("Data_Base"));
        q.setSql(HostFixture::contabilizaOnline(b));
        q.open();
    });
    janela.click();
}

// The act keeps a reference to visto, which must live until the click has returned; fechaPor is
// copied. Everything is read before the window is closed.
ScriptedDialogs::Act leErro(ErroVisto& visto, const QString& fechaPor = QStringLiteral("ok"))
{
    return [&visto, fechaPor](QDialog* d) {
        auto* erro = qobject_cast<TF_Erro*>(d);
        visto.visible = erro->isVisible();
        visto.memo = erro->Memo1->toPlainText();
        // Emptied first, so that text left by an earlier copy cannot satisfy the comparison.
        QGuiApplication::clipboard()->clear();
        erro->Copiarinformaestcnicas1->trigger();
        visto.clipboard = QGuiApplication::clipboard()->text();
        // A value other than these three closes nothing. Return is sent to the memo itself, to
        // check that the key closes the window even while the text has the focus.
        if (fechaPor == QLatin1String("ok"))
            QTest::mouseClick(erro->SpeedButton1, Qt::LeftButton);
        else if (fechaPor == QLatin1String("enter"))
            QTest::keyClick(erro->Memo1, Qt::Key_Return);
        else if (fechaPor == QLatin1String("menu"))
            erro->Fechar1->trigger();
    };
}

} // namespace

// The error window as the module's exception handler, on both backends.
class TstErrorWindow : public QObject {
    Q_OBJECT
    HostFixture m_fx;
    ScriptedDialogs m_driver;

private slots:
    void initTestCase() { ui::Dialogs::setCurrent(&m_driver); }
    // The dialogs hold a pointer to a member of this object, so it is withdrawn before the object
    // goes.
    void cleanupTestCase() { ui::Dialogs::setCurrent(nullptr); }
    void init()
    {
        // Also drops the previous row's acts, which refer to local variables of a test function
        // that has already returned.
        m_driver.clear();
        ModuleSetup::install();
    }
    void cleanup()
    {
        // Also delivers pending deferred deletions, so a list window released in one row is gone
        // before the next one checks F_ProcessarContabilizacaoInconsistencia.
        ModuleSetup::remove();
        m_fx.finish();
    }

    void serverWording_data() { testdb::addBackendRows(); }
    // A genuine server error, not a thrown text: the memo must carry the translated wording while
    // sMensagemTecnica keeps what the server said.
    void serverWording()
    {
        m_fx.adopt();
        ErroVisto visto;
        m_driver.acts[QStringLiteral("F_Erro")] = leErro(visto);
        ModuleWindow janela([] {
            db::Query q(QStringLiteral("Data_Base"));
            q.setSql(QStringLiteral("SELECT * FROM kavro_fis.tabela_inexistente"));
            q.open();
        });
        janela.click();

        QCOMPARE(m_driver.shown, QStringList{QStringLiteral("F_Erro")});
        QVERIFY(visto.visible);
        QCOMPARE(visto.memo, kNaoExiste);
        // The raw text is the server's own, kept for the copy command.
        const QString tecnica = F_Erro->sMensagemTecnica;
        // The server's exact text depends on the backend, so it is only required to name the table
        // and to differ from the translation.
        QVERIFY2(tecnica.contains(QStringLiteral("tabela_inexistente")) && tecnica != kNaoExiste, qPrintable(tecnica));
        QCOMPARE(visto.clipboard, informacoesTecnicas({kNaoExiste}, tecnica));
        QCOMPARE(m_driver.results, QList<int>{QDialog::Accepted});
        QVERIFY(!F_Erro->isVisible());
        QVERIFY(m_driver.messages.isEmpty());
    }

    // Each row gives the raw error, the lines expected in the memo and the way the window is
    // closed. The three ways are spread over the four rows, so both backends go through all of
    // them.
    void ordinaryPath_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("bruta");
        QTest::addColumn<QStringList>("exibidas");
        QTest::addColumn<QString>("fechaPor");
        for (Backend b : {Backend::Sqlite, Backend::Postgres}) {
            const QString n = QLatin1String(testdb::backendName(b));
            // The constraint name is taken out of the English text and put into the Portuguese
            // sentence.
            QTest::newRow(qPrintable(n + "-regra"))
                << int(b) << QStringLiteral("duplicate key value violates unique constraint \"pk_nota\"")
                << QStringList{QStringLiteral("Registro duplicado: já existe um registro com a mesma chave (pk_nota).")}
                << QStringLiteral("ok");
            QTest::newRow(qPrintable(n + "-varias-linhas"))
                << int(b) << QStringLiteral("Primeira linha da falha\nSegunda linha da falha")
                << QStringList{QStringLiteral("Primeira linha da falha"), QStringLiteral("Segunda linha da falha")}
                << QStringLiteral("enter");
            // The server's wording is NULL: an empty window is still shown.
            QTest::newRow(qPrintable(n + "-sem-texto"))
                << int(b) << QStringLiteral("   ") << QStringList{QString()} << QStringLiteral("menu");
            // The tag is recognised in capitals only: in lower case the same word is an ordinary
            // error and is shown as it stands.
            QTest::newRow(qPrintable(n + "-etiqueta-minuscula"))
                << int(b) << QStringLiteral("ctb_online: contabilização recusada")
                << QStringList{QStringLiteral("ctb_online: contabilização recusada")} << QStringLiteral("ok");
        }
    }
    void ordinaryPath()
    {
        QFETCH(QString, bruta);
        QFETCH(QStringList, exibidas);
        QFETCH(QString, fechaPor);
        const Backend b = m_fx.adopt();
        // Something pending: the ordinary path must not write it into the list.
        QVERIFY(m_fx.registra(b, 1, QStringLiteral("2024-03-05"), 7, QStringLiteral("NFE"), QStringLiteral("1"),
                              QStringLiteral("pendente")));
        ErroVisto visto;
        m_driver.acts[QStringLiteral("F_Erro")] = leErro(visto, fechaPor);
        ModuleWindow janela([bruta] { throw db::DbError(bruta); });
        janela.click();

        QCOMPARE(m_driver.shown, QStringList{QStringLiteral("F_Erro")});
        QCOMPARE(m_driver.results, QList<int>{QDialog::Accepted}); // closed by the chosen way
        // For the row without text, exibidas holds one empty string: the memo must be empty, while
        // the copied text has two empty lines between its headings.
        QCOMPARE(visto.memo, exibidas.join(QLatin1Char('\n')));
        // Kept untouched, line breaks and blanks included: the row without text expects its three
        // blanks here.
        QCOMPARE(F_Erro->sMensagemTecnica, bruta);
        QCOMPARE(visto.clipboard, informacoesTecnicas(exibidas, bruta));
        QVERIFY(F_ProcessarContabilizacaoInconsistencia.isNull());
        // The pending inconsistency registered above would appear here if the online path had been
        // taken.
        QCOMPARE(m_fx.linhasDaLista(b), 0);
        QVERIFY(m_driver.messages.isEmpty());
    }

    // What the module words for the user shows in Portuguese; the engine's or the data layer's
    // original text stays in the technical details.
    void portugueseWithTheOriginalBehind_data()
    {
        // falha picks which failure the button raises. The texts are plain literals, which Qt Test
        // converts to QString for these columns.
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("falha");
        QTest::addColumn<QString>("exibida");
        QTest::addColumn<QString>("tecnica");
        for (Backend b : {Backend::Sqlite, Backend::Postgres}) {
            const QString n = QLatin1String(testdb::backendName(b));
            QTest::newRow(qPrintable(n + "-banco-ocupado"))
                << int(b) << 0 << "O banco de dados está ocupado por outra operação. Tente novamente em instantes."
                << "database is locked";
            QTest::newRow(qPrintable(n + "-conexao-de-outra-sessao"))
                << int(b) << 1
                << "A conexão recebida do programa anfitrião não é uma conexão aberta desta sessão de banco de dados."
                << "Database handle owned by a different session";
            QTest::newRow(qPrintable(n + "-banco-desconhecido"))
                << int(b) << 2 << "O banco de dados 'Data_Base2' não foi encontrado na sessão Default."
                << "Database 'Data_Base2' not found in session Default";
        }
    }
    void portugueseWithTheOriginalBehind()
    {
        QFETCH(int, falha);
        QFETCH(QString, exibida);
        QFETCH(QString, tecnica);
        m_fx.adopt();
        ErroVisto visto;
        m_driver.acts[QStringLiteral("F_Erro")] = leErro(visto);
        ModuleWindow janela([falha] {
            // Raised by hand, so the busy case needs no real lock and runs the same on either
            // backend.
            if (falha == 0)
                throw db::DbError::fromServer(QStringLiteral("database is locked"), 5);
            // The address of a local int stands for a handle no session owns. attachHandle has to
            // throw: otherwise control would reach the lookup below, whose message differs, and
            // the comparison would fail.
            if (falha == 1) {
                db::Database outro(QStringLiteral("Data_Base2"));
                int semConexao = 0;
                outro.attachHandle(&semConexao);
            }
            db::Session::defaultSession().database(QStringLiteral("Data_Base2"));
        });
        janela.click();

        QCOMPARE(m_driver.shown, QStringList{QStringLiteral("F_Erro")});
        QCOMPARE(visto.memo, exibida);
        QCOMPARE(F_Erro->sMensagemTecnica, tecnica);
        QCOMPARE(visto.clipboard, informacoesTecnicas({exibida}, tecnica));
    }

    void failingTranslation_data() { testdb::addBackendRows(); }
    // Two failures in a row. The first is translated normally and leaves a known text in the memo,
    // against which the second can be seen to have changed nothing.
    void failingTranslation()
    {
        const Backend b = m_fx.adopt();
        ErroVisto visto;
        m_driver.acts[QStringLiteral("F_Erro")] = leErro(visto);
        ModuleWindow primeira([] { throw db::DbError(QStringLiteral("Primeira falha")); });
        primeira.click();
        QCOMPARE(visto.memo, QStringLiteral("Primeira falha"));

        // A rule the server cannot read makes the translation itself fail.
        QVERIFY(
            m_fx.exec(b, QStringLiteral("INSERT INTO kavro.mensagem_erro_regra (ordem, padrao, mensagem) VALUES (1, '(', 'x')")));
        // The lone "(" stored as a pattern is an unclosed group, so the second failure reaches a
        // translation query that itself fails.
        ModuleWindow segunda([] { throw db::DbError(QStringLiteral("Segunda falha")); });
        segunda.click();
        // Removed before the comparisons, because a failed one leaves the function at once and the
        // rule would stay in the table.
        QVERIFY(m_fx.exec(b, QStringLiteral("DELETE FROM kavro.mensagem_erro_regra WHERE ordem = 1")));

        QCOMPARE(m_driver.shown.size(), 1); // not shown for the second failure
        // The memo still has the first text but the technical text is already the second:
        // Translate stores the raw message before it asks for the translation, and fills the memo
        // after it.
        QCOMPARE(F_Erro->Memo1->toPlainText(), QStringLiteral("Primeira falha"));
        QCOMPARE(F_Erro->sMensagemTecnica, QStringLiteral("Segunda falha"));
        // The query's failure took the place of the one being handled.
        QCOMPARE(m_driver.messages.size(), 1);
        QVERIFY2(!m_driver.messages.first().contains(QStringLiteral("Segunda falha")), qPrintable(m_driver.messages.first()));
    }

    // The tag counts wherever it stands in the message, at the start or in the middle.
    void onlineEmptyList_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("mensagem");
        for (Backend b : {Backend::Sqlite, Backend::Postgres}) {
            const QString n = QLatin1String(testdb::backendName(b));
            QTest::newRow(qPrintable(n + "-inicio")) << int(b) << QStringLiteral("CTB_ONLINE: contabilização on-line recusada");
            QTest::newRow(qPrintable(n + "-meio")) << int(b) << QStringLiteral("Falha na integração (CTB_ONLINE) do lote 7");
        }
    }
    // The error is thrown by hand with nothing registered as pending, so the online path runs on
    // an empty list.
    void onlineEmptyList()
    {
        QFETCH(QString, mensagem);
        const Backend b = m_fx.adopt();
        ServerFaults faults(m_fx);
        // Must come before the click, since only deletions made from here on are counted.
        QVERIFY(faults.observaExclusoes(b));
        ModuleWindow janela([mensagem] { throw db::DbError(mensagem); });
        janela.click();

        // Nothing at all is shown; the list window was made and released, and the reset ran.
        QVERIFY(m_driver.shown.isEmpty());
        QVERIFY(m_driver.messages.isEmpty());
        QVERIFY(!F_Erro->isVisible());
        // init created this F_Erro anew, so an empty text means the online path left without
        // storing the message.
        QCOMPARE(F_Erro->sMensagemTecnica, QString());
        QCOMPARE(faults.exclusoes(b), 1);
        QVERIFY(!F_ProcessarContabilizacaoInconsistencia.isNull()); // released, not yet destroyed
        // A null receiver delivers the deferred deletions of all objects, which the click alone
        // did not do.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(F_ProcessarContabilizacaoInconsistencia.isNull());
    }

    void onlineWithRows_data() { testdb::addBackendRows(); }
    // The whole online path: the accounting is refused, the pending rows are written to the list,
    // shown, and cleared once the window closes.
    void onlineWithRows()
    {
        const Backend b = m_fx.adopt();
        // The phrase has 16 characters with its final blank: 20 times 16 is 320, less the blank
        // trimmed at the end. It is longer than the 250 characters expected in the list.
        const QString longa = QStringLiteral("Descrição longa ").repeated(20).trimmed(); // 319 characters
        QVERIFY(m_fx.registra(b, 1, QStringLiteral("2024-03-05"), 1001, QStringLiteral("NFS"), QStringLiteral("000777"),
                              QStringLiteral("Centro de custo ausente")));
        QVERIFY(m_fx.registra(b, 1, QStringLiteral("2024-03-04"), 1002, QStringLiteral("CTE"), QStringLiteral("000045"), longa));
        QVERIFY(m_fx.registra(b, 2, QStringLiteral("2024-03-05"), 1003, QStringLiteral("NFE"), QStringLiteral("000123"),
                              QStringLiteral("Conta contábil não encontrada")));

        QStringList linhas;
        QString rodape;
        QString titulo;
        // Captures the local variables by reference, which holds because the act runs inside
        // contabilizaPelaJanela, before they go out of scope.
        m_driver.acts[QStringLiteral("F_ProcessarContabilizacaoInconsistencia")] = [&](QDialog* d) {
            auto* lista = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(d);
            titulo = lista->windowTitle();
            // Reads the cells from the grid's model, so rows scrolled out of view are compared
            // too.
            const QAbstractItemModel* m = lista->findChild<QAbstractItemView*>(QStringLiteral("cxGrid1DBTableView1"))->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList celulas;
                for (int c = 0; c < m->columnCount(); ++c)
                    celulas << m->index(r, c).data().toString();
                linhas << celulas.join(QLatin1Char('|'));
            }
            rodape = lista->findChild<QLabel*>(QStringLiteral("cxGrid1DBTableView1CODIGO_EMPRESAFooter"))->text();
            QTest::keyClick(lista, Qt::Key_Escape);
        };
        contabilizaPelaJanela(b);

        QCOMPARE(m_driver.shown, QStringList{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});
        QCOMPARE(m_driver.results, QList<int>{QDialog::Rejected}); // Esc
        QCOMPARE(titulo, QStringLiteral("Inconsistências Contábeis"));
        // Rows come by date first: 04/03 leads although it was registered second. Within 05/03,
        // company 2 stands before company 1, so neither company nor order of registration decides.
        // The long description is cut to 250 characters, 15 whole phrases and "Descrição " with
        // its blank.
        QCOMPARE(linhas, (QStringList{QStringLiteral("1|04/03/2024|1002|CTE|000045|") + longa.left(250),
                                      QStringLiteral("2|05/03/2024|1003|NFE|000123|Conta contábil não encontrada"),
                                      QStringLiteral("1|05/03/2024|1001|NFS|000777|Centro de custo ausente")}));
        QCOMPARE(rodape, QStringLiteral("Total:3"));
        QVERIFY(m_driver.messages.isEmpty());
        QVERIFY(!F_Erro->isVisible());
        // The table is empty and nothing is pending any more: the accounting now goes through.
        QCOMPARE(m_fx.linhasDaLista(b), 0);
        // Succeeds only because nothing is pending; the same statement was refused when the button
        // ran it.
        QVERIFY(m_fx.exec(b, HostFixture::contabilizaOnline(b)));
    }

    void failureOfFirstStep_data() { testdb::addBackendRows(); }
    // Only the right to insert into the list is withdrawn, so the online path breaks at its first
    // step, before any window is made.
    void failureOfFirstStep()
    {
        const Backend b = m_fx.adopt();
        ServerFaults faults(m_fx);
        // Set up before nega, which on PostgreSQL switches the session to the restricted role.
        QVERIFY(faults.observaExclusoes(b));
        QVERIFY(faults.nega(b, QStringLiteral("kavro_fis.inconsistencia_contabilizacao"), ServerFaults::Direito::Inclusao));
        QVERIFY(m_fx.registra(b, 1, QStringLiteral("2024-03-05"), 1001, QStringLiteral("NFE"), QStringLiteral("1"),
                              QStringLiteral("Conta ausente")));
        contabilizaPelaJanela(b);
        QVERIFY(faults.restaura(b));

        // The inconsistencies could not be written: the handler left at once, with no window
        // and no reset; what is pending stays pending.
        QVERIFY(m_driver.shown.isEmpty());
        QCOMPARE(m_driver.messages.size(), 1);
        // The writing's own failure, in place of the accounting's.
        QVERIFY2(!m_driver.messages.first().isEmpty() && !m_driver.messages.first().contains(QStringLiteral("CTB_ONLINE")),
                 qPrintable(m_driver.messages.first()));
        QVERIFY(F_ProcessarContabilizacaoInconsistencia.isNull());
        QCOMPARE(faults.exclusoes(b), 0);
        QCOMPARE(m_fx.linhasDaLista(b), 0);
        // Runs the accounting straight on the host's connection, outside the module's handler, so
        // that its refusal can be examined here. A second CTB_ONLINE refusal proves that the
        // inconsistency is still pending.
        QSqlQuery contabiliza(m_fx.host(b).qt());
        QVERIFY(!contabiliza.exec(HostFixture::contabilizaOnline(b)));
        QVERIFY2(contabiliza.lastError().text().contains(QStringLiteral("CTB_ONLINE")),
                 qPrintable(contabiliza.lastError().text()));
    }

    void failureInCreation_data() { testdb::addBackendRows(); }
    // Here the list can be written but not read, so the first step succeeds and the failure comes
    // while the list window is being created.
    void failureInCreation()
    {
        const Backend b = m_fx.adopt();
        ServerFaults faults(m_fx);
        // Deleting the whole table has no condition to evaluate and needs no reading right, so the
        // reset can still run.
        QVERIFY(faults.nega(b, QStringLiteral("kavro_fis.inconsistencia_contabilizacao"), ServerFaults::Direito::Leitura));
        QVERIFY(m_fx.registra(b, 1, QStringLiteral("2024-03-05"), 1001, QStringLiteral("NFE"), QStringLiteral("1"),
                              QStringLiteral("Conta ausente")));
        contabilizaPelaJanela(b);
        // Has to come before the checks below, since linhasDaLista reads the very table whose
        // reading was denied.
        QVERIFY(faults.restaura(b));

        // The list could not be read: nothing was shown, the reset ran, then the failure left
        // the handler and was reported in its place.
        QVERIFY(m_driver.shown.isEmpty());
        QCOMPARE(m_driver.messages.size(), 1);
        QVERIFY2(m_driver.messages.first().contains(QStringLiteral("inconsistencia_contabilizacao")),
                 qPrintable(m_driver.messages.first()));
        // Already null without delivering deferred deletions, unlike the window released in
        // onlineEmptyList.
        QVERIFY(F_ProcessarContabilizacaoInconsistencia.isNull());
        QCOMPARE(m_fx.linhasDaLista(b), 0);
        // The failure was reported, yet nothing is left pending: the first step and the reset had
        // both taken effect, so the accounting goes through, the opposite of failureOfFirstStep.
        QVERIFY(m_fx.exec(b, HostFixture::contabilizaOnline(b)));
    }
};

// The class with Q_OBJECT is declared in a source file, not a header, so its moc code has to be
// included after it.
QTEST_MAIN(TstErrorWindow)
#include "tst_errorwindow.moc"
