// Reports off a streaming hot standby: the run's cluster is the primary, the pgstandby fixture's
// server its standby (pg_basebackup -R). The same outputs from both, the run's statements on the
// standby, the fall back to the primary and the notice of a lagging replay. The embedded engine
// has no standby: PostgreSQL only.
#include "ScriptedDialogs.h"
#include "TestDatabases.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RoleStep.h"
#include "estorno/ExecucaoRelatorio.h"
#include "estorno/FonteRelatorio.h"
#include "report/Document.h"
#include "report/Report.h"
#include "reportframe/TF_Preview.h"
#include "reportwindow/TF_REstornoConsumoProprio.h"
#include "ui/ModuleApp.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <memory>

namespace {

QString conninfoValue(const QString& conninfo, const QString& key)
{
    for (const QString& part : conninfo.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(key + QLatin1Char('=')))
            return part.mid(key.size() + 1);
    return {};
}

// A port nobody listens on: a standby that is down. 0 when no port could be had.
quint16 portaFechada()
{
    // Listening without a port number lets the system choose a free one. The port is read before
    // the local server is destroyed, which closes it again.
    QTcpServer livre;
    if (!livre.listen(QHostAddress::LocalHost))
        return 0;
    return livre.serverPort(); // closed as it goes
}

struct Saida {
    // Stays -1 when the run times out, cannot start or crashes, so a check against 0 fails in
    // those cases too.
    int codigo = -1;
    QByteArray arquivo; // the output file's bytes
    QString erros;      // standard error
};

} // namespace

// Reports run in two ways here: as a separate command line process through rodar, and inside this
// process, where a host connection is published as Data_Base. In both, the standby is chosen by an
// environment variable, never by an argument. Qt calls the test slots in the order declared, so
// atrasoAvisado, which changes rows on the primary, comes after the others.
class TestReplica : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mesmasSaidas_data();
    void mesmasSaidas();
    void execucaoNoServidorEmEspera_data();
    void execucaoNoServidorEmEspera();
    void voltaAoPrincipal_data();
    void voltaAoPrincipal();
    void janela_data();
    void janela();
    void atrasoAvisado();

private:
    // One value of a statement run as the cluster's superuser on the primary or the standby.
    QVariant valor(bool espera, const QString& sql);
    // Waits until the standby has received (and, with `aplicado`, replayed) the primary's WAL as
    // it stands now.
    void alcancar(bool aplicado);
    // The command line with `args` (the output file `--opcao FILE` named by `opcaoArquivo`), with
    // the standby setting `replica` when it is not empty and `extra` environment.
    Saida rodar(QStringList args, const QString& opcaoArquivo, const QString& replica,
                const QList<QPair<QString, QString>>& extra = {});
    QStringList relatorio(const QString& tipo, const QString& opcao) const;

    // A full conninfo with user and dbname; valor takes both from here for the standby too.
    QString m_principal; // the test database on the primary
    // Empty until initTestCase has read the state file, which is how cleanupTestCase knows whether
    // there is a standby to talk to.
    QString m_espera;    // the standby, as the setting names it (host and port only)
    QString m_ano;
    QTemporaryDir m_pasta;
    // Numbers the output files, so that a run that writes nothing cannot be credited with the file
    // of an earlier one.
    int m_arquivos = 0;
};

// Keeps one named connection per server in Qt's registry, opened at the first call and reused
// afterwards. A failed connection or statement ends the whole program through qFatal, so callers
// need not check for errors; an invalid QVariant means that the statement gave no row.
QVariant TestReplica::valor(bool espera, const QString& sql)
{
    const QString nome = espera ? QStringLiteral("admin-espera") : QStringLiteral("admin-principal");
    // The false argument keeps Qt from opening the connection here, so an invalid handle means
    // just that the name was not added yet.
    QSqlDatabase qdb = QSqlDatabase::database(nome, false);
    if (!qdb.isValid()) {
        qdb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        const QString origem = espera ? m_espera : m_principal;
        qdb.setHostName(conninfoValue(origem, QStringLiteral("host")));
        qdb.setPort(conninfoValue(origem, QStringLiteral("port")).toInt());
        // A streaming standby is a copy of the whole cluster, with the same roles and databases,
        // so the primary's user and database name serve for both servers.
        qdb.setUserName(conninfoValue(m_principal, QStringLiteral("user")));
        qdb.setDatabaseName(conninfoValue(m_principal, QStringLiteral("dbname")));
    }
    if (!qdb.isOpen() && !qdb.open())
        qFatal("%s", qPrintable(qdb.lastError().text()));
    QSqlQuery q(qdb);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.next() ? q.value(0) : QVariant();
}

