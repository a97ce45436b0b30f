// The filing on both servers: the statements' rows of two companies of one CGC make one E111 per
// month, the documents' participant and key come from the views, a closing is stored and shows
// what moved since; the command line and the report window's "EFD" command on the same data.

#include "BackendRows.h"
#include "EfdCompleta.h"
#include "ReportFixture.h"
#include "TestDatabases.h"

#include "ScriptedDialogs.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "decimal/Decimal.h"
#include "filing/FonteApuracao.h"
#include "filing/MemoriaCalculo.h"
#include "filing/ResumoAno.h"
#include "report/Viewer.h"
#include "reportframe/TF_Preview.h"
#include "reportwindow/TF_REstornoConsumoProprio.h"
#include "ui/Dialogs.h"
#include "ui/LookupComboBox.h"
#include "ui/ModuleApp.h"
#include "ui/RadioGroup.h"
#include "ui/SpinEdit.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using db::Backend;

namespace {

// The issuers of the two input documents that mes() books, the first for company 1 and the second
// for company 2. nota() writes them as the document's participant and builds them into its access
// key, so the expected E113 lines start with these numbers unless the merged file maps them to its
// own codes.
const QString kCnpjA = QStringLiteral("29960102000130");
const QString kCnpjB = QStringLiteral("36429326000186");

// A valid NF-e key of `mes` (March unless told) of `ano` for the document, worked out here on its own.
QString chave(const QString& emitente, int ano, int serie, qint64 numero, int mes = 3)
{
    // The parts add up to 43 digits: state 2, year 2, month 2, issuer 14, model 2, series 3,
    // number 9 and a fixed tail of 9. Only the last two digits of the year fit, so a document of
    // March 2331 starts with 353103. An issuer of any other length, or a number above nine digits,
    // would shift the parts and break the 44 digits the cases count on.
    const QString k = QStringLiteral("35%1%2%3%4%5%6")
                          .arg(ano % 100, 2, 10, QLatin1Char('0'))
                          .arg(QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0')) + emitente)
                          .arg(QStringLiteral("55"))
                          .arg(serie, 3, 10, QLatin1Char('0'))
                          .arg(numero, 9, 10, QLatin1Char('0'))
                          .arg(QStringLiteral("112345678"));
    // Modulo 11 check digit, taken from the right: the last digit weighs 2, the one before it 3,
    // and so on up to 9, after which the weight starts again at 2.
    int soma = 0, peso = 2;
    for (qsizetype i = k.size() - 1; i >= 0; --i) {
        soma += k.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // A remainder of 4 gives the digit 7. Remainders 0 and 1 would give 11 and 10, which are not
    // single digits, so both become 0.
    return k + QString::number(soma % 11 < 2 ? 0 : 11 - soma % 11);
}

} // namespace

// Each case writes documents into a database that lives on between cases, runs the filing code or
// the program on them, and compares with amounts worked out by hand. Because rows accumulate, a
// case keeps to its own year, and what is built for several rows of test data is guarded by a
// static set keyed by backend. The expected figures nearly all derive from the one month that
// mes() books, so a change there moves the expectations of many cases.
class TstFilingDb : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Takes the place of the real dialogs. A case sets saveAs and act before clicking, then reads
    // messages and shown to see what the window did.
    ScriptedDialogs m_dialogs{ScriptedDialogs::Loop::None};
    // Texts of the exceptions that reach the application's handler, which initTestCase() installs.
    // The window cases check that it is empty, as an error raised inside a click does not come
    // back to the case by itself.
    QStringList m_errors;

    // The fixture of the backend that the current data row stands for. The cases with a column of
    // their own for the backend fetch it and call ReportFixture::of() directly.
    static ReportFixture& fixture() { return ReportFixture::of(testdb::currentBackend()); }

    // The fixture's companies 1 and 2 share a CGC: one establishment of São Paulo, with the
    // filing settings of both reversals.
    static void prepare(ReportFixture& f)
    {
        // Once per backend and not once per case: the settings below are inserted with fixed ids 1
        // and 2, so running this again would insert the same rows a second time.
        static QSet<int> prepared;
        if (prepared.contains(int(f.backend())))
            return;
        prepared << int(f.backend());
        // The state selects the settings inserted below, which are for SP. Both companies get the
        // same state and registration because they are filed as one establishment.
        f.exec(QStringLiteral(
            "UPDATE kavro_fis.empresa SET uf = 'SP', inscricao_estadual = '111222333444' WHERE codigo_empresa IN (1, 2)"));
        f.exec(QStringLiteral(
            "INSERT INTO kavro_fis.efd_ajuste_estorno (id_ajuste_estorno, uf, tipo_estorno, inicio_validade, "
            "fim_validade, modo, codigo_ajuste, descricao, base_legal, detalhe_e113, versao) VALUES "
            "(1, 'SP', 'C', '2009-01-01 00:00:00', NULL, 'E111', 'SP010309', 'Consumo {MES}/{ANO} fator {FATOR}', "
            "'RICMS/SP art. 67, V', 'D', 1), "
            "(2, 'SP', 'B', '2009-01-01 00:00:00', NULL, 'E111', 'SP010399', 'Benefício {MES}/{ANO} fator {FATOR}', "
            "'LC 87/96 art. 21', 'D', 1)"));
    }

    // Stores the document and, when a participant is given, sets its number and an access key that
    // agrees with it. The key takes year and month from the text of the issue date, positions 0 to
    // 3 and 5 to 6, so the date must be written yyyy-MM-dd. Its number is 1000 plus the row's id,
    // which makes keys differ between documents and is the number closingShowsWhatMoved() looks
    // for. The id is returned for that purpose.
    static qint64 nota(ReportFixture& f, Nota n, const QString& participante = QString())
    {
        const qint64 id = f.nota(n);
        if (!participante.isEmpty())
            f.exec(QStringLiteral(
                       "UPDATE kavro_fis.nota_fiscal SET cgc_participante = '%1', chave_acesso = '%2' WHERE id_nota_fiscal = %3")
                       .arg(participante, chave(participante, QStringView(n.emissao).left(4).toInt(), 1, 1000 + id,
                                                QStringView(n.emissao).mid(5, 2).toInt()))
                       .arg(id));
        return id;
    }
    // An output of one item. The cases use category 1 for a sale, 2 for own consumption and 3 for
    // a return. A presumed credit above zero makes the sale a benefited one.
    static Nota saida(int empresa, const QString& emissao, int categoria, double valor, double presumido = 0)
    {
        Nota n;
        n.empresa = empresa;
        n.emissao = emissao;
        n.categoria = categoria;
        n.itens[0].material = 100;
        n.itens[0].valorContabil = valor;
        // Zero leaves the item's own default in place instead of writing a value, so an ordinary
        // sale stays apart from a benefited one.
        if (presumido > 0)
            n.itens[0].presumido = presumido;
        return n;
    }
    // An input of one item whose ICMS is the credit that the factors are applied to. Its material
    // 500 is the one mergeWritesItems() expects to see as item 500.
    static Nota entrada(int empresa, const QString& emissao, double icms)
    {
        Nota n;
        n.empresa = empresa;
        n.tipo = 'E';
        n.emissao = emissao;
        n.itens[0].material = 500;
        n.itens[0].icms = icms;
        return n;
    }

    // A month of two companies: own consumption 100 in a turnover of 400 (factor 25 %, 75,28 to
    // reverse), the benefit's averages 100 over 200 for company 1 (50 %, 90,56) and 50 over 200 for
    // company 2 (25 %, 30,00), booked input ICMS of 181,11 (company 1) and 120,00 (company 2).
    static void mes(ReportFixture& f, int ano)
    {
        // Own consumption is not part of the turnover it is divided by: the sales are 100 + 100 +
        // 50 + 150 = 400, and 100 / 400 is 25 %. On inputs of 301,11 that makes 75,2775, rounded
        // to 75,28. The credit reversal works per company: 181,11 at 50 % is 90,555, rounded to
        // 90,56, and 120,00 at 25 % is 30,00. Calling this twice for one year doubles the inputs
        // and so the amounts.
        const QString dia = QStringLiteral("%1-03-10 10:00:00").arg(ano);
        nota(f, saida(1, dia, 2, 100));    // own consumption
        nota(f, saida(1, dia, 1, 100, 3)); // a benefited sale, also without return
        nota(f, saida(1, dia, 1, 100));    // a sale
        nota(f, saida(2, dia, 1, 50, 1.5));
        nota(f, saida(2, dia, 1, 150));
        nota(f, entrada(1, dia, 181.11), kCnpjA);
        nota(f, entrada(2, dia, 120.00), kCnpjB);
    }

    struct Cli {
        // Stays -1 when the program did not finish or crashed, which no case expects, so such a
        // run cannot be taken for a success (0), a refusal (1) or a usage error (2).
        int code = -1;
        QString out;
        QString err;
        QByteArray bytes; // standard output as it came
    };
    // Runs the program's "efd" command and waits for it. The subcommand, such as exporta or
    // mescla, must be the first of the arguments, since they are appended right after "efd".
    static Cli cli(const QStringList& args)
    {
        QProcess p;
        // Without XDG_RUNTIME_DIR a Qt program may print a warning of its own on standard error.
        // The cases read that text and show it on failure, so a folder is supplied when the
        // environment has none.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ESTORNOS_CLI), QStringList{QStringLiteral("efd")} + args);
        // False after two minutes and also when the program could not be started. The default Cli
        // is returned then, and the destructor of QProcess ends a program that is still running.
        if (!p.waitForFinished(120000))
            return {};
        const QByteArray out = p.readAllStandardOutput();
        // A crash has no meaningful exit code, so it is reported as -1. The output is given both
        // decoded and raw, because files sent to standard output are compared byte by byte.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(out),
                QString::fromUtf8(p.readAllStandardError()), out};
    }
    // Runs the command line and returns its peak resident memory in KiB (its exit code in
    // `codigo`): the high-water mark the kernel keeps for the program's own image (VmHWM), read
    // until it ends. The rusage of a child is no use here: it carries this process's size from
    // before the exec.
    static long pico(const QStringList& args, int& codigo)
    {
        QProcess p;
        // The report of the run is of no interest here, so it is discarded and not gathered in
        // this process.
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral(ESTORNOS_CLI), QStringList{QStringLiteral("efd")} + args);
        if (!p.waitForStarted())
            return -1;
        // The process id exists only once the program has started, which is why the path is built
        // after waitForStarted().
        const QString status = QStringLiteral("/proc/%1/status").arg(p.processId());
        long maior = 0;
        // Samples about every 20 ms until the program ends. The kernel's mark can only rise, so
        // the last sample before the end is the closest one, and a peak reached after it is not
        // seen. A run too short to be sampled gives 0, which the caller rejects along with -1.
        while (!p.waitForFinished(20)) {
            QFile f(status);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // The line reads like "VmHWM:   45678 kB": cutting the 6 characters of the label,
            // trimming and taking the first word leaves 45678. Once the process has ended the line
            // may be absent, and the largest value so far is kept.
            for (const QByteArray& l : f.readAll().split('\n'))
                if (l.startsWith("VmHWM:"))
                    maior = std::max(maior, l.mid(6).trimmed().split(' ').value(0).toLong());
        }
        codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return maior;
    }
    // The options that point the program at the database this fixture writes to, so that the
    // command line and the direct calls in a case see the same rows.
    static QStringList conexao(const ReportFixture& f)
    {
        return f.endpoint().backend == Backend::Sqlite ? QStringList{QStringLiteral("--db"), f.endpoint().sqliteFolder}
                                                       : QStringList{QStringLiteral("--pg"), f.endpoint().pgConninfo};
    }
    // Returns a marker for a file that cannot be opened, not an empty array. This lets
    // commandLine() tell an empty lines file, which is the right result for a month without
    // movement, from one that was not written.
    static QByteArray ler(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }

