/*
 * Assembles the report statements for SQLite and PostgreSQL and compares them, line by line, with
 * stored .sql files. addStatementRows() gives the combinations and fileName() the file that
 * belongs to each, so two tests share one set of references: one takes the text from the library,
 * the other from the command line run as a process. When renewing, the first writes the files
 * instead of comparing and the second is skipped. The remaining tests check that the basis leaves
 * consumption statements alone and that wrong arguments are refused.
 */
#include "db/Dialect.h"
#include "estorno/queries/ConsultasRelatorio.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using estorno::BaseFator;
using estorno::Variante;

// Lets these three types travel through QVariant as columns of the test tables; the macro has to
// stand at global scope.
Q_DECLARE_METATYPE(db::Backend)
Q_DECLARE_METATYPE(estorno::BaseFator)
Q_DECLARE_METATYPE(estorno::Variante)

// The four statements as each server's dialect assembles them, against the files of sql/: a change
// to a block of the statements shows there as a change of SQL, reviewed with the change. The credit
// statements are also kept for each fixed basis of the factor. `estornos sql` prints the same text.
// To write the files again on purpose: scripts/renew-golden.sh (ESTORNOS_RENEW_GOLDEN=1).
class TstGoldenSql : public QObject {
    Q_OBJECT

    static bool renewing() { return qEnvironmentVariableIntValue("ESTORNOS_RENEW_GOLDEN") == 1; }

    static const char* servidor(db::Backend b) { return b == db::Backend::Sqlite ? "sqlite" : "postgres"; }
    static const char* base(BaseFator b)
    {
        switch (b) {
        case BaseFator::Empresa: return "empresa";
        case BaseFator::Estabelecimento: return "estabelecimento";
        // Leaves the switch for the return below; with no default, the compiler can still warn
        // about a new enumerator.
        case BaseFator::Configurada: break;
        }
        return "configurada";
    }

    static QString statement(Variante v, db::Backend b, BaseFator base)
    {
        // The final newline belongs to the reference too, and the command's output is compared
        // with the same file.
        return estorno::sqlConsulta(v, db::Dialect::forBackend(b), base).join(QLatin1Char('\n')) + QLatin1Char('\n');
    }

    // consumo-sintetico.sqlite.sql; credito-analitico-empresa.postgres.sql for a fixed basis.
    static QString fileName(Variante v, db::Backend b, BaseFator f)
    {
        const estorno::DescricaoVariante& d = estorno::descricao(v);
        QString name = QStringLiteral("%1-%2").arg(QLatin1String(d.tipo), QLatin1String(d.opcao));
        if (f != BaseFator::Configurada)
            name += QLatin1Char('-') + QLatin1String(base(f));
        return name + QLatin1Char('.') + QLatin1String(servidor(b)) + QStringLiteral(".sql");
    }

    // Returns the exit code, or -1 for a crash, which no test expects. The two streams stay apart
    // because one test wants stderr empty and another stdout.
    static int run(const QStringList& args, QByteArray* out, QByteArray* err)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt can warn on stderr when this variable is missing, and commandPrintsTheStatement()
        // fails on any text there. A value already set is kept.
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ESTORNOS_CLI), args);
        p.waitForFinished(60000);
        *out = p.readAllStandardOutput();
        *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    static void addStatementRows()
    {
        QTest::addColumn<Variante>("variante");
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<BaseFator>("base");
        // A consumption variant gets one row per server and a credit variant three, one per basis;
        // with two variants of each kind that is 2 + 6 = 8 rows per server, 16 in all. The row's
        // name is its file name.
        for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres})
            for (const Variante v : estorno::todasVariantes())
                for (const BaseFator f : {BaseFator::Configurada, BaseFator::Empresa, BaseFator::Estabelecimento})
                    if (estorno::credito(v) || f == BaseFator::Configurada)
                        QTest::newRow(qPrintable(fileName(v, b, f))) << v << b << f;
    }

    // The reference file, or a failure that says how to write it.
    static QByteArray reference(const QString& name)
    {
        QFile f(QStringLiteral(GOLDEN_SQL_DIR "/") + name);
        // A file that cannot be opened gives the same empty array as an empty file; compareLines()
        // reports both as a missing reference.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    // QVERIFY2 in a helper returns from the helper alone, not from the test, so callers make this
    // their last step.
    static void compareLines(const QString& name, const QByteArray& expected, const QByteArray& actual)
    {
        QVERIFY2(!expected.isEmpty(), qPrintable(name + QStringLiteral(": no reference; scripts/renew-golden.sh writes it")));
        const QList<QByteArray> e = expected.split('\n');
        const QList<QByteArray> a = actual.split('\n');
        // Runs to the end of the longer text: value() gives an empty line past the end, so a
        // dropped or added line of SQL is reported instead of read out of range.
        for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i)
            QVERIFY2(e.value(i) == a.value(i),
                     qPrintable(QStringLiteral("%1 line %2:\n  reference: %3\n  now:       %4")
                                    .arg(name)
                                    .arg(i + 1)
                                    .arg(QString::fromUtf8(e.value(i)), QString::fromUtf8(a.value(i)))));
    }