void TestReplica::alcancar(bool aplicado)
{
    // The target is read once: what the primary writes after this point is not waited for.
    const QString lsn = valor(false, QStringLiteral("SELECT pg_current_wal_lsn()::text")).toString();
    // The positions are compared as pg_lsn values. While the standby has no position yet the
    // function gives null, the comparison is null as well, and toBool reads it as false, so the
    // loop keeps waiting.
    const QString sql = QStringLiteral("SELECT %1 >= '%2'::pg_lsn")
                            .arg(aplicado ? QStringLiteral("pg_last_wal_replay_lsn()")
                                          : QStringLiteral("pg_last_wal_receive_lsn()"),
                                 lsn);
    // A wait for the stream, not a measure: the standby takes what the primary has written.
    QElapsedTimer t;
    t.start();
    while (!valor(true, sql).toBool()) {
        if (t.elapsed() > 120000)
            qFatal("the standby did not reach %s", qPrintable(lsn));
        QThread::msleep(50);
    }
}

void TestReplica::initTestCase()
{
    QVERIFY(m_pasta.isValid());
    m_ano = QString::number(QDate::currentDate().year());
    m_principal = testdb::freshDatabase(db::Backend::Postgres, true, 2).pgConninfo;
    QFile estado(qEnvironmentVariable("ESTORNOS_PG_STANDBY_STATE"));
    QVERIFY2(estado.open(QIODevice::ReadOnly), "the standby of this run (ESTORNOS_PG_STANDBY_STATE)");
    for (const QByteArray& linha : estado.readAll().split('\n'))
        if (linha.startsWith("PORT="))
            m_espera = QStringLiteral("host=127.0.0.1 port=") + QString::fromUtf8(linha.mid(5));
    QVERIFY(!m_espera.isEmpty());
    // Both servers are asked, so that a primary given as standby, or the reverse, stops the run
    // here instead of letting every comparison pass against one server.
    QVERIFY(valor(true, QStringLiteral("SELECT pg_is_in_recovery()")).toBool());
    QVERIFY(!valor(false, QStringLiteral("SELECT pg_is_in_recovery()")).toBool());
    // The new database's contents must be replayed before the first test reads them on the
    // standby.
    alcancar(true);
    // Nothing of the user's own configuration reaches the runs.
    qputenv("ESTORNOS_CONFIG", QDir(m_pasta.path()).filePath(QStringLiteral("nenhum.conf")).toLocal8Bit());
}

// Qt calls this even when initTestCase failed, hence the check for a standby. Resuming a replay
// that is not paused does nothing, so the call can be made whatever the tests left behind.
void TestReplica::cleanupTestCase()
{
    if (!m_espera.isEmpty())
        valor(true, QStringLiteral("SELECT pg_wal_replay_resume()"));
}

// Gives the arguments without an output file, which rodar appends. The --pg value is the primary
// in every run, including those meant to read from the standby.
QStringList TestReplica::relatorio(const QString& tipo, const QString& opcao) const
{
    return {QStringLiteral("relatorio"),
            QStringLiteral("--pg"),
            m_principal,
            QStringLiteral("--empresa"),
            QStringLiteral("1"),
            QStringLiteral("--ano"),
            m_ano,
            QStringLiteral("--mes"),
            QStringLiteral("00"),
            QStringLiteral("--tipo"),
            tipo,
            QStringLiteral("--opcao"),
            opcao};
}