private slots:
    void initTestCase()
    {
        testdb::ensureRolePassword();
        QVERIFY(m_dir.isValid());
        // Must come before a window is opened, or its messages and its save dialog would not reach
        // the script. The pointer is to a member, so cleanupTestCase() takes it back before this
        // object goes away.
        ui::Dialogs::setCurrent(&m_dialogs);
        // The handler captures this object and stores just the text, which the window cases join
        // into their failure message.
        ui::ModuleApp::instance().setExceptionHandler([this](QObject*, const std::exception& e) { m_errors << e.what(); });
    }
    void cleanupTestCase()
    {
        ui::Dialogs::setCurrent(nullptr);
        ReportFixture::releaseAll();
    }
    // Qt Test calls this before each data row, so messages, scripted answers and errors of one
    // backend do not carry over to the next.
    void init()
    {
        m_dialogs.messages.clear();
        m_dialogs.clear();
        m_errors.clear();
    }

    // Qt Test runs these in the order of declaration, and some cases rely on it. windowCommand()
    // and mergeCommandLine() both book March 2331, and the window expects the amount of a single
    // month, so it stands first. yearSummary() expects March's credit reversal not yet checked,
    // and yearSummaryCommandLine() records that check, so it stands after. A new case needs a year
    // not used here.
    void twoCompaniesOneE111_data();
    void twoCompaniesOneE111();
    void closingShowsWhatMoved_data() { testdb::addBackendRows(); }
    void closingShowsWhatMoved();
    void commandLine_data() { testdb::addBackendRows(); }
    void commandLine();
    void windowCommand_data() { testdb::addBackendRows(); }
    void windowCommand();
    void undefinedFactorIsRefused_data() { testdb::addBackendRows(); }
    void undefinedFactorIsRefused();
    void bothBasesSideBySide_data() { testdb::addBackendRows(); }
    void bothBasesSideBySide();
    void largeAmountsAreFiled_data() { testdb::addBackendRows(); }
    void largeAmountsAreFiled();
    void exportAllOrNothing_data() { testdb::addBackendRows(); }
    void exportAllOrNothing();
    void exportToStandardOutput_data() { testdb::addBackendRows(); }
    void exportToStandardOutput();
    void yearSummary_data();
    void yearSummary();
    void yearSummaryCommandLine_data() { testdb::addBackendRows(); }
    void yearSummaryCommandLine();
    void yearSummaryWindow_data() { testdb::addBackendRows(); }
    void yearSummaryWindow();
    void mergeCommandLine_data() { testdb::addBackendRows(); }
    void mergeCommandLine();
    void mergeWritesItems_data() { testdb::addBackendRows(); }
    void mergeWritesItems();

private:
    static void anoDoResumo(ReportFixture& f);
};

// Company 2 sells with presumed credit but has no output without return: its factor is undefined
// and the month is refused, naming the company and why; nothing is filed for company 1 alone.
void TstFilingDb::undefinedFactorIsRefused()
{
    ReportFixture& f = fixture();
    prepare(f);
    const int ano = 2330;
    const QString dia = QStringLiteral("%1-03-10 10:00:00").arg(ano);
    // Company 1 on its own is in order: a benefited 100 over 200 without return is 50 %, which on
    // 181,11 would be 90,56. That makes the refusal below a matter of company 2 alone.
    nota(f, saida(1, dia, 1, 100, 3));
    nota(f, saida(1, dia, 1, 100));
    Nota beneficiada = saida(2, dia, 1, 10000000, 1);
    beneficiada.uf = QStringLiteral("PR"); // a group item of no output without return
    nota(f, beneficiada);
    nota(f, entrada(1, dia, 181.11), kCnpjA);
    nota(f, entrada(2, dia, 1000), kCnpjB);
    // Asked for company 1, refused because of company 2: the two are loaded together through their
    // common CGC, whichever of them is named.
    const filing::Exportacao e = filing::exportar(
        filing::carregarApuracao(1, ano, 3, filing::TipoEstorno::Credito, f.databaseName()));
    QCOMPARE(e.situacao, filing::Situacao::Recusada);
    QCOMPARE(e.motivo, QStringLiteral("O fator da empresa 2 em 03/%1 está indefinido: a média das saídas sem retorno é zero e a "
                                      "das saídas beneficiadas não é zero. Nenhum estorno foi calculado com ele; corrija as "
                                      "saídas sem retorno do mês ou as suas médias antes de lançar.")
                           .arg(ano));
    // Lines for company 1 alone would understate the month for the establishment, so a refusal
    // comes with no lines.
    QVERIFY(e.linhas.isEmpty());
}