private slots:
    void statements_data() { addStatementRows(); }
    void statements()
    {
        QFETCH(Variante, variante);
        QFETCH(db::Backend, backend);
        QFETCH(BaseFator, base);
        const QString name = fileName(variante, backend, base);
        const QByteArray actual = statement(variante, backend, base).toUtf8();
        if (renewing()) {
            QFile f(QStringLiteral(GOLDEN_SQL_DIR "/") + name);
            // Truncating leaves no tail of a longer old statement; the next check catches a short
            // write.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(actual), actual.size());
            return;
        }
        compareLines(name, reference(name), actual);
    }

    // The command line prints the statement of the server its --db or --pg names, without
    // connecting: neither the folder nor the server below exists.
    void commandPrintsTheStatement_data() { addStatementRows(); }
    void commandPrintsTheStatement()
    {
        QFETCH(Variante, variante);
        QFETCH(db::Backend, backend);
        QFETCH(BaseFator, base);
        if (renewing())
            QSKIP("the references are being written");
        const estorno::DescricaoVariante& d = estorno::descricao(variante);
        QStringList args{QStringLiteral("sql"), QStringLiteral("--tipo"), QLatin1String(d.tipo), QStringLiteral("--opcao"),
                         QLatin1String(d.opcao)};
        args << (backend == db::Backend::Sqlite
                     ? QStringList{QStringLiteral("--db"), QStringLiteral("/nao/existe/pasta")}
                     : QStringList{QStringLiteral("--pg"), QStringLiteral("host=/nao/existe dbname=x")});
        // Without --base the output must equal the configured text, so leaving the option out is
        // tested too. The class name is needed because the fetched variable base hides the
        // function base().
        if (base != BaseFator::Configurada)
            args << QStringLiteral("--base") << QLatin1String(TstGoldenSql::base(base));
        QByteArray out, err;
        QCOMPARE(run(args, &out, &err), 0);
        QVERIFY2(err.isEmpty(), err.constData());
        compareLines(fileName(variante, backend, base), reference(fileName(variante, backend, base)), out);
    }

    // The basis of the factor concerns the credit statements only: the own-consumption ones are
    // the same text for every basis, so they keep one reference each.
    void consumptionIgnoresTheBasis_data()
    {
        QTest::addColumn<Variante>("variante");
        QTest::addColumn<db::Backend>("backend");
        for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres})
            for (const Variante v : {Variante::SinteticoConsumo, Variante::AnaliticoConsumo})
                QTest::newRow(qPrintable(fileName(v, b, BaseFator::Configurada))) << v << b;
    }
    void consumptionIgnoresTheBasis()
    {
        QFETCH(Variante, variante);
        QFETCH(db::Backend, backend);
        // Compares texts in memory and reads no reference, so this also runs while the files are
        // being renewed.
        const QString configurada = statement(variante, backend, BaseFator::Configurada);
        QCOMPARE(statement(variante, backend, BaseFator::Empresa), configurada);
        QCOMPARE(statement(variante, backend, BaseFator::Estabelecimento), configurada);
        // The credit statements do differ: each basis has its file.
        QVERIFY(statement(Variante::SinteticoCredito, backend, BaseFator::Empresa)
                != statement(Variante::SinteticoCredito, backend, BaseFator::Configurada));
    }

    void wrongCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("no server") << QStringList{"sql", "--tipo", "consumo", "--opcao", "sintetico"} << "informe --db PASTA";
        // Two servers get the same message as none: exactly one has to be named.
        QTest::newRow("both servers") << QStringList{"sql", "--db", "d", "--pg", "x"} << "informe --db PASTA";
        // This row and those after it name one server, so that the server check does not answer
        // first.
        QTest::newRow("type") << QStringList{"sql", "--db", "d", "--tipo", "icms"} << "--tipo é consumo ou credito";
        QTest::newRow("option") << QStringList{"sql", "--db", "d", "--opcao", "resumo"} << "--opcao é sintetico ou analitico";
        QTest::newRow("basis") << QStringList{"sql", "--db", "d", "--base", "cgc"} << "--base é empresa, estabelecimento ou configurada";
        // The relatorio command takes --empresa; sql refuses it instead of ignoring it.
        QTest::newRow("unknown option") << QStringList{"sql", "--db", "d", "--empresa", "1"} << "opção desconhecida: --empresa";
        // clang-format on
    }
    void wrongCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QByteArray out, err;
        // 2 is the exit code for a wrong command line; a crash gives -1 and would not pass.
        QCOMPARE(run(args, &out, &err), 2);
        QVERIFY(out.isEmpty());
        QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
    }
};

QTEST_GUILESS_MAIN(TstGoldenSql)
#include "tst_golden_sql.moc"