// Takes the arguments by value, so one list can serve several runs. If this is the third run and
// opcaoArquivo is "csv", it adds "--csv" and the path of "saida-3" in the temporary folder.
Saida TestReplica::rodar(QStringList args, const QString& opcaoArquivo, const QString& replica,
                         const QList<QPair<QString, QString>>& extra)
{
    const QString arquivo = QDir(m_pasta.path()).filePath(QStringLiteral("saida-%1").arg(++m_arquivos));
    args << QStringLiteral("--") + opcaoArquivo << arquivo;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this variable Qt may print a warning to standard error, the stream the tests search
    // for notices.
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
    // A setting inherited from the caller's environment is dropped first, so an empty `replica`
    // really means a run on the primary alone.
    env.remove(QStringLiteral("ESTORNOS_SERVER_REPORT_REPLICA"));
    if (!replica.isEmpty())
        env.insert(QStringLiteral("ESTORNOS_SERVER_REPORT_REPLICA"), replica);
    // Applied last, so an entry here wins over the inherited value of the same name.
    for (const auto& [nome, v] : extra)
        env.insert(nome, v);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ESTORNOS_CLI), args);
    Saida s;
    // After five minutes, or when the program cannot start, the result keeps its code of -1 and
    // empty contents. The QProcess destructor kills a process that is still running.
    if (!p.waitForFinished(300000))
        return s;
    // The exit code has a meaning only after a normal exit; a crash is reported as -1.
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.erros = QString::fromUtf8(p.readAllStandardError());
    QFile f(arquivo);
    if (f.open(QIODevice::ReadOnly))
        s.arquivo = f.readAll();
    return s;
}

void TestReplica::mesmasSaidas_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("opcaoArquivo");
    QTest::addColumn<bool>("temLinhas");
    // Qt calls data functions after initTestCase, so the database and the year are already known
    // when the arguments are built.
    QTest::newRow("consumo sintético") << relatorio(QStringLiteral("consumo"), QStringLiteral("sintetico"))
                                       << QStringLiteral("csv") << true;
    QTest::newRow("consumo analítico") << relatorio(QStringLiteral("consumo"), QStringLiteral("analitico"))
                                       << QStringLiteral("csv") << true;
    QTest::newRow("crédito sintético") << relatorio(QStringLiteral("credito"), QStringLiteral("sintetico"))
                                       << QStringLiteral("csv") << true;
    QTest::newRow("crédito analítico") << relatorio(QStringLiteral("credito"), QStringLiteral("analitico"))
                                       << QStringLiteral("csv") << true;
    // Adds one row for each type. Only the consumo export has to contain lines; for credito the
    // two outputs just have to be equal.
    for (const QString& tipo : {QStringLiteral("consumo"), QStringLiteral("credito")})
        QTest::newRow(qPrintable(QStringLiteral("efd exporta %1").arg(tipo)))
            << QStringList{QStringLiteral("efd"),       QStringLiteral("exporta"), QStringLiteral("--pg"),   m_principal,
                           QStringLiteral("--empresa"), QStringLiteral("1"),       QStringLiteral("--ano"),  m_ano,
                           QStringLiteral("--mes"),     QStringLiteral("11"),      QStringLiteral("--tipo"), tipo}
            << QStringLiteral("out") << (tipo == QLatin1String("consumo"));
}

void TestReplica::mesmasSaidas()
{
    QFETCH(QStringList, args);
    QFETCH(QString, opcaoArquivo);
    QFETCH(bool, temLinhas);
    const Saida principal = rodar(args, opcaoArquivo, QString());
    const Saida replica = rodar(args, opcaoArquivo, m_espera);
    QCOMPARE(principal.codigo, 0);
    QCOMPARE(replica.codigo, 0);
    // Two empty files would also be equal. At least two line ends are required where rows are
    // expected, so that the comparison below proves something.
    if (temLinhas)
        QVERIFY2(principal.arquivo.count('\n') > 1, principal.arquivo.constData());
    QCOMPARE(replica.arquivo, principal.arquivo);
    // Read there, in time: nothing to say.
    QVERIFY2(!replica.erros.contains(QStringLiteral("Servidor em espera")), qPrintable(replica.erros));
    QVERIFY2(!replica.erros.contains(QStringLiteral("atraso de replicação")), qPrintable(replica.erros));
}