// The same month on both bases of the factor: per company code 90,56 + 30,00; per establishment
// one factor of the averages added up (150 over 400) over the credit added up (301,11): 112,92.
// The state's setting chooses the one filed.
void TstFilingDb::bothBasesSideBySide()
{
    ReportFixture& f = fixture();
    prepare(f);
    const int ano = 2360;
    mes(f, ano);
    // Adds the reversals in cents from their texts. A text that is not an amount counts as
    // -9.999,99, which throws the total off and fails the comparison, where a zero could pass
    // unnoticed.
    auto soma = [](const QList<filing::LinhaCredito>& linhas) {
        decimal::Decimal c;
        for (const filing::LinhaCredito& l : linhas)
            c += filing::centavosDeTexto(l.estorno).value_or(decimal::Decimal::fromScaled(-999999, 2));
        return c;
    };
    // With no row in efd_base_fator the base is per company. Both bases are computed all the same:
    // 90,56 + 30,00 = 120,56, and 150 / 400 = 37,5 % of 301,11, which is 112,91625 and rounds to
    // 112,92.
    filing::ComparacaoBasesFator c = filing::compararBasesFator(2, ano, 3, f.databaseName());
    QCOMPARE(c.porEmpresa.size(), 2);
    QCOMPARE(soma(c.porEmpresa), decimal::Decimal::fromScaled(12056, 2));
    QCOMPARE(c.porEstabelecimento.size(), 1);
    QCOMPARE(c.porEstabelecimento.first().empresa, 2);
    QCOMPARE(c.porEstabelecimento.first().credito, QStringLiteral("301.11"));
    QCOMPARE(c.porEstabelecimento.first().estorno, QStringLiteral("112.92"));
    QVERIFY(!c.porEstabelecimentoConfigurado);
    QCOMPARE(filing::exportar(filing::carregarApuracao(2, ano, 3, filing::TipoEstorno::Credito, f.databaseName())).valor,
             decimal::Decimal::fromScaled(12056, 2));

    // The setting is for the whole state and would change the amounts of later cases. Everything
    // that depends on it is therefore read first, the row is deleted, and the checks come after,
    // since a failing QVERIFY or QCOMPARE leaves the function at once.
    f.exec(QStringLiteral("INSERT INTO kavro_fis.efd_base_fator (uf, base) VALUES ('SP', 'ESTABELECIMENTO')"));
    c = filing::compararBasesFator(2, ano, 3, f.databaseName());
    const filing::Exportacao e = filing::exportar(
        filing::carregarApuracao(2, ano, 3, filing::TipoEstorno::Credito, f.databaseName()));
    f.exec(QStringLiteral("DELETE FROM kavro_fis.efd_base_fator WHERE uf = 'SP'"));
    QVERIFY(c.porEstabelecimentoConfigurado);
    QCOMPARE(soma(c.porEmpresa), decimal::Decimal::fromScaled(12056, 2));
    QCOMPARE(e.motivo, QString());
    QCOMPARE(e.valor, decimal::Decimal::fromScaled(11292, 2));
    // One E111 and two E113: with a single factor the 112,92 is spread over the documents of both
    // companies together.
    QCOMPARE(e.linhas.size(), 3); // the establishment's amount over both companies' documents

    // The record prints both, side by side, after the month's figures, and why they differ.
    filing::DocumentoSecoes memoria = filing::memoriaDeCalculo(e, QStringLiteral("CONTADOR"),
                                                               QDateTime(QDate(ano, 4, 2), QTime(9, 0)));
    // Adds its sections to the record in place. The lambda below holds the record by reference and
    // searches it by title; a title that is not found gives an empty section, which fails the
    // comparisons that follow.
    filing::acrescentarBasesFator(memoria, c);
    const auto secao = [&](const QString& titulo) {
        for (const filing::SecaoRelatorio& x : memoria.secoes)
            if (x.titulo == titulo)
                return x;
        return filing::SecaoRelatorio{};
    };
    const filing::SecaoRelatorio bases = secao(QStringLiteral("O estorno nas duas bases do fator"));
    QStringList linhas;
    for (const QStringList& l : bases.linhas)
        linhas << l.join(QLatin1Char('|'));
    // Columns after the label: credit, average of the benefited outputs, average of the outputs
    // without return, factor and reversal. The sum of the companies has no averages and no factor,
    // since 50 % and 25 % cannot be stated as one, so those three cells are empty.
    QCOMPARE(linhas, (QStringList{"Por código de empresa: empresa 1|181,11|100,000|200,000|50,00%|90,56",
                                  "Por código de empresa: empresa 2|120,00|50,000|200,000|25,00%|30,00",
                                  "Por código de empresa (soma das empresas)|301,11||||120,56",
                                  "Por estabelecimento (médias e créditos somados)|301,11|150,000|400,000|37,50%|112,92"}));
    const filing::SecaoRelatorio porque = secao(QStringLiteral("Por que as duas bases diferem"));
    // value() gives an empty list when the row is not there, so an absent section shows up as a
    // failed comparison and not as a crash. The difference in the next row is 112,92 - 120,56 =
    // -7,64.
    QCOMPARE(porque.linhas.value(0), (QStringList{"Base lançada", "por estabelecimento (configuração da UF)"}));
    QCOMPARE(porque.linhas.value(1), (QStringList{"Diferença", "-7,64 (estabelecimento menos empresas)"}));
}

// Benefited outputs and outputs without return of 109.999.999.999.999,89 (eleven items at the
// largest amount a column holds): a factor of 100%, the credit of 100,00 reversed whole.
void TstFilingDb::largeAmountsAreFiled()
{
    ReportFixture& f = fixture();
    prepare(f);
    const int ano = 2332;
    const QString dia = QStringLiteral("%1-03-10 10:00:00").arg(ano);
    // The presumed credit makes this output a benefited one while it also counts as without
    // return, so the same total stands above and below the line and the factor is 100 %.
    Nota venda = saida(1, dia, 1, 9999999999999.99, 1);
    // Replaces the single item with eleven copies of it: 11 x 9.999.999.999.999,99 =
    // 109.999.999.999.999,89. The total is thus larger than any one of its items could be.
    venda.itens = QList<Item>(11, venda.itens.first());
    nota(f, venda);
    nota(f, entrada(1, dia, 100), kCnpjA);
    const filing::Exportacao e = filing::exportar(
        filing::carregarApuracao(1, ano, 3, filing::TipoEstorno::Credito, f.databaseName()));
    QCOMPARE(e.motivo, QString());
    QCOMPARE(e.valor, decimal::Decimal::fromScaled(10000, 2));
    // The average comes as text and may end in zeros that differ between servers, so it is parsed
    // and trimmed before comparing. A text that cannot be parsed becomes zero and fails.
    QCOMPARE(QString::fromStdString(decimal::Decimal::parse(e.linhasCredito.first().mediaSaidas.toStdString())
                                        .value_or(decimal::Decimal())
                                        .trimmed(0)
                                        .toString()),
             QStringLiteral("109999999999999.89"));
}

void TstFilingDb::twoCompaniesOneE111_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("ano");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("empresa");
    QTest::addColumn<QString>("e111");
    QTest::addColumn<QString>("parcela1");
    QTest::addColumn<QString>("parcela2");
    // Each type gets its own year: 2301 for own consumption and 2302 for the credit reversal. The
    // rows for company 1 and company 2 share a year, because the point is that either one leads to
    // the same lines.
    int ano = 2301;
    for (int tipo : {int(filing::TipoEstorno::ConsumoProprio), int(filing::TipoEstorno::Credito)}) {
        const int y = ano++;
        const bool consumo = tipo == int(filing::TipoEstorno::ConsumoProprio);
        // Own consumption has one factor for the establishment. The credit reversal has one per
        // company, so its description lists 50,00% and 25,00% with their companies, next to the
        // single amount of 120,56.
        const QString e111 =
            consumo
                ? QStringLiteral("|E111|SP010309|Consumo 03/%1 fator 25,00%|75,28|").arg(y)
                : QStringLiteral("|E111|SP010399|Benefício 03/%1 fator 50,00% (empresa 1) / 25,00% (empresa 2)|120,56|").arg(y);
        // The first document's share differs by type, while the second is 30,00 in both: 75,28 x
        // 120,00 / 301,11 is 30,00 after rounding, and 120,00 at 25 % is 30,00 as well. The
        // backend is not streamed here, as rowsForEachBackend() has put it in the row already.
        const QString parcela1 = consumo ? QStringLiteral("45,28") : QStringLiteral("90,56");
        for (int empresa : {1, 2})
            rowsForEachBackend(QStringLiteral("%1 chosen %2").arg(consumo ? "consumo" : "credito").arg(empresa),
                               [&](QTestData& r) { r << y << tipo << empresa << e111 << parcela1 << QStringLiteral("30,00"); });
    }
}

// Own consumption sums the scope in one statement row; the credit reversal adds the companies'
// rows (90,56 + 30,00). Either way one E111, and E113 lines that add up to it: own consumption
// spreads 75,28 over 181,11 and 120,00 (45,28 and 30,00), the credit reversal each company's
// amount over its own documents.
void TstFilingDb::twoCompaniesOneE111()
{
    QFETCH(int, backend);
    QFETCH(int, ano);
    QFETCH(int, tipo);
    QFETCH(int, empresa);
    QFETCH(QString, e111);
    QFETCH(QString, parcela1);
    QFETCH(QString, parcela2);
    ReportFixture& f = ReportFixture::of(Backend(backend));
    prepare(f);
    // Two data rows read the same month, so it is booked once per backend and year. A second mes()
    // would double the inputs to 602,22 and leave the factor at 25 %, giving 150,56 where 75,28 is
    // expected.
    static QSet<QString> feitos;
    const QString chaveMes = QStringLiteral("%1/%2").arg(backend).arg(ano);
    if (!feitos.contains(chaveMes)) {
        feitos << chaveMes;
        mes(f, ano);
    }
    const filing::Exportacao e = filing::exportar(
        filing::carregarApuracao(empresa, ano, 3, filing::TipoEstorno(tipo), f.databaseName()));
    QCOMPARE(e.motivo, QString());
    QCOMPARE(e.estabelecimento.empresas.size(), 2);
    // One E111 followed by one E113 for each of the two input documents.
    QCOMPARE(e.linhas.size(), 3);
    QCOMPARE(e.linhas.at(0), e111);
    // Start of an E113: participant, model 55, series 1 and an empty subseries. The document's
    // number is left out of the comparison because it depends on the ids the database gave.
    QVERIFY2(e.linhas.at(1).startsWith(QStringLiteral("|E113|%1|55|1||").arg(kCnpjA)), qPrintable(e.linhas.at(1)));
    // End of the same line. "1003" with the year is the issue date, 10/03, written without
    // separators, as in 10032301, and not the document's number. The empty field after it is the
    // item, which stays blank at document detail; then come the share and the access key.
    QVERIFY2(e.linhas.at(1).endsWith(QStringLiteral("|1003%1||%2|%3|").arg(ano).arg(parcela1, e.rateio.at(0).chave)),
             qPrintable(e.linhas.at(1)));
    QVERIFY2(e.linhas.at(2).startsWith(QStringLiteral("|E113|%1|55|1||").arg(kCnpjB)), qPrintable(e.linhas.at(2)));
    QVERIFY2(e.linhas.at(2).endsWith(QStringLiteral("||%1|%2|").arg(parcela2, e.rateio.at(1).chave)), qPrintable(e.linhas.at(2)));
    // The keys differ because issuer and number both differ. Equal keys would mean that the two
    // lines point at one document.
    QCOMPARE(e.rateio.at(0).chave.size(), 44);
    QVERIFY(e.rateio.at(0).chave != e.rateio.at(1).chave);
}