void TestReplica::execucaoNoServidorEmEspera_data()
{
    QTest::addColumn<bool>("passo");
    QTest::addColumn<QString>("papel");
    // The expected role is kavro_user after the role step and otherwise the login itself, taken
    // from the primary's conninfo.
    QTest::newRow("com o passo do módulo") << true << QStringLiteral("kavro_user");
    QTest::newRow("sem passo") << false << conninfoValue(m_principal, QStringLiteral("user"));
}

void TestReplica::execucaoNoServidorEmEspera()
{
    QFETCH(bool, passo);
    QFETCH(QString, papel);
    // As the host: its own connection, with the role step or without, published as Data_Base.
    auto host = db::Connection::open(db::ConnectionSpec::postgres(m_principal));
    if (passo)
        db::serverRoleStep(*host);
    db::Database base(QStringLiteral("Data_Base"));
    base.attachHandle(host.get());
    // Set in this process before the run is prepared. The guard removes it even when a failed
    // check returns early, so it cannot leak into later tests.
    qputenv("ESTORNOS_SERVER_REPORT_REPLICA", m_espera.toUtf8());
    const auto semReplica = qScopeGuard([] { qunsetenv("ESTORNOS_SERVER_REPORT_REPLICA"); });
    // Asks a named connection where it is and who it acts as, for instance {"true", "kavro_user"}
    // on the standby after the role step.
    auto emRecuperacao = [](const QString& nome) {
        db::Query q(nome);
        q.setSql(QStringLiteral("SELECT pg_is_in_recovery() AS R, current_user AS U"));
        q.open();
        return QStringList{q.field(0).asString(), q.field(1).asString()};
    };

    estorno::ExecucaoRelatorio execucao(estorno::Variante::SinteticoConsumo);
    estorno::ParametrosRelatorio p;
    p.codigoEmpresa = 1;
    p.ano = m_ano.toDouble();
    p.mes = QStringLiteral("00");
    execucao.preparar(p);
    // The source is a pointer, so it is tested for null before it is asked where it reads.
    QVERIFY(execucao.fonte() && execucao.fonte()->naReplica());
    QCOMPARE(execucao.fonte()->aviso(), QString());
    // The run's statement is on the standby, as the role the host's session acts as; the host's
    // own connection is the primary's.
    QCOMPARE(execucao.consulta().databaseName(), execucao.fonte()->base());
    QCOMPARE(emRecuperacao(execucao.fonte()->base()), (QStringList{QStringLiteral("true"), papel}));
    QCOMPARE(emRecuperacao(QStringLiteral("Data_Base")), (QStringList{QStringLiteral("false"), papel}));
    // The report's own statement has to open there too: a hot standby accepts only read-only
    // transactions.
    QVERIFY(execucao.abrir());

    // A closing's reads stay on the primary.
    const estorno::FonteRelatorio fechamento(QStringLiteral("Data_Base"), estorno::FonteRelatorio::Finalidade::Fechamento);
    QVERIFY(!fechamento.naReplica());
    QCOMPARE(fechamento.base(), QStringLiteral("Data_Base"));
}

void TestReplica::voltaAoPrincipal_data()
{
    QTest::addColumn<QString>("replica");
    QTest::addColumn<QString>("motivo");
    const quint16 fechada = portaFechada();
    QVERIFY(fechada != 0);
    // Its password is never shown.
    QTest::newRow("servidor parado") << QStringLiteral("host=127.0.0.1 port=%1 password=segredo-da-replica").arg(fechada)
                                     << QStringLiteral("Connection refused");
    // The empty conninfo is a marker: the silent server must be alive during the test, so
    // voltaAoPrincipal starts it and fills in the port.
    QTest::newRow("servidor mudo") << QString() << QStringLiteral("timeout");
    // The primary accepts the connection but is not in recovery, so it must be refused as a
    // standby.
    QTest::newRow("primário") << m_principal << QStringLiteral("não é um servidor em espera");
    QTest::newRow("outro usuário") << m_espera + QStringLiteral(" user=outro_login")
                                   << QStringLiteral("para o usuário \"outro_login\"");
}