void TstFilingDb::closingShowsWhatMoved()
{
    ReportFixture& f = fixture();
    prepare(f);
    const int ano = 2311;
    mes(f, ano);
    const filing::Exportacao antes = filing::exportar(
        filing::carregarApuracao(1, ano, 3, filing::TipoEstorno::ConsumoProprio, f.databaseName()));
    QCOMPARE(antes.valor, decimal::Decimal::fromScaled(7528, 2));
    // The user and time a client offers are not what is recorded: the database stamps its own.
    const QDateTime quando(QDate(ano, 4, 5), QTime(14, 30, 0));
    // The clock of the server is read before and after the closing is stored, so the recorded time
    // must lie between the two. Comparing with this machine's clock would fail if the two were not
    // in step.
    const QDateTime relogioAntes = filing::relogioDoServidor(f.databaseName());
    // Built with a user and a time that are not the session's, to show below that neither is
    // stored.
    const int id = filing::gravarFechamento(filing::fechamentoDe(antes, QStringLiteral("CONTADOR"), quando), f.databaseName());
    const QDateTime relogioDepois = filing::relogioDoServidor(f.databaseName());
    const std::optional<filing::Fechamento> lido = filing::ultimoFechamento(
        QStringLiteral("11222333000181"), ano, 3, filing::TipoEstorno::ConsumoProprio, f.databaseName());
    QVERIFY(lido.has_value());
    QCOMPARE(lido->id, id);
    QCOMPARE(lido->valor, decimal::Decimal::fromScaled(7528, 2));
    QCOMPARE(lido->sha256, antes.sha256());
    QCOMPARE(lido->codigo, QStringLiteral("SP010309"));
    QCOMPARE(lido->idAjuste, 1);
    QCOMPARE(lido->versaoAjuste, 1);
    QCOMPARE(lido->usuario, filing::usuarioDaSessao(f.databaseName()));
    QVERIFY2(lido->dataHora >= relogioAntes && lido->dataHora <= relogioDepois, qPrintable(lido->dataHora.toString()));
    // A first closing of the month: version 1, replacing nothing.
    QCOMPARE(lido->versao, 1);
    QCOMPARE(lido->substitui, 0);
    QCOMPARE(lido->documentos.size(), 2);
    // Compared with the very export it was made from, the closing reports no movement. This is the
    // ground the comparison further down stands on.
    QVERIFY(filing::oQueMudou(*lido, antes).isEmpty());
    QVERIFY(!filing::ultimoFechamento(QStringLiteral("11222333000181"), ano, 4, filing::TipoEstorno::ConsumoProprio,
                                      f.databaseName()));

    // A late input of company 2: the amount and the lines move, the new document is named.
    const qint64 nova = nota(f, entrada(2, QStringLiteral("%1-03-20 08:00:00").arg(ano), 60.00), kCnpjB);
    // Closed through company 1 and read again through company 2. The inputs are now 361,11, and 25
    // % of that is 90,2775, rounded to 90,28, which is 15,00 more than the 75,28 closed.
    const filing::Exportacao depois = filing::exportar(
        filing::carregarApuracao(2, ano, 3, filing::TipoEstorno::ConsumoProprio, f.databaseName()));
    QStringList mudou;
    // The SHA-256 entry is reduced to its name, as its values change with the ids in the lines.
    // The other entries are compared in full.
    for (const filing::Movimentacao& m : filing::oQueMudou(*lido, depois))
        mudou << (m.item.startsWith(QLatin1String("SHA"))
                      ? m.item
                      : QStringLiteral("%1 | %2 | %3 | %4").arg(m.item, m.fechado, m.agora, m.diferenca));
    QCOMPARE(mudou, (QStringList{QStringLiteral("Valor do estorno | 75,28 | 90,28 | 15,00"), QStringLiteral("SHA-256 das linhas"),
                                 QStringLiteral("Entrou: mod. 55 série 1 nº %1 de 20/03/%2 (empresa 2) | — | 60,00 | 60,00")
                                     .arg(1000 + nova)
                                     .arg(ano)}));
}

void TstFilingDb::commandLine()
{
    ReportFixture& f = fixture();
    prepare(f);
    const int ano = 2321;
    mes(f, ano);
    // The folder is shared by the rows of both backends, so the backend's number is part of the
    // name and one run cannot read what the other wrote.
    const QString linhas = m_dir.filePath(QStringLiteral("linhas-%1.txt").arg(int(f.backend())));
    const QString memo = m_dir.filePath(QStringLiteral("memoria-%1.pdf").arg(int(f.backend())));
    // The program is asked for company 2, and the expected bytes below are exported for company 1:
    // the file belongs to the establishment and must be the same either way.
    const QStringList base = conexao(f) + QStringList{QStringLiteral("--empresa"), QStringLiteral("2"),
                                                      QStringLiteral("--ano"),     QString::number(ano),
                                                      QStringLiteral("--tipo"),    QStringLiteral("consumo")};

    // The month's lines, the record, and the closing.
    Cli r = cli(QStringList{QStringLiteral("exporta")} + base
                + QStringList{QStringLiteral("--mes"), QStringLiteral("03"), QStringLiteral("--out"), linhas,
                              QStringLiteral("--memo"), memo, QStringLiteral("--fechar"), QStringLiteral("sim")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const filing::Exportacao e = filing::exportar(
        filing::carregarApuracao(1, ano, 3, filing::TipoEstorno::ConsumoProprio, f.databaseName()));
    QCOMPARE(ler(linhas), e.bytes());
    QVERIFY2(r.out.contains(QStringLiteral("E111 SP010309: R$ 75,28 -> E110 campo 05 (VL_ESTORNOS_CRED)")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Fechamento nº")), qPrintable(r.out));
    QVERIFY(ler(memo).startsWith("%PDF"));

    // A month without movement: an empty file and the reason, exit 0.
    r = cli(QStringList{QStringLiteral("exporta")} + base
            + QStringList{QStringLiteral("--mes"), QStringLiteral("04"), QStringLiteral("--out"), linhas});
    QCOMPARE(r.code, 0);
    QCOMPARE(ler(linhas), QByteArray());
    QVERIFY2(r.out.contains(QStringLiteral("Nada a lançar: O estorno de 04/%1 é zero: nada a lançar.").arg(ano)),
             qPrintable(r.out));

    // A month of returns only: negative, refused with the reason, nothing written.
    Nota devolucao = saida(1, QStringLiteral("%1-05-10 10:00:00").arg(ano), 3, 10);
    devolucao.itens[0].material = 500;
    devolucao.itens[0].icms = 9.0;
    nota(f, devolucao);
    nota(f, saida(1, QStringLiteral("%1-05-10 10:00:00").arg(ano), 2, 100));
    nota(f, saida(1, QStringLiteral("%1-05-10 10:00:00").arg(ano), 1, 100));
    const QString negativo = m_dir.filePath(QStringLiteral("negativo-%1.txt").arg(int(f.backend())));
    r = cli(QStringList{QStringLiteral("exporta")} + base
            + QStringList{QStringLiteral("--mes"), QStringLiteral("05"), QStringLiteral("--out"), negativo});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("é negativo (R$ -9,00)")), qPrintable(r.err));
    QVERIFY(!QFile::exists(negativo));

    // Bad arguments: exit 2 before any database work.
    for (const QStringList& a :
         {QStringList{QStringLiteral("exporta")} + base
              + QStringList{QStringLiteral("--mes"), QStringLiteral("00"), QStringLiteral("--out"), linhas},
          QStringList{QStringLiteral("exporta")} + base + QStringList{QStringLiteral("--mes"), QStringLiteral("03")},
          QStringList{QStringLiteral("mescla")} + base
              + QStringList{QStringLiteral("--mes"), QStringLiteral("03"), QStringLiteral("--efd"), linhas,
                            QStringLiteral("--out"), linhas},
          QStringList{QStringLiteral("undo")},
          // The year 0000 is none; a word too many or an option twice is a usage error too.
          QStringList{QStringLiteral("exporta")} + conexao(f)
              + QStringList{QStringLiteral("--empresa"), QStringLiteral("2"), QStringLiteral("--ano"), QStringLiteral("0000"),
                            QStringLiteral("--tipo"), QStringLiteral("consumo"), QStringLiteral("--mes"), QStringLiteral("03"),
                            QStringLiteral("--out"), linhas},
          QStringList{QStringLiteral("exporta")} + base
              + QStringList{QStringLiteral("--mes"), QStringLiteral("03"), QStringLiteral("--out"), linhas,
                            QStringLiteral("sobra")},
          QStringList{QStringLiteral("exporta")} + base
              + QStringList{QStringLiteral("--mes"), QStringLiteral("03"), QStringLiteral("--out"), linhas,
                            QStringLiteral("--mes"), QStringLiteral("04")},
          QStringList{QStringLiteral("exporta")} + base
              + QStringList{QStringLiteral("--mes"), QStringLiteral("03"), QStringLiteral("--out"), QStringLiteral("-"),
                            QStringLiteral("--csv"), QStringLiteral("-")},
          QStringList{QStringLiteral("exporta")} + base
              + QStringList{QStringLiteral("--mes"), QStringLiteral("03"), QStringLiteral("--out"), linhas,
                            QStringLiteral("--memo"), QStringLiteral("-")}}) {
        // Exit 2 marks a call that is wrong in itself, while 1 is a month or file that was
        // refused. Among the calls above, the second names no output, the third gives the merge
        // its input as output, the eighth sends two outputs to standard output, where they would
        // mix, and the ninth sends the PDF there.
        r = cli(a);
        QVERIFY2(r.code == 2, qPrintable(a.join(QLatin1Char(' ')) + QStringLiteral(" -> ") + r.err));
    }

    // A file of another establishment: refused, nothing written beside it.
    const QString outro = m_dir.filePath(QStringLiteral("outro-%1.txt").arg(int(f.backend())));
    QFile o(outro);
    QVERIFY(o.open(QIODevice::WriteOnly));
    // The period is the month asked for, March 2321, so what sets this file apart is the CNPJ in
    // its 0000 record.
    o.write("|0000|018|0|01032321|31032321|OUTRA|44555666000199||SP|1|3550308|||A|1|\r\n|9999|2|\r\n");
    // Closed before the program is started, so that the buffered bytes are on disk when it reads
    // the file.
    o.close();
    const QString mesclado = m_dir.filePath(QStringLiteral("mesclado-%1.txt").arg(int(f.backend())));
    r = cli(QStringList{QStringLiteral("mescla")} + base
            + QStringList{QStringLiteral("--mes"), QStringLiteral("03"), QStringLiteral("--efd"), outro, QStringLiteral("--out"),
                          mesclado});
    QCOMPARE(r.code, 1);
    QVERIFY(!QFile::exists(mesclado));
}

// The month's complete file under the ERP's participant codes: merge writes a file the validator
// takes and the check passes (exit 0); one cent off in an E113 fails the check (exit 1). The merge
// never writes over its input, also through the block E file's name, and writes both files or
// neither. A large file is merged in bounded memory.
void TstFilingDb::mergeCommandLine()
{
    ReportFixture& f = fixture();
    prepare(f);
    const int ano = 2331;
    mes(f, ano);
    const QString b = QString::number(int(f.backend()));
    const QStringList base = conexao(f) + QStringList{QStringLiteral("--empresa"), QStringLiteral("1"),
                                                      QStringLiteral("--ano"),     QString::number(ano),
                                                      QStringLiteral("--mes"),     QStringLiteral("03"),
                                                      QStringLiteral("--tipo"),    QStringLiteral("consumo")};
    efdteste::Opcoes o;
    // The file's period must be the month asked for, and its participants must carry the CNPJs of
    // the two input documents: that is how the merge can write F0001 where the plain export writes
    // the CNPJ.
    o.ano = ano;
    o.participantes = {{QStringLiteral("F0001"), QStringLiteral("FORNECEDOR A"), kCnpjA},
                       {QStringLiteral("F0002"), QStringLiteral("FORNECEDOR B"), kCnpjB}};
    // True only when the whole content was accepted. The file is closed when the lambda returns,
    // so the program can read it right after.
    auto escrever = [](const QString& nome, const QByteArray& bytes) {
        QFile x(nome);
        return x.open(QIODevice::WriteOnly) && x.write(bytes) == bytes.size();
    };
    const QString entrada = m_dir.filePath(QStringLiteral("completo-%1.txt").arg(b));
    const QByteArray original = efdteste::gerar(o);
    QVERIFY(escrever(entrada, original));
    const QString saida = m_dir.filePath(QStringLiteral("mesclado-completo-%1.txt").arg(b));
    Cli r = cli(QStringList{QStringLiteral("mescla")} + base
                + QStringList{QStringLiteral("--efd"), entrada, QStringLiteral("--out"), saida});
    QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
    QVERIFY2(r.out.contains(QStringLiteral("E116 da linha")), qPrintable(r.out));
    const QByteArray mesclado = ler(saida);
    // efdteste::violacoes() examines the result apart from the merge's own code; an empty list
    // means that it found nothing to object to.
    QCOMPARE(efdteste::violacoes(mesclado), QStringList());
    QVERIFY(mesclado.contains("|E113|F0001|55|1||"));
    // The block E file takes its name from --out: the extension is removed and "-bloco-e.txt"
    // added. The two cases further down turn on this derived name.
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("mesclado-completo-%1-bloco-e.txt").arg(b))));
    QCOMPARE(ler(entrada), original);

    const QString csv = m_dir.filePath(QStringLiteral("conferencia-%1.csv").arg(b));
    r = cli(QStringList{QStringLiteral("confere")} + base
            + QStringList{QStringLiteral("--efd"), saida, QStringLiteral("--csv"), csv});
    QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
    QVERIFY2(r.out.contains(QStringLiteral("verificações conferem")), qPrintable(r.out));
    // The record names the file it checked by its SHA-256.
    QVERIFY(ler(csv).contains(QCryptographicHash::hash(mesclado, QCryptographicHash::Sha256).toHex()));

    QByteArray centavo = mesclado;
    const qsizetype e113 = centavo.indexOf("|E113|F0001|");
    // An E113 ends in amount, bar, key, bar and line end. From the last bar the search goes back
    // to the bar before the key, and from there to the nearest comma, which is the decimal comma
    // of the amount.
    const qsizetype fim = centavo.indexOf("|\r\n", e113);
    const qsizetype virgula = centavo.lastIndexOf(',', centavo.lastIndexOf('|', fim - 1));
    // Changes the second decimal by one, so 45,28 would become 45,29. A 9 goes down to 8, because
    // adding one would give a character that is not a digit. The length stays the same, and the
    // amount is the one thing that differs from the file that passed.
    centavo[virgula + 2] = centavo.at(virgula + 2) == '9' ? '8' : char(centavo.at(virgula + 2) + 1);
    const QString alterado = m_dir.filePath(QStringLiteral("centavo-%1.txt").arg(b));
    QVERIFY(escrever(alterado, centavo));
    r = cli(QStringList{QStringLiteral("confere")} + base + QStringList{QStringLiteral("--efd"), alterado});
    QVERIFY2(r.code == 1, qPrintable(r.err + r.out));
    QVERIFY2(r.out.contains(QStringLiteral("DIFERENÇA  E113 | Valor diferente")), qPrintable(r.out));

    // --efd X-bloco-e.txt --out X.txt would write the block E file over the input.
    const QString derivado = m_dir.filePath(QStringLiteral("X%1-bloco-e.txt").arg(b));
    QVERIFY(escrever(derivado, original));
    r = cli(QStringList{QStringLiteral("mescla")} + base
            + QStringList{QStringLiteral("--efd"), derivado, QStringLiteral("--out"),
                          m_dir.filePath(QStringLiteral("X%1.txt").arg(b))});
    QVERIFY2(r.code == 2, qPrintable(r.err));
    // The refusal has to come before the first write: the input keeps its bytes, and the new file,
    // whose own name was free, is not created.
    QCOMPARE(ler(derivado), original);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("X%1.txt").arg(b))));

    // The block E file cannot be written (a folder holds its name): the new file is not written either.
    const QString velho = m_dir.filePath(QStringLiteral("Y%1.txt").arg(b));
    QVERIFY(escrever(velho, "antigo"));
    // A folder with the name of the block E file makes writing that file fail whatever the user's
    // rights are.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Y%1-bloco-e.txt").arg(b)));
    r = cli(QStringList{QStringLiteral("mescla")} + base
            + QStringList{QStringLiteral("--efd"), entrada, QStringLiteral("--out"), velho});
    QVERIFY2(r.code == 1, qPrintable(r.err + r.out));
    QCOMPARE(ler(velho), QByteArray("antigo"));

    // A device that never ends a line: the check refuses it at once; the merge wants a file.
    r = cli(QStringList{QStringLiteral("confere")} + base + QStringList{QStringLiteral("--efd"), QStringLiteral("/dev/zero")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("passa de 65536 bytes")), qPrintable(r.err));
    r = cli(QStringList{QStringLiteral("mescla")} + base
            + QStringList{QStringLiteral("--efd"), QStringLiteral("/dev/zero"), QStringLiteral("--out"),
                          m_dir.filePath(QStringLiteral("z.txt"))});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("não é um arquivo comum")), qPrintable(r.err));

    // About 55 MB of documents: the merge stays far below the file's size in memory. Once is
    // enough: the reading is the same on both servers.
    if (f.backend() != Backend::Sqlite)
        return;
    efdteste::Opcoes grande = o;
    grande.notas = 200000;
    const QString arquivoGrande = m_dir.filePath(QStringLiteral("grande.txt"));
    {
        // The block frees the generated bytes as soon as they are on disk, so this process does
        // not hold the large file while the merge runs.
        const QByteArray bytes = efdteste::gerar(grande);
        QVERIFY(bytes.size() > 50 * 1024 * 1024);
        QVERIFY(escrever(arquivoGrande, bytes));
    }
    const QString saidaGrande = m_dir.filePath(QStringLiteral("grande-mesclado.txt"));
    int codigo = -1;
    const long kib = pico(QStringList{QStringLiteral("mescla")} + base
                              + QStringList{QStringLiteral("--efd"), arquivoGrande, QStringLiteral("--out"), saidaGrande},
                          codigo);
    QCOMPARE(codigo, 0);
    qInfo("pico da mescla de %lld bytes: %ld KiB", static_cast<long long>(QFileInfo(arquivoGrande).size()), kib);
    // The limit is 60 MiB for the whole program, libraries included, with an input of more than 50
    // MiB. The lower bound rejects -1 (not started) and 0 (not sampled), which would otherwise
    // pass as very small peaks.
    QVERIFY2(kib > 0 && kib < 60 * 1024, qPrintable(QStringLiteral("pico de %1 KiB").arg(kib)));
    QCOMPARE(efdteste::violacoes(ler(saidaGrande)), QStringList());
    // The test's folder lasts until the test object is destroyed, so the two large files are
    // removed here.
    QFile::remove(arquivoGrande);
    QFile::remove(saidaGrande);
}