void TestReplica::voltaAoPrincipal()
{
    QFETCH(QString, replica);
    QFETCH(QString, motivo);
    // A server that takes the connection and never answers: only the connect timeout ends the wait.
    QTcpServer mudo;
    if (replica.isEmpty()) {
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        replica = QStringLiteral("host=127.0.0.1 port=%1").arg(mudo.serverPort());
    }
    const QStringList args = relatorio(QStringLiteral("consumo"), QStringLiteral("analitico"));
    const Saida principal = rodar(args, QStringLiteral("csv"), QString());
    const Saida r = rodar(args, QStringLiteral("csv"), replica,
                          {{QStringLiteral("ESTORNOS_SERVER_REPORT_REPLICA_CONNECT_TIMEOUT"), QStringLiteral("2")}});
    QCOMPARE(r.codigo, 0);
    QVERIFY2(
        r.erros.contains(QStringLiteral("Servidor em espera dos relatórios indisponível; relatório lido do servidor principal.")),
        qPrintable(r.erros));
    // Only a part of the message is looked for, ignoring case, since each row fails for its own
    // reason.
    QVERIFY2(r.erros.contains(motivo, Qt::CaseInsensitive), qPrintable(r.erros));
    QVERIFY2(!r.erros.contains(QStringLiteral("segredo")), qPrintable(r.erros));
    // The command line must have given real rows, or the equality below would hold for two empty
    // files.
    QVERIFY(principal.arquivo.count('\n') > 1);
    QCOMPARE(r.arquivo, principal.arquivo);
}

void TestReplica::janela_data()
{
    // An empty `aviso` means that no box may appear; otherwise it is the beginning of the one box
    // expected.
    QTest::addColumn<QString>("replica");
    QTest::addColumn<bool>("naReplica");
    QTest::addColumn<QString>("aviso");
    const quint16 fechada = portaFechada();
    QVERIFY(fechada != 0);
    QTest::newRow("servidor em espera") << m_espera << true << QString();
    QTest::newRow("servidor parado")
        << QStringLiteral("host=127.0.0.1 port=%1").arg(fechada) << false
        << QStringLiteral("Servidor em espera dos relatórios indisponível; relatório lido do servidor principal.");
}

// The report window's preview reads where the command line does, and its notice is a box shown
// before the pages.
void TestReplica::janela()
{
    QFETCH(QString, replica);
    QFETCH(bool, naReplica);
    QFETCH(QString, aviso);
    ScriptedDialogs dialogos{ScriptedDialogs::Loop::None};
    QStringList erros;
    // Collects exceptions that reach the application's handler, to be checked after the click. The
    // lambda refers to the local list, so the guard, declared after the list, takes the handler
    // away before the list is destroyed.
    ui::ModuleApp::instance().setExceptionHandler([&](QObject*, const std::exception& e) { erros << e.what(); });
    const auto semTratador = qScopeGuard([] { ui::ModuleApp::instance().resetExceptionHandler(); });
    auto host = db::Connection::open(db::ConnectionSpec::postgres(m_principal));
    db::serverRoleStep(*host);
    // The window gets no --empresa argument as the command line does; company 1 is set through the
    // host's session before the window is created.
    host->exec(QStringLiteral("SELECT kavro.pkg_kavro_set_empresa(1)"));
    db::Database base(QStringLiteral("Data_Base"));
    base.attachHandle(host.get());
    qputenv("ESTORNOS_SERVER_REPORT_REPLICA", replica.toUtf8());
    const auto semReplica = qScopeGuard([] { qunsetenv("ESTORNOS_SERVER_REPORT_REPLICA"); });

    // Declared after the connection and the database, so the window is destroyed before what it
    // reads from.
    std::unique_ptr<TF_REstornoConsumoProprio> w(new TF_REstornoConsumoProprio());
    w->show();
    int paginas = 0;
    QStringList antesDasPaginas;
    // Runs while the preview is up and must be set before the click. A failed QVERIFY in here
    // leaves only the lambda, not the test; `paginas` would then stay 0 and the check for one page
    // would fail.
    dialogos.act = [&](QDialog* d) {
        auto* preview = qobject_cast<TF_Preview*>(d);
        QVERIFY(preview);
        // Copied before waiting for the pages, so it holds just the messages shown ahead of them.
        antesDasPaginas = dialogos.messages;
        QTRY_VERIFY(preview->Executed);
        paginas = w->RB_RelatorioSintetico->document()->pageCount();
    };
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('|'))));
    QCOMPARE(dialogos.shown, QStringList{QStringLiteral("F_Preview")});
    QCOMPARE(paginas, 1);
    if (aviso.isEmpty()) {
        QCOMPARE(antesDasPaginas, QStringList());
    } else {
        QCOMPARE(antesDasPaginas.size(), 1);
        // Only the beginning is compared, as the notice may go on with the reason.
        QVERIFY2(antesDasPaginas.first().startsWith(aviso), qPrintable(antesDasPaginas.first()));
    }
    // The run's query stays on the connection it read from until the next run.
    db::Query onde(w->Qr_RelatorioSintetico->databaseName());
    onde.setSql(QStringLiteral("SELECT pg_is_in_recovery() AS R"));
    onde.open();
    QCOMPARE(onde.field(0).asString(), naReplica ? QStringLiteral("true") : QStringLiteral("false"));
}