// One E113 per item, and the month's file lacks their 0200: the merge writes each from the
// material behind the document's item (its product's, or the item's own material when it has no
// product), with a 0190 for a unit the file lacks, and the check then finds them.
void TstFilingDb::mergeWritesItems()
{
    ReportFixture& f = fixture();
    prepare(f);
    const int ano = 2333;
    // Switches own consumption to one E113 per item, for this case only.
    f.exec(QStringLiteral("UPDATE kavro_fis.efd_ajuste_estorno SET detalhe_e113 = 'I' WHERE id_ajuste_estorno = 1"));
    // Runs on leaving the function, also when a check fails and returns early. Without it the
    // later cases on this backend would get E113 lines with an item in them.
    const auto restaurar = qScopeGuard([&f] {
        f.exec(QStringLiteral("UPDATE kavro_fis.efd_ajuste_estorno SET detalhe_e113 = 'D' WHERE id_ajuste_estorno = 1"));
    });
    // Written with points on purpose: the 0200 expected below carries the code without them,
    // 72083990, and 72, its first two digits, in a field of its own.
    f.exec(QStringLiteral("UPDATE kavro_mat.material SET ncm = '7208.39.90' WHERE codigo_material = 500"));
    mes(f, ano);
    Nota chapa = entrada(1, QStringLiteral("%1-03-12 10:00:00").arg(ano), 50.00);
    // The inputs from mes() are of material 500, which appears under its own code. This one gives
    // the merge an item that goes by its product's code, so both ways of naming an item occur in
    // one file.
    chapa.itens[0].material = 100; // sold as product P100
    nota(f, chapa, kCnpjA);
    const QString b = QString::number(int(f.backend()));
    const QStringList base = conexao(f) + QStringList{QStringLiteral("--empresa"), QStringLiteral("1"),
                                                      QStringLiteral("--ano"),     QString::number(ano),
                                                      QStringLiteral("--mes"),     QStringLiteral("03"),
                                                      QStringLiteral("--tipo"),    QStringLiteral("consumo")};
    efdteste::Opcoes o;
    o.ano = ano;
    o.participantes = {{QStringLiteral("F0001"), QStringLiteral("FORNECEDOR A"), kCnpjA},
                       {QStringLiteral("F0002"), QStringLiteral("FORNECEDOR B"), kCnpjB}};
    const QString entradaEfd = m_dir.filePath(QStringLiteral("itens-%1.txt").arg(b));
    {
        QFile x(entradaEfd);
        QVERIFY(x.open(QIODevice::WriteOnly));
        x.write(efdteste::gerar(o));
    }
    const QString saida = m_dir.filePath(QStringLiteral("itens-mesclado-%1.txt").arg(b));
    Cli r = cli(QStringList{QStringLiteral("mescla")} + base
                + QStringList{QStringLiteral("--efd"), entradaEfd, QStringLiteral("--out"), saida});
    QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
    // KG is the unit of item 500 and is not in the file, so it gets a 0190. Item P100 is in UN,
    // which the file has already.
    QVERIFY2(r.out.contains(QStringLiteral("0190 incluído: |0190|KG|KG|")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("0200 incluído: |0200|500|Bobina|||KG|01|72083990||72|||")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("0200 incluído: |0200|P100|Chapa|||UN|04||||||")), qPrintable(r.out));
    const QByteArray mesclado = ler(saida);
    QCOMPARE(efdteste::violacoes(mesclado), QStringList());
    // The new 0190 goes after the last existing one and before the first 0200, which keeps the
    // records in their order.
    QVERIFY(mesclado.contains("|0190|UN|UNIDADE|\r\n|0190|KG|KG|\r\n|0200|5001|"));
    // The E113 lines name both items, and the independent reading finds each in 0200.
    for (const char* item : {"500", "P100"})
        QVERIFY2(QRegularExpression(QStringLiteral("\\|E113\\|F000[12]\\|[^\\r]*\\|%1\\|").arg(QLatin1String(item)))
                     .match(QString::fromLatin1(mesclado))
                     .hasMatch(),
                 item);
    r = cli(QStringList{QStringLiteral("confere")} + base + QStringList{QStringLiteral("--efd"), saida});
    QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
    QVERIFY2(r.out.contains(QStringLiteral("verificações conferem")), qPrintable(r.out));
}

void TstFilingDb::windowCommand()
{
    ReportFixture& f = fixture();
    prepare(f);
    // mergeCommandLine() books the same month again, but later in the run. Here the inputs are
    // still 181,11 and 120,00, and the message can state 75,28.
    const int ano = 2331;
    mes(f, ano);
    auto conexao = db::Connection::open(f.endpoint());
    // Chooses company 1 for the session. On PostgreSQL the function is called with its schema, on
    // SQLite by its plain name.
    conexao->exec(f.backend() == Backend::Sqlite ? QStringLiteral("SELECT kavro_set_empresa(1)")
                                                 : QStringLiteral("SELECT kavro.pkg_kavro_set_empresa(1)"));
    db::Database base(QStringLiteral("Data_Base"));
    // The connection is still owned by conexao, and base just uses its handle. The window is
    // declared last and so is destroyed first, also when a check returns early, before the
    // database and the connection under it.
    base.attachHandle(conexao.get());
    auto w = std::make_unique<TF_REstornoConsumoProprio>();
    w->show();
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(w->B_Efd->text(), QStringLiteral("&EFD"));
    QVERIFY(w->B_Efd->isEnabled());
    w->SpnEdt_Ano_Calendario->setValue(ano);

    // All months: one month at a time.
    QTest::mouseClick(w->B_Efd, Qt::LeftButton);
    // No month has been chosen yet, which stands for the whole year. The click ends in a message,
    // with no preview, and BotaoClicado() is false again, so the window takes the next command.
    QCOMPARE(m_dialogs.messages, QStringList{QStringLiteral("Escolha um mês: as linhas da EFD são de um mês por vez.")});
    QVERIFY(m_dialogs.shown.isEmpty());
    QVERIFY(!w->BotaoClicado());

    // March: the record in the preview, then the lines where the user saves them.
    m_dialogs.messages.clear();
    w->DBLkpC_MEs->setKeyValue(QStringLiteral("03"));
    const QString arquivo = m_dir.filePath(QStringLiteral("janela-%1.txt").arg(int(f.backend())));
    m_dialogs.saveAs = arquivo;
    int paginas = 0;
    // Runs while the preview is open. A failing check in here leaves just the lambda, so the page
    // count is kept outside: it stays 0 if the body did not reach its end, and the check on
    // paginas after the click catches that.
    m_dialogs.act = [&](QDialog* d) {
        auto* preview = qobject_cast<TF_Preview*>(d);
        QVERIFY(preview);
        // Waits until the report has been produced. Counting pages before that could give the
        // number of an unfinished report.
        QTRY_VERIFY(preview->Executed);
        paginas = preview->ppViewer1->pageCount();
    };
    QTest::mouseClick(w->B_Efd, Qt::LeftButton);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('|'))));
    QCOMPARE(m_dialogs.shown, QStringList{QStringLiteral("F_Preview")});
    const filing::Exportacao e = filing::exportar(
        filing::carregarApuracao(1, ano, 3, filing::TipoEstorno::ConsumoProprio, f.databaseName()));
    // The window must save the same bytes that the export call gives, so there is one form of the
    // lines whichever way they are made.
    QCOMPARE(ler(arquivo), e.bytes());
    QCOMPARE(m_dialogs.messages,
             QStringList{QStringLiteral("Linhas gravadas em %1: E111 SP010309 de R$ 75,28, campo 05 (VL_ESTORNOS_CRED) do E110.")
                             .arg(arquivo)});
    QVERIFY(!w->BotaoClicado());
    QVERIFY(paginas >= 1);

    // A month the state's setting does not cover: the reason, no preview.
    m_dialogs.messages.clear();
    m_dialogs.shown.clear();
    // 2008 lies before the start of the settings' validity, 2009-01-01. The month is still 03 from
    // the step before.
    w->SpnEdt_Ano_Calendario->setValue(2008);
    // With movement in the month, the message can come from the absent setting and not from a
    // month with nothing to file.
    mes(f, 2008);
    QTest::mouseClick(w->B_Efd, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages,
             QStringList{
                 QStringLiteral("Não há configuração da EFD de Estornos Consumo Próprio para SP válida em todo o mês 03/2008.")});
    QVERIFY(m_dialogs.shown.isEmpty());
    QVERIFY(m_errors.isEmpty());
    w.reset();
}

// With --memo and --csv the export replaces all its files or none: a record that cannot be written
// (its name is a folder) leaves the earlier lines and CSV as they were, records no closing, and
// leaves nothing beside them; once it can be, all three are written.
void TstFilingDb::exportAllOrNothing()
{
    ReportFixture& f = fixture();
    prepare(f);
    const int ano = 2322;
    mes(f, ano);
    // A folder of its own and not the shared one, because the case compares the complete list of
    // what is in it.
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    const QString linhas = pasta.filePath(QStringLiteral("linhas.txt"));
    const QString csv = pasta.filePath(QStringLiteral("memoria.csv"));
    const QString memo = pasta.filePath(QStringLiteral("memoria.pdf"));
    // Earlier contents in both files show whether a failed run has replaced either of them.
    for (const QString& arquivo : {linhas, csv}) {
        QFile velho(arquivo);
        QVERIFY(velho.open(QIODevice::WriteOnly));
        velho.write("conteúdo anterior");
    }
    // A folder under the PDF's name: the record cannot take its place, so the failure concerns the
    // second of the three outputs given.
    QVERIFY(QDir().mkdir(memo));
    const QStringList args = QStringList{QStringLiteral("exporta")} + conexao(f)
                             + QStringList{QStringLiteral("--empresa"), QStringLiteral("1"),
                                           QStringLiteral("--ano"),     QString::number(ano),
                                           QStringLiteral("--tipo"),    QStringLiteral("consumo"),
                                           QStringLiteral("--mes"),     QStringLiteral("03"),
                                           QStringLiteral("--out"),     linhas,
                                           QStringLiteral("--memo"),    memo,
                                           QStringLiteral("--csv"),     csv};

    // Asks for a closing as well. The run must fail before that is stored, since a closing without
    // its files would state something that was not delivered.
    Cli r = cli(args + QStringList{QStringLiteral("--fechar"), QStringLiteral("sim")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("é uma pasta")) && r.err.contains(memo), qPrintable(r.err));
    QCOMPARE(ler(linhas), QByteArray("conteúdo anterior"));
    QCOMPARE(ler(csv), QByteArray("conteúdo anterior"));
    const QStringList arquivos{QStringLiteral("linhas.txt"), QStringLiteral("memoria.csv"), QStringLiteral("memoria.pdf")};
    // Hidden entries are listed too, so a temporary file left by the failed run would show up. The
    // list is sorted by name, and the expected names are in that order.
    QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), arquivos);

    QVERIFY(QDir().rmdir(memo));
    // The same export without --fechar. Had the first run stored a closing, this one would have it
    // to report, so the text is searched for its mention.
    r = cli(args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(!r.out.contains(QStringLiteral("Fechamento nº")), qPrintable(r.out)); // the failed run closed nothing
    const filing::Exportacao e = filing::exportar(
        filing::carregarApuracao(1, ano, 3, filing::TipoEstorno::ConsumoProprio, f.databaseName()));
    QCOMPARE(ler(linhas), e.bytes());
    QVERIFY(ler(memo).startsWith("%PDF"));
    QVERIFY(ler(csv).startsWith("SECAO,"));
    QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), arquivos);
}