void TestReplica::atrasoAvisado()
{
    const QStringList args = relatorio(QStringLiteral("consumo"), QStringLiteral("analitico"));
    const Saida antes = rodar(args, QStringLiteral("csv"), QString());
    QCOMPARE(antes.codigo, 0);
    // The standby holds its replay while the primary changes every item's ICMS.
    valor(true, QStringLiteral("SELECT pg_wal_replay_pause()"));
    // Resumes the replay also when a check returns early. After a full run it is a second call,
    // which does no harm.
    const auto retomar = qScopeGuard([this] { valor(true, QStringLiteral("SELECT pg_wal_replay_resume()")); });
    valor(false, QStringLiteral("UPDATE kavro_fis.nota_fiscal_item SET valor_icms = valor_icms + 1"));
    // Waits for receipt only. With the replay paused, waiting for it to catch up would run into
    // the two minute limit and end the program.
    alcancar(false);

    const Saida agora = rodar(args, QStringLiteral("csv"), QString());
    QCOMPARE(agora.codigo, 0);
    // Shows that the update reaches the report; without this, finding the old rows on the standby
    // would prove nothing.
    QVERIFY(agora.arquivo != antes.arquivo);

    // With a limit of 0 seconds, the paused replay is enough to bring the notice.
    const Saida atrasada = rodar(args, QStringLiteral("csv"), m_espera,
                                 {{QStringLiteral("ESTORNOS_SERVER_REPORT_REPLICA_MAX_LAG"), QStringLiteral("0")}});
    QCOMPARE(atrasada.codigo, 0);
    QVERIFY2(atrasada.erros.contains(QStringLiteral("Atenção: relatório lido do servidor em espera 127.0.0.1:")),
             qPrintable(atrasada.erros));
    QVERIFY2(atrasada.erros.contains(QStringLiteral("com atraso de replicação de ")), qPrintable(atrasada.erros));
    QVERIFY2(atrasada.erros.contains(QStringLiteral("(limite 0 s)")), qPrintable(atrasada.erros));
    // The rows are the standby's: as they stood before the change.
    QCOMPARE(atrasada.arquivo, antes.arquivo);

    // Within a limit of an hour the same run says nothing.
    const Saida tolerada = rodar(args, QStringLiteral("csv"), m_espera,
                                 {{QStringLiteral("ESTORNOS_SERVER_REPORT_REPLICA_MAX_LAG"), QStringLiteral("3600")}});
    QCOMPARE(tolerada.codigo, 0);
    QVERIFY2(!tolerada.erros.contains(QStringLiteral("atraso")), qPrintable(tolerada.erros));
    QCOMPARE(tolerada.arquivo, antes.arquivo);

    // Replayed again, the standby gives the primary's rows.
    valor(true, QStringLiteral("SELECT pg_wal_replay_resume()"));
    // Waiting for the replay works only after the resume above.
    alcancar(true);
    const Saida depois = rodar(args, QStringLiteral("csv"), m_espera);
    QCOMPARE(depois.codigo, 0);
    // Compared with the primary's output after the update, not with the first one.
    QCOMPARE(depois.arquivo, agora.arquivo);
}

// QTEST_MAIN creates the application object that the window test needs for its widgets. The moc
// output is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestReplica)
#include "tst_replica.moc"