// "-" as --out or --csv: that output on standard output, to be piped, and the messages on
// standard error.
void TstFilingDb::exportToStandardOutput()
{
    ReportFixture& f = fixture();
    prepare(f);
    const int ano = 2323;
    mes(f, ano);
    const QStringList base = QStringList{QStringLiteral("exporta")} + conexao(f)
                             + QStringList{QStringLiteral("--empresa"), QStringLiteral("1"),      QStringLiteral("--ano"),
                                           QString::number(ano),        QStringLiteral("--tipo"), QStringLiteral("consumo"),
                                           QStringLiteral("--mes"),     QStringLiteral("03")};
    const filing::Exportacao e = filing::exportar(
        filing::carregarApuracao(1, ano, 3, filing::TipoEstorno::ConsumoProprio, f.databaseName()));

    Cli r = cli(base + QStringList{QStringLiteral("--out"), QStringLiteral("-")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Compared as raw bytes and not as decoded text: one message line in the same stream, or a
    // change of encoding, would break the match.
    QCOMPARE(r.bytes, e.bytes());
    QVERIFY2(r.err.contains(QStringLiteral("E111 SP010309")), qPrintable(r.err));

    const QString linhas = m_dir.filePath(QStringLiteral("linhas-saida-%1.txt").arg(int(f.backend())));
    r = cli(base + QStringList{QStringLiteral("--out"), linhas, QStringLiteral("--csv"), QStringLiteral("-")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(ler(linhas), e.bytes());
    // With the lines going to a file, standard output is left to the CSV, which has to start with
    // its heading and not with a message.
    QVERIFY2(r.bytes.startsWith("SECAO,") && r.bytes.contains("SP010309"), r.bytes.constData());
    // The messages went to standard error.
    QVERIFY2(r.err.contains(QStringLiteral("saída padrão: memória de cálculo em CSV")), qPrintable(r.err));
    // The search is for the code followed by a colon, as the message writes it. The CSV contains
    // SP010309 itself, so the bare code would be found in a correct output.
    QVERIFY(!r.out.contains(QStringLiteral("memória de cálculo em CSV")) && !r.out.contains(QStringLiteral("E111 SP010309:")));
}

// The year 2341 of the establishment: March as the other cases have it, its own consumption closed
// (75,28) and checked without difference; June's own consumption (100 of 300 billed, 60,00 of
// input ICMS: 20,00) closed, then a late input of 30,00 (30,00 now) and a check with 2
// differences; the other months without movement.
void TstFilingDb::anoDoResumo(ReportFixture& f)
{
    // Three cases read this year, so it is built once per backend. Building it again would add
    // inputs and closings and change the figures that the cases expect.
    static QSet<int> feitos;
    if (feitos.contains(int(f.backend())))
        return;
    feitos << int(f.backend());
    prepare(f);
    const int ano = 2341;
    mes(f, ano);
    const QString junho = QStringLiteral("%1-06-10 10:00:00").arg(ano);
    nota(f, saida(1, junho, 2, 100));
    // Own consumption of 100 over sales of 300 is one third, and one third of the 60,00 of input
    // ICMS is 20,00.
    nota(f, saida(1, junho, 1, 300));
    nota(f, entrada(1, junho, 60.00), kCnpjA);
    const QString cnpj = QStringLiteral("11222333000181");
    // Closes each month at the state it has now and then records a check for it. March gets 0
    // differences and June 2, so that both wordings of the summary occur.
    for (int m : {3, 6}) {
        const filing::Exportacao e = filing::exportar(
            filing::carregarApuracao(1, ano, m, filing::TipoEstorno::ConsumoProprio, f.databaseName()));
        QCOMPARE(int(e.situacao), int(filing::Situacao::Lancar));
        filing::gravarFechamento(
            filing::fechamentoDe(e, QStringLiteral("CONTADOR"), QDateTime(QDate(ano, m + 1, 5), QTime(14, 30))),
            f.databaseName());
        filing::Conferencia c;
        c.cnpj = cnpj;
        c.ano = ano;
        c.mes = m;
        c.tipo = filing::TipoEstorno::ConsumoProprio;
        c.arquivo = QStringLiteral("efd-%1.txt").arg(m);
        // 64 characters, the length of a SHA-256 written in hexadecimal.
        c.sha256 = QString(64, QLatin1Char('c'));
        c.verificacoes = 12;
        c.diferencas = m == 3 ? 0 : 2;
        filing::gravarConferencia(c, f.databaseName());
    }
    // Has to come after the loop: June is closed at 20,00, and this input takes the credit to
    // 90,00 and the reversal to 30,00. Booked earlier, it would be part of the closing and nothing
    // would have moved.
    nota(f, entrada(1, QStringLiteral("%1-06-20 10:00:00").arg(ano), 30.00), kCnpjA);
}

void TstFilingDb::yearSummary_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("mes");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("situacao");
    // Amounts are in cents, so 7528 is 75,28.
    QTest::addColumn<qint64>("agora");
    QTest::addColumn<qint64>("fechado"); // -1: not closed
    QTest::addColumn<QString>("movimento");
    QTest::addColumn<QString>("conferencia");
    const int consumo = int(filing::TipoEstorno::ConsumoProprio), credito = int(filing::TipoEstorno::Credito);
    const int lancar = int(filing::Situacao::Lancar), nada = int(filing::Situacao::NadaALancar);
    struct Caso {
        const char* nome;
        int mes, tipo, situacao;
        qint64 agora, fechado;
        QString movimento, conferencia;
    };
    // Closings and checks carry the database's own date: today's.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The second row is June: 30,00 now against 20,00 closed gives "+10,00", and the one late
    // input gives "1 documento". The third is March's credit reversal, which anoDoResumo() neither
    // closes nor checks. The fourth is a month with no documents, which has nothing to file but
    // still has a line in the summary.
    const QList<Caso> casos{
        {"closed, nothing moved", 3, consumo, lancar, 7528, 7528, QStringLiteral("nada mudou"),
         QStringLiteral("confere em ") + hoje},
        {"closed, moved since", 6, consumo, lancar, 3000, 2000, QStringLiteral("mudou: valor +10,00; 1 documento"),
         QStringLiteral("2 dif. em ") + hoje},
        {"open", 3, credito, lancar, 12056, -1, QStringLiteral("não fechado"), QStringLiteral("não conferido")},
        {"zero", 1, consumo, nada, 0, -1, QStringLiteral("não fechado"), QStringLiteral("não conferido")},
    };
    for (const Caso& c : casos)
        rowsForEachBackend(QString::fromLatin1(c.nome), [&](QTestData& r) {
            // The order has to be that of the columns after the backend, which the helper has put
            // first.
            r << c.mes << c.tipo << c.situacao << c.agora << c.fechado << c.movimento << c.conferencia;
        });
}

void TstFilingDb::yearSummary()
{
    QFETCH(int, backend);
    QFETCH(int, mes);
    QFETCH(int, tipo);
    QFETCH(int, situacao);
    QFETCH(qint64, agora);
    QFETCH(qint64, fechado);
    QFETCH(QString, movimento);
    QFETCH(QString, conferencia);
    ReportFixture& f = ReportFixture::of(Backend(backend));
    anoDoResumo(f);
    // Loaded through company 2, although closings and documents of June were made through company
    // 1: the summary is the establishment's.
    const filing::ResumoAno r = filing::carregarResumo(2, 2341, f.databaseName());
    QCOMPARE(r.estabelecimento.cnpj, QStringLiteral("11222333000181"));
    // Twelve months for each of the two reversals; months without movement are listed too.
    QCOMPARE(r.linhas.size(), 24);
    const filing::LinhaResumo* l = nullptr;
    for (const filing::LinhaResumo& x : r.linhas)
        if (x.mes == mes && int(x.tipo) == tipo)
            l = &x;
    // The pointer leads into r.linhas, so it is valid while r lives. It is null when no line has
    // this month and type, and the case stops here before using it.
    QVERIFY(l);
    QCOMPARE(int(l->situacao), situacao);
    // An amount that cannot be given in cents becomes -2. This keeps it apart from the -1 that
    // means "not closed" in the next line, so a conversion that failed cannot match an open month.
    QCOMPARE(qint64(l->valor.units(2).value_or(-2)), agora); // cents
    QCOMPARE(l->fechado ? qint64(l->fechado->valor.units(2).value_or(-2)) : qint64(-1), fechado);
    QCOMPARE(filing::movimentoCurto(*l), movimento);
    QCOMPARE(filing::conferenciaCurta(*l), conferencia);
}

// `efd resumo`: text on the terminal, one PDF page, a CSV; a usage error exits 2; and `efd confere`
// records its check, which the summary then shows.
void TstFilingDb::yearSummaryCommandLine()
{
    ReportFixture& f = fixture();
    anoDoResumo(f);
    const QStringList base = conexao(f)
                             + QStringList{QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--ano"),
                                           QStringLiteral("2341")};
    Cli r = cli(QStringList{QStringLiteral("resumo")} + base);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Closings and checks carry the database's own user and time.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The name goes into a pattern, so it is escaped, and it is in capitals because the summary
    // prints it that way.
    const QString usuario = QRegularExpression::escape(filing::usuarioDaSessao(f.databaseName()).toUpper());
    // These are patterns: the time of day is matched by its form, as it is the server's at the
    // moment of closing. Two spaces separate the columns of a line. June also has to show what
    // moved, from 20,00 to 30,00.
    for (const QString& s :
         {QStringLiteral("Estabelecimento 11\\.222\\.333/0001-81 \\(SP\\), ano 2341"),
          QStringLiteral("  03/2341  agora 75,28  fechado 75,28 em %1 \\d\\d:\\d\\d por %2").arg(hoje, usuario),
          QStringLiteral("nada mudou  confere em %1").arg(hoje),
          QStringLiteral("  06/2341  agora 30,00  fechado 20,00 em %1 \\d\\d:\\d\\d por %2").arg(hoje, usuario),
          QStringLiteral("      Valor do estorno: 20,00 -> 30,00"),
          QStringLiteral("  01/2341  agora 0,00  não fechado  não conferido")})
        QVERIFY2(r.out.contains(QRegularExpression(s)), qPrintable(s + QStringLiteral("\n---\n") + r.out));

    const QString pdf = m_dir.filePath(QStringLiteral("resumo-%1.pdf").arg(int(f.backend())));
    const QString csv = m_dir.filePath(QStringLiteral("resumo-%1.csv").arg(int(f.backend())));
    r = cli(QStringList{QStringLiteral("resumo")} + base
            + QStringList{QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("%1: resumo do ano, 1 página(s)").arg(pdf)), qPrintable(r.out));
    const QString planilha = QString::fromUtf8(ler(csv));
    // Cells that contain a comma are in quotes, which includes amounts such as 30,00; the dates
    // and the plain words are not.
    QVERIFY2(planilha.contains(QStringLiteral("Estornos Consumo Próprio,\"06/2341  mudou: valor +10,00; 1 documento\",\"30,00\","
                                              "\"20,00\",%1,mudou,2 dif. em %1")
                                   .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))),
             qPrintable(planilha));

    // A year of two digits and a text that is not a number are both usage errors, not years
    // without data.
    for (const QString& errado : {QStringLiteral("41"), QStringLiteral("0000x")}) {
        r = cli(QStringList{QStringLiteral("resumo")} + conexao(f)
                + QStringList{QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--ano"), errado});
        QVERIFY2(r.code == 2, qPrintable(errado + QStringLiteral(" -> ") + r.err));
    }

    // A check of a file for March's credit reversal is recorded by the file's SHA-256.
    const QString arquivo = m_dir.filePath(QStringLiteral("conferir-%1.txt").arg(int(f.backend())));
    QFile o(arquivo);
    QVERIFY(o.open(QIODevice::WriteOnly));
    // An opening record for the right establishment and month, and nothing of the reversal in it.
    // The check therefore has differences to report, and the case needs at least one.
    const QByteArray bytes =
        "|0000|018|0|01032341|31032341|MATRIZ|11222333000181||SP|111222333444|3550308|||A|1|\r\n|9999|2|\r\n";
    o.write(bytes);
    o.close();
    // Records a check for March's credit reversal. yearSummary() expects that line as "não
    // conferido" and stands earlier in the class, so it has run by now.
    r = cli(QStringList{QStringLiteral("confere")} + base
            + QStringList{QStringLiteral("--mes"), QStringLiteral("03"), QStringLiteral("--tipo"), QStringLiteral("credito"),
                          QStringLiteral("--efd"), arquivo});
    // Worked out here from the bytes written, so the recorded value is tied to the file's content
    // and not just to its name.
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    QVERIFY2(r.out.contains(QStringLiteral("registrada: conferir-%1.txt, SHA-256 %2").arg(int(f.backend())).arg(sha)),
             qPrintable(r.out + r.err));
    const std::optional<filing::Conferencia> c = filing::ultimaConferencia(QStringLiteral("11222333000181"), 2341, 3,
                                                                           filing::TipoEstorno::Credito, f.databaseName());
    QVERIFY(c.has_value());
    QCOMPARE(c->sha256, sha);
    QVERIFY(c->diferencas > 0);
    // Differences are counted among the verifications made, so they cannot exceed them.
    QCOMPARE(c->diferencas <= c->verificacoes, true);
}

// The window's "Resumo": the year's page in the preview, for the company and year chosen.
void TstFilingDb::yearSummaryWindow()
{
    ReportFixture& f = fixture();
    anoDoResumo(f);
    auto conexao = db::Connection::open(f.endpoint());
    conexao->exec(f.backend() == Backend::Sqlite ? QStringLiteral("SELECT kavro_set_empresa(1)")
                                                 : QStringLiteral("SELECT kavro.pkg_kavro_set_empresa(1)"));
    db::Database base(QStringLiteral("Data_Base"));
    base.attachHandle(conexao.get());
    auto w = std::make_unique<TF_REstornoConsumoProprio>();
    w->show();
    QVERIFY(w->B_EfdResumo->isEnabled());
    QCOMPARE(w->B_EfdResumo->text(), QStringLiteral("Res&umo"));
    // The buttons follow each other from left to right without overlapping, and the next checks
    // carry this on to the exit button and the edge of the toolbar. Moving or widening one of them
    // shows up here.
    QVERIFY(w->B_EfdResumo->x() >= w->B_Efd->x() + w->B_Efd->width());
    QVERIFY(w->B_Sair->x() >= w->B_EfdResumo->x() + w->B_EfdResumo->width());
    QVERIFY(w->B_Sair->geometry().right() <= w->B_Sair->parentWidget()->width()); // still on the toolbar
    // No month is chosen, and none is needed: unlike the "EFD" command, this one covers the whole
    // year.
    w->SpnEdt_Ano_Calendario->setValue(2341);
    int paginas = 0;
    QStringList textos;
    // As in windowCommand(), the count is taken while the preview is open and after the report has
    // run. It stays 0 if a check in the lambda fails.
    m_dialogs.act = [&](QDialog* d) {
        auto* preview = qobject_cast<TF_Preview*>(d);
        QVERIFY(preview);
        QTRY_VERIFY(preview->Executed);
        paginas = preview->ppViewer1->pageCount();
    };
    QTest::mouseClick(w->B_EfdResumo, Qt::LeftButton);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('|'))));
    QCOMPARE(m_dialogs.shown, QStringList{QStringLiteral("F_Preview")});
    QCOMPARE(paginas, 1);
    QVERIFY(m_dialogs.messages.isEmpty());
    w.reset();
}

// Supplies main() with the application object that the windows need. The class is declared in this
// source file and uses Q_OBJECT, so the generated moc code is included after it, where the class
// is known.
QTEST_MAIN(TstFilingDb)
#include "tst_filing_db.moc"
