/*
 * Runs the built programs as child processes and checks what a user or script would see: exit
 * status, standard error, standard output and the files left behind. A typical case books invoices
 * in a ReportFixture of its own, turns its endpoint into arguments with connection(), starts the
 * program through cli() and reads the file back with lines(). Cases that need another program, a
 * limit, a terminal or another user start QProcess themselves. The output folder and the demo
 * databases are shared by the whole suite, so file names carry the backend where both write one.
 * Some cases rely on pdftotext, pdfimages, script, bash or unshare being installed.
 */
#include "BackendRows.h"
#include "ReportFixture.h"
#include "TestDatabases.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <grp.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// The command line `estornos relatorio ... --csv FILE`: the file as written, parameter errors (exit
// status 2) and database failures in the server's wording (exit status 1); outputs that are no
// files, standard output, formula-like texts, control characters, and the process's secrets.
class TstReportCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled on first use by pdfCarriesTheCompanyLogo and kept, so the rows for both companies of
    // a backend read the same demo database.
    std::map<db::Backend, db::ConnectionSpec> m_demo;

    // A code of -1 means there was no normal exit: the program did not start, crashed or ran out
    // of time. It can therefore never pass for an expected 0, 1 or 2.
    struct Result {
        int code = -1;
        QString err;
    };

    // Runs one command to its end and returns its status and standard error, and through `out` its
    // standard output. The arguments reach the program as they are, without a shell, so blanks and
    // quotes in them need no escaping.
    static Result cli(const QStringList& args, QString* out = nullptr, const QString& command = QStringLiteral("relatorio"))
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt can write a warning about a missing runtime folder to standard error, which is the
        // text the cases examine, so one is supplied when the environment has none.
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ESTORNOS_CLI), QStringList{command} + args);
        // After two minutes, or when the program cannot be started, the default Result goes back:
        // code -1 and no text.
        if (!p.waitForFinished(120000))
            return {};
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
    }

    // SQLite is addressed by its folder and PostgreSQL by its conninfo. The result goes in front
    // of the report options, which are the same for both.
    static QStringList connection(const db::ConnectionSpec& endpoint)
    {
        return endpoint.backend == db::Backend::Sqlite ? QStringList{QStringLiteral("--db"), endpoint.sqliteFolder}
                                                       : QStringList{QStringLiteral("--pg"), endpoint.pgConninfo};
    }

    // The final newline leaves an empty last piece, which is dropped: "a\nb\n" gives two lines,
    // not three. Empty lines in between are kept. A file that cannot be opened gives one marker
    // line, so that a comparison with expected lines shows the reason.
    static QStringList lines(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no file>")};
        QStringList out = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

private slots:
    // If this fails, Qt Test runs none of the cases, so they may take the output folder for
    // granted.
    void initTestCase()
    {
        testdb::ensureRolePassword();
        QVERIFY(m_dir.isValid());
    }

    void badParameters_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // A complete and well-formed command line, from which each row departs in one point. Its
        // folder does not exist, so a run that got past the argument check would fail for a
        // different reason and with a different message.
        const QStringList ok{"--db", "/nonexistent", "--empresa", "1",       "--ano",     "2031",  "--mes",
                             "02",   "--tipo",       "consumo",   "--opcao", "sintetico", "--csv", "/nonexistent/x.csv"};
        // Replaces the value that follows `option`. The option has to be in the list: for an
        // unknown one indexOf gives -1, and the first element would be overwritten instead.
        auto with = [&](const QString& option, const QString& value) {
            QStringList a = ok;
            a[a.indexOf(option) + 1] = value;
            return a;
        };
        QTest::newRow("month 13") << with("--mes", "13") << "--mes";
        QTest::newRow("month without its zero") << with("--mes", "5") << "--mes";
        QTest::newRow("company not a number") << with("--empresa", "um") << "--empresa";
        QTest::newRow("year not a number") << with("--ano", "20x1") << "--ano";
        // Whole numbers in range only: texts that read as some double are no year or company.
        for (const char* year : {"nan", "inf", "-inf", "1e308", "2031.5", "99999", "0", "-2031", "", "0x7ef"})
            QTest::newRow(qPrintable(QStringLiteral("year '%1'").arg(QLatin1String(year)))) << with("--ano", year) << "--ano";
        // 2147483648 is one above the largest signed 32-bit integer, and the last number does not
        // fit 64 bits either, so both must be turned down rather than wrapped to some other
        // company.
        for (const char* company : {"nan", "1.5", "inf", "1e3", "0", "-1", "2147483648", "99999999999999999999"})
            QTest::newRow(qPrintable(QStringLiteral("company '%1'").arg(QLatin1String(company))))
                << with("--empresa", company) << "--empresa";
        QTest::newRow("unknown type") << with("--tipo", "outro") << "--tipo";
        QTest::newRow("unknown option") << with("--opcao", "outra") << "--opcao";
        // Drops the last two elements, --csv and its file, which leaves a report without any
        // output.
        QTest::newRow("no output file") << ok.mid(0, ok.size() - 2) << "--csv";
        QTest::newRow("unknown switch") << ok + QStringList{"--mês", "02"} << "--mês";
        // The message has to quote the stray word itself, so that the user can tell which argument
        // was not understood.
        QTest::newRow("extra argument") << ok + QStringList{"sobra"} << "argumento a mais: 'sobra'";
        QTest::newRow("argument before the options") << QStringList{"sobra"} + ok << "argumento a mais";
        QTest::newRow("option given twice") << ok + QStringList{"--mes", "03"} << "--mes foi dada mais de uma vez";
        QTest::newRow("pdf to standard output") << ok.mid(0, ok.size() - 2) + QStringList{"--pdf", "-"} << "--pdf -";
        // An escape sequence typed into an argument is shown, not run, in the message.
        QTest::newRow("control characters in an argument") << with("--tipo", "\x1b[2J\rX\n") << "'\\x1b[2J\\rX\\n'";
    }
    void badParameters()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Every row must end with status 2 and name the option or word at fault. The check for raw
        // control characters runs for all rows, though only the last one puts any in.
        const Result r = cli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QChar(0x1b)) && !r.err.contains(QLatin1Char('\r')), qPrintable(r.err));
    }

    void usageErrorsInEveryCommand_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Inside this slot the name stands for the program's path and hides the cli() function.
        const QString cli = QStringLiteral(ESTORNOS_CLI);
        // The options the efd rows have in common. Each row adds its own --efd or --out after
        // them, so the mistake under test is the only one.
        const QStringList month{"--db", "/nonexistent", "--empresa", "1", "--ano", "2031", "--mes", "02", "--tipo", "consumo"};
        QTest::newRow("info, extra") << cli << QStringList{"info", "--db", "/nonexistent", "sobra"} << "argumento a mais";
        QTest::newRow("info, twice") << cli << QStringList{"info", "--db", "/nonexistent", "--db", "/outra"}
                                     << "--db foi dada mais de uma vez";
        QTest::newRow("demo-db, two folders")
            << cli << QStringList{"demo-db", "/nonexistent/a", "/nonexistent/b"} << "argumento a mais: '/nonexistent/b'";
        QTest::newRow("demo-db, twice") << cli << QStringList{"demo-db", "/nonexistent/a", "--scale", "1", "--scale", "2"}
                                        << "--scale foi dada mais de uma vez";
        QTest::newRow("demo-db, partitioned twice")
            << cli << QStringList{"demo-db", "--pg", "dbname=nenhum", "--particionar", "--particionar"}
            << "--particionar foi dada mais de uma vez";
        // Partitioning is accepted only with --pg, so together with a SQLite folder it is a usage
        // error and not silently ignored.
        QTest::newRow("demo-db, partitioned SQLite")
            << cli << QStringList{"demo-db", "/nonexistent/a", "--particionar"} << "--particionar é do PostgreSQL";
        QTest::newRow("demo-db, no years") << cli << QStringList{"demo-db", "/nonexistent/a", "--anos", "0"}
                                           << "--anos vai de 1 a 50";
        QTest::newRow("efd confere, extra") << cli << QStringList{"efd", "confere"} + month + QStringList{"--efd", "x", "sobra"}
                                            << "argumento a mais";
        QTest::newRow("efd mescla, twice") << cli << QStringList{"efd", "mescla"} + month + QStringList{"--efd", "x",     "--out",
                                                                                                        "y",     "--out", "z"}
                                           << "--out foi dada mais de uma vez";
        // 0000 has the required four digits but lies below the first year allowed, so a check of
        // the length alone would let it through.
        QTest::newRow("efd exporta, year 0000")
            << cli << QStringList{"efd",  "exporta", "--db", "/nonexistent", "--empresa", "1",     "--ano",
                                  "0000", "--mes",   "02",   "--tipo",       "consumo",   "--out", "x"}
            << "--ano precisa de um ano de quatro algarismos, de 0001 a 9999";
        // The host program follows the same rules as the command line, though its wording differs
        // a little.
        QTest::newRow("host, extra") << QStringLiteral(ESTORNOS_HOST) << QStringList{"--db", "/nonexistent", "sobra"}
                                     << "argumento a mais: 'sobra'";
        QTest::newRow("host, twice") << QStringLiteral(ESTORNOS_HOST) << QStringList{"--db", "/nonexistent", "--db", "/outra"}
                                     << "a opção --db foi dada mais de uma vez";
    }
    // A word too many or an option given twice is a usage error (exit 2) of every command, before
    // any database work.
    void usageErrorsInEveryCommand()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Started here rather than through cli(), because the program itself varies by row.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets a Qt program with a graphical side start on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(program, args);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(err.contains(message), qPrintable(err));
    }

    void shortYearsTaken_data() { testdb::addBackendRows(); }
    // A year of one to four digits is a year (the year 31 is no error), and reads no rows here.
    void shortYearsTaken()
    {
        // A new fixture holds only the base rows, so the listing is empty whatever the other cases
        // have booked.
        ReportFixture f(testdb::currentBackend());
        const QString file = m_dir.filePath(
            QStringLiteral("ano-curto-%1.csv").arg(QLatin1String(testdb::backendName(f.backend()))));
        // The plus sign and the blanks around 31 are part of the arguments and must be accepted:
        // the values read are company 1 and year 31.
        const Result r = cli(connection(f.endpoint())
                             + QStringList{"--empresa", "+1", "--ano", " 31 ", "--mes", "02", "--tipo", "consumo", "--opcao",
                                           "analitico", "--csv", file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(lines(file).size(), 1); // the header alone
    }

    void csvFile_data() { testdb::addBackendRows(); }
    // Header with the result columns, numbers with a dot and no trailing zeros, dates
    // YYYY-MM-DD HH:MM:SS, text quoted where it holds a comma or a quote, nothing for null; the
    // same file from both servers.
    void csvFile()
    {
        // The expected lines contain invoice ids 1 and 2 and documents 1001 and 1002, which hold
        // only in a new database where these two are the first invoices booked.
        ReportFixture f(testdb::currentBackend());
        Nota consumo;
        consumo.emissao = QStringLiteral("2031-02-10 10:00:00");
        consumo.categoria = 2;
        consumo.itens[0].valorContabil = 1234.5;
        consumo.itens[0].icms = 36.0;
        // A null rate is not left empty in the file: the ALIQUOTA_ICMS cell of this line reads 0.
        consumo.itens[0].aliquota = QVariant();
        // Holds both characters that force quoting. In the file the inner quotes are doubled and
        // the whole cell is quoted, so its commas do not split it.
        consumo.itens[0].descricao = QStringLiteral("Chapa \"A\", 0,50 mm");
        f.nota(consumo);
        // Issued in January and entered in February, so it is listed under month 02 while
        // DATA_EMISSAO still shows January.
        Nota entrada;
        entrada.tipo = 'E';
        entrada.emissao = QStringLiteral("2031-01-30 10:00:00");
        entrada.saidaEntrada = QStringLiteral("2031-02-02 08:00:00");
        entrada.itens[0].material = 500;
        entrada.itens[0].valorContabil = 1000.0;
        entrada.itens[0].icms = 120.0;
        f.nota(entrada);

        const QString file = m_dir.filePath(
            QStringLiteral("analitico-%1.csv").arg(QLatin1String(testdb::backendName(f.backend()))));
        Result r = cli(connection(f.endpoint())
                       + QStringList{"--empresa", "1", "--ano", "2031", "--mes", "02", "--tipo", "consumo", "--opcao",
                                     "analitico", "--csv", file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Both lines carry the month's credit of 120, the ICMS of the input. Nothing here counts
        // as turnover, so the factor is 0 and nothing is reversed. The two commas after 500
        // enclose a null product code.
        QCOMPARE(lines(file),
                 (QStringList{"MES,MES_EXTENSO,TIPO,ORDER_TIPO,DOCUMENTO,ESPECIE,SERIE,DATA_EMISSAO,CATEGORIA,CODIGO_MATERIAL,"
                              "CODIGO_PRODUTO,DESCRICAO_PRODUTO,VALOR_CONTABIL,CST_ICMS,CFOP,BASE_CALCULO_ICMS,ALIQUOTA_ICMS,"
                              "ALIQUOTA_REDUCAO_ICMS,VALOR_ICMS,CODIGO_EMPRESA,SEQUENCIAL_CATEGORIA_PEDIDO,"
                              "DESCRICAO_CATEGORIA_PEDIDO,ID_NOTA_FISCAL,CREDITO,FATOR,ICMS_ESTORNAR",
                              "02,FEVEREIRO,Faturamento - Consumo Próprio,0,1001,NFE,1,2031-02-10 10:00:00,CON,100,P100,"
                              "\"Chapa \"\"A\"\", 0,50 mm\",1234.5,000,5101,100,0,0,36,1,2,Consumo próprio,1,120,0,0",
                              "02,FEVEREIRO,ICMS - INSUMOS Escriturado,2,1002,NFE,1,2031-01-30 10:00:00,CIN,500,,"
                              "Material 500 item 1,1000,000,5101,100,18,0,120,1,1,Compra para industrialização,2,120,0,0"}));

        const QString sintetico = m_dir.filePath(
            QStringLiteral("sintetico-%1.csv").arg(QLatin1String(testdb::backendName(f.backend()))));
        r = cli(connection(f.endpoint())
                + QStringList{"--empresa", "1", "--ano", "2031", "--mes", "02", "--tipo", "credito", "--opcao", "sintetico",
                              "--csv", sintetico});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The credit report of the same invoices: 120 booked less 0 returned gives a credit of
        // 120, and with factor 0 the whole of it is kept. The comma at the end belongs to the null
        // MOTIVO_FATOR.
        QCOMPARE(lines(sintetico),
                 (QStringList{"CODIGO_EMPRESA,ANO,MES,MES_EXTENSO,SAIDA_BENEFICIADAS,MEDIA_SAIDAS,SAIDA_SEM_RETORNO,"
                              "MEDIA_SEM_RETORNO,ESCRITURADO,DEVOLUCAO,CREDITO,FATOR,ESTORNO,CREDITO_APROPRIADO,MOTIVO_FATOR",
                              "1,2031,02,FEVEREIRO,0,0,0,0,120,0,120,0,0,120,"}));
    }

    void printedCents_data() { testdb::addBackendRows(); }
    // A half cent with a repeating factor (0.03 x 5 / 6) prints the exact amount's cent in the PDF
    // of both types, and the CSV carries no binary noise: the same text from both servers.
    void printedCents()
    {
        ReportFixture f(testdb::currentBackend());
        // Builds a one-item invoice for company 3. The invoices differ in the state, the category
        // and `presumido`, which decide the column an amount lands in.
        auto nota = [&](const char* emissao, char tipo, const char* uf, int categoria, int material, QVariant valor,
                        QVariant icms, QVariant presumido) {
            Nota n;
            n.empresa = 3;
            n.tipo = tipo;
            n.emissao = QString::fromLatin1(emissao);
            n.uf = QString::fromLatin1(uf);
            n.categoria = categoria;
            n.itens[0].material = material;
            n.itens[0].valorContabil = valor;
            n.itens[0].icms = icms;
            n.itens[0].presumido = presumido;
            return n;
        };
        // March: a benefited output of 5, an output without return of 6.
        f.nota(nota("2041-03-15 10:00:00", 'S', "PR", 1, 100, 5.0, 18.0, 1.0));
        f.nota(nota("2041-03-15 10:00:00", 'S', "SP", 1, 100, 6.0, 18.0, QVariant()));
        // April: own consumption of 5 in a turnover of 6.
        f.nota(nota("2041-04-15 10:00:00", 'S', "SP", 2, 100, 5.0, 18.0, QVariant()));
        f.nota(nota("2041-04-15 10:00:00", 'S', "SP", 1, 100, 6.0, 18.0, QVariant()));
        // Both months: 0.01 of ICMS booked three times, which a sum of doubles does not add up to 0.03.
        for (const char* dia : {"2041-03-15 10:00:00", "2041-04-15 10:00:00"}) {
            Nota entrada = nota(dia, 'E', "SP", 1, 500, 100.0, 0.01, QVariant());
            // Two more copies of the item make three of 0.01. Times 5/6 the result is exactly
            // 0.025, which rounds up to 0.03. A sum or a factor that falls short by the smallest
            // fraction would print 0,02.
            entrada.itens << entrada.itens.first() << entrada.itens.first();
            f.nota(entrada);
        }
        // March and April write to the same two files, so each must be read before the next
        // command replaces it.
        const QString stem = m_dir.filePath(QStringLiteral("centavos-%1").arg(QLatin1String(testdb::backendName(f.backend()))));
        auto args = [&](const char* mes, const char* tipo) {
            return connection(f.endpoint())
                   + QStringList{"--empresa", "3", "--ano", "2041", "--mes", mes, "--tipo", tipo, "--opcao", "sintetico"};
        };
        // Prints the report as PDF, turns it into text with its layout kept and returns the first
        // line that starts with the month. simplified() reduces the gaps between columns to single
        // blanks. When the command fails, its error text is returned instead, so the comparison
        // shows the cause.
        auto printedLine = [&](const QStringList& a, const QString& month) {
            const Result r = cli(a + QStringList{"--pdf", stem + QStringLiteral(".pdf")});
            if (r.code != 0)
                return r.err;
            QProcess text;
            text.start(QStringLiteral("pdftotext"),
                       {QStringLiteral("-layout"), stem + QStringLiteral(".pdf"), QStringLiteral("-")});
            text.waitForFinished(60000);
            for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n')))
                if (line.simplified().startsWith(month + QLatin1Char(' ')))
                    return line.simplified();
            return QString();
        };

        Result r = cli(args("03", "credito") + QStringList{"--csv", stem + QStringLiteral(".csv")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QStringList campos = lines(stem + QStringLiteral(".csv")).value(1).split(QLatin1Char(','));
        // Only the leading digits are compared, because the two servers end the repeating fraction
        // differently. The cell is then taken out so that the rest can be compared exactly.
        QVERIFY2(campos.value(11).startsWith(QLatin1String("83.333333333333")),
                 qPrintable(campos.value(11))); // FATOR, as each server divides
        campos.removeAt(11);
        QCOMPARE(campos.mid(4), (QStringList{"5", "5", "6", "6", "0.03", "0", "0.03", "0.03", "0", ""})); // no MOTIVO_FATOR
        // The credit report prints the factor with two decimals and the consumption report below
        // with three. Both print the cent as 0,03.
        QCOMPARE(printedLine(args("03", "credito"), QStringLiteral("MARÇO")),
                 QStringLiteral("MARÇO 5,00 5,00 6,00 6,00 0,03 0,00 0,03 83,33% 0,03 0,00"));

        r = cli(args("04", "consumo") + QStringList{"--csv", stem + QStringLiteral(".csv")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        campos = lines(stem + QStringLiteral(".csv")).value(1).split(QLatin1Char(','));
        campos.removeAt(7); // FATOR
        // The consumption CSV keeps the unrounded 0.025, while the credit CSV above already holds
        // 0.03, so the two types round at different places.
        QCOMPARE(campos.mid(2), (QStringList{"5", "6", "0.03", "0", "0.03", "0.025"}));
        QCOMPARE(printedLine(args("04", "consumo"), QStringLiteral("ABRIL")),
                 QStringLiteral("ABRIL 5,00 6,00 0,03 0,00 0,03 83,333% 0,03"));
    }

    void failedWriteKeepsEarlierFile_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("formato");
        // Both formats are tried on both backends, as each has to leave the earlier file alone.
        for (const char* formato : {"pdf", "csv"})
            rowsForEachBackend(QString::fromLatin1(formato), [&](QTestData& row) { row << QString::fromLatin1(formato); });
    }
    // A disk that fills up half-way (a file size limit of 16 KiB on the command line's process):
    // the command fails with the reason, the earlier file stays as it was, and nothing is left beside it.
    void failedWriteKeepsEarlierFile()
    {
        QFETCH(QString, formato);
        ReportFixture f(testdb::currentBackend());
        Nota venda;
        venda.emissao = QStringLiteral("2042-05-10 10:00:00");
        venda.itens.clear();
        // 600 items with long descriptions make the file larger than 32 KiB, twice the limit set
        // below, so that the write breaks off in the middle and not at the very end.
        for (int i = 0; i < 600; ++i) {
            Item it;
            it.descricao = QStringLiteral("Produto de descrição longa número %1").arg(i);
            venda.itens << it;
        }
        f.nota(venda);
        QTemporaryDir pasta;
        const QString file = pasta.filePath(QStringLiteral("relatorio.") + formato);
        // Kept as one list, because the first run gets it directly and the second one through
        // bash.
        const QStringList args = QStringList{QStringLiteral("relatorio")} + connection(f.endpoint())
                                 + QStringList{"--empresa",
                                               "1",
                                               "--ano",
                                               "2042",
                                               "--mes",
                                               "05",
                                               "--tipo",
                                               "consumo",
                                               "--opcao",
                                               "analitico",
                                               QStringLiteral("--") + formato,
                                               file};
        // The first run has no limit and produces the good file that the failed run must not
        // touch.
        QProcess antes;
        antes.start(QStringLiteral(ESTORNOS_CLI), args);
        QVERIFY(antes.waitForFinished(120000));
        QCOMPARE(antes.exitCode(), 0);
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bom = original.readAll();
        original.close();
        // Without this size the second run could fit under the limit and the case would test
        // nothing.
        QVERIFY2(bom.size() > 32 * 1024, qPrintable(QString::number(bom.size())));

        QProcess cheio;
        // bash counts the limit in units of 1024 bytes. Going over it normally kills the process
        // with SIGXFSZ; the empty trap has the signal ignored, exec passes that on, and the write
        // fails with an error the program can report. The word after the script becomes $0, the
        // program, and the rest becomes "$@".
        QStringList shell{QStringLiteral("-c"), QStringLiteral("ulimit -f 16; trap '' XFSZ; exec \"$0\" \"$@\""),
                          QStringLiteral(ESTORNOS_CLI)};
        cheio.start(QStringLiteral("bash"), shell + args);
        QVERIFY(cheio.waitForFinished(120000));
        const QString erro = QString::fromUtf8(cheio.readAllStandardError());
        // Status 1 shows that the program noticed the failed write and ended by itself, rather
        // than being killed.
        QCOMPARE(cheio.exitCode(), 1);
        QVERIFY2(erro.contains(QStringLiteral("Não foi possível gravar o arquivo")), qPrintable(erro));
        // Opened again by name, so a file that was replaced would be read as well as one changed
        // in place.
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), bom);
        // Hidden files are listed too, since a temporary file left behind may have a name that
        // begins with a dot.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("relatorio.") + formato});
    }

    // `info` names the database it read with the conninfo's password masked.
    void infoMasksThePassword()
    {
        // Only PostgreSQL takes a conninfo. The value added to it contains a blank and is
        // therefore quoted, so masking must cover everything up to the closing quote and not stop
        // at the blank.
        ReportFixture f(db::Backend::Postgres);
        QString out;
        const Result r = cli({QStringLiteral("--pg"), f.endpoint().pgConninfo + QStringLiteral(" password='s3gr3do x'")}, &out,
                             QStringLiteral("info"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(out.contains(QStringLiteral("password=****")), qPrintable(out));
        // Both streams are searched, because an error or a warning could repeat the value as
        // easily as the result.
        QVERIFY(!out.contains(QStringLiteral("s3gr3do")) && !r.err.contains(QStringLiteral("s3gr3do")));
        // Taken, with a warning that names the standard ways.
        QVERIFY2(r.err.contains(QStringLiteral("aviso: a senha escrita em --pg")) && r.err.contains(QStringLiteral("PGPASSFILE")),
                 qPrintable(r.err));
        // The fixture's own conninfo must bring no warning, which shows that the warning depends
        // on the written password and not on --pg.
        const Result quiet = cli({QStringLiteral("--pg"), f.endpoint().pgConninfo}, &out, QStringLiteral("info"));
        QVERIFY2(quiet.code == 0 && !quiet.err.contains(QStringLiteral("aviso")), qPrintable(quiet.err));
    }

    // A folder the user may not write is read as it stands: the report from it is the report
    // from the same files where they may be written, and nothing is created beside them. As root
    // the folder is made read-only by a read-only mount of its own (root writes anywhere else).
    void readOnlyFolder()
    {
        // The folder is made by the program's own demo-db command, so the case needs no fixture.
        const QString folder = m_dir.filePath(QStringLiteral("somente-leitura"));
        QString out;
        Result r = cli({folder, QStringLiteral("--scale"), QStringLiteral("1"), QStringLiteral("--year"), QStringLiteral("2031")},
                       &out, QStringLiteral("demo-db"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Ends with --csv, so that each run adds only its own target file.
        const QStringList report{"--db", folder,   "--empresa", "1",       "--ano",     "2031", "--mes",
                                 "00",   "--tipo", "credito",   "--opcao", "analitico", "--csv"};
        const QString writable = m_dir.filePath(QStringLiteral("gravavel.csv"));
        r = cli(report + QStringList{writable});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Listed after the first report, so the comparison at the end shows only what the
        // read-only run adds or removes.
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);

        const QString readOnly = m_dir.filePath(QStringLiteral("somente-leitura.csv"));
        // cli() cannot be used, because as root the program has to be started inside a wrapper.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        p.setProcessEnvironment(env);
        const QStringList args = QStringList{QStringLiteral("relatorio")} + report + QStringList{readOnly};
        if (geteuid() == 0) {
            // unshare -m gives the command a mount table of its own, so the read-only mount is
            // invisible outside and disappears with the process. In the script $0 is the folder,
            // and "$@" is the program with its arguments.
            p.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                           QStringLiteral("mount --bind -o ro \"$0\" \"$0\" && exec \"$@\""),
                                                           folder, QStringLiteral(ESTORNOS_CLI)}
                                                   + args);
        } else {
            // The files lose their write permission so that they cannot be altered, and the folder
            // loses it so that nothing can be created or deleted in it.
            for (const QString& f : files)
                QFile::setPermissions(QDir(folder).filePath(f), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
            p.start(QStringLiteral(ESTORNOS_CLI), args);
        }
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Restored before the first check that can leave the function, because the temporary
        // directory could not delete the folder's files at the end without it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Some environments, such as containers, forbid mounts even to root. That says nothing
        // about the program, so the case is skipped and not failed.
        if (geteuid() == 0 && err.contains(QStringLiteral("mount:")))
            QSKIP("no read-only mount can be made here");
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        QCOMPARE(lines(readOnly), lines(writable));
        // Two reports with nothing but a header would also be equal, so at least one row is
        // required.
        QVERIFY(lines(readOnly).size() > 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), files);
    }

    void pdfCarriesTheCompanyLogo_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("empresa");
        QTest::addColumn<int>("images");
        // The rows are built by hand because the expected image count depends on the company: one
        // for company 1 and none for company 2.
        for (db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres}) {
            const QString n = QLatin1String(testdb::backendName(b));
            QTest::newRow(qPrintable(n + " company with a logo")) << int(b) << 1 << 1;
            QTest::newRow(qPrintable(n + " company without one")) << int(b) << 2 << 0;
        }
    }
    // The PDF's title block carries the chosen company's logo (the demo's company 1 has one,
    // company 2 none): the command line makes that company the session's current one.
    void pdfCarriesTheCompanyLogo()
    {
        QFETCH(int, empresa);
        QFETCH(int, images);
        const db::Backend b = testdb::currentBackend();
        // Made only for the first row of each backend and reused for the second.
        if (!m_demo.count(b))
            m_demo[b] = testdb::freshDatabase(b, true, 4);
        const QString file = m_dir.filePath(
            QStringLiteral("logo-%1-%2.pdf").arg(QLatin1String(testdb::backendName(b))).arg(empresa));
        const Result r = cli(connection(m_demo[b])
                             + QStringList{"--empresa", QString::number(empresa), "--ano",
                                           QString::number(QDate::currentDate().year()), "--mes", "00", "--tipo", "consumo",
                                           "--opcao", "sintetico", "--pdf", file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QProcess list;
        // pdfimages -list prints a table of the images embedded in the PDF, so the logo can be
        // counted without looking at the page.
        list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        QVERIFY(list.waitForFinished(30000));
        // A header of two lines, then one line per image.
        const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // If the tool prints nothing at all, the difference is -2, so a failed listing does not
        // pass for a PDF without a logo.
        QCOMPARE(lines.size() - 2, images);
    }

    // The command shows its progress on standard error when that is a terminal, and stays quiet
    // otherwise (scripts read only the result).
    void progressOnlyOnATerminal()
    {
        ReportFixture f(db::Backend::Sqlite);
        // A single sale keeps the listing to one page, which the expected text "página 1 de 1"
        // below depends on.
        Nota venda;
        venda.emissao = QStringLiteral("2043-05-10 10:00:00");
        f.nota(venda);
        const QString file = m_dir.filePath(QStringLiteral("andamento.pdf"));
        const QStringList args = connection(f.endpoint()) + QStringList{"--empresa", "1",         "--ano",  "2043",
                                                                        "--mes",     "05",        "--tipo", "consumo",
                                                                        "--opcao",   "analitico", "--pdf",  file};
        // Under QProcess standard error is a pipe, so this run must be silent about its progress.
        const Result quiet = cli(args);
        QCOMPARE(quiet.code, 0);
        QVERIFY2(!quiet.err.contains(QStringLiteral("Consultando")) && !quiet.err.contains(QStringLiteral("Gravando")),
                 qPrintable(quiet.err));

        QStringList command{QStringLiteral(ESTORNOS_CLI), QStringLiteral("relatorio")};
        command += args;
        // script takes the command as one string for a shell, so each argument is put in single
        // quotes. A quote inside one closes the text, adds an escaped quote and opens it again:
        // it's becomes 'it'\''s'.
        for (QString& a : command)
            a = QLatin1Char('\'') + a.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
        QProcess terminal;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        terminal.setProcessEnvironment(env);
        // script runs the command on a pseudo-terminal. -q leaves out its own messages, -e passes
        // on the command's exit status, and the recording goes to /dev/null.
        terminal.start(QStringLiteral("script"),
                       {QStringLiteral("-qec"), command.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
        QVERIFY(terminal.waitForFinished(120000));
        QCOMPARE(terminal.exitCode(), 0);
        // On the pseudo-terminal both output streams of the program arrive together, so its
        // standard error is found in script's standard output.
        const QString seen = QString::fromUtf8(terminal.readAllStandardOutput());
        QVERIFY2(seen.contains(QStringLiteral("Consultando o banco de dados"))
                     && seen.contains(QStringLiteral("Gravando: página 1 de 1")),
                 qPrintable(seen));
    }

    void unknownCompany_data() { testdb::addBackendRows(); }
    // A company the database does not have is a wrong argument (exit 2), not a report of zeros.
    void unknownCompany()
    {
        ReportFixture f(testdb::currentBackend());
        // Both formats share one file name. That works because neither may create the file, and
        // each round checks that it does not exist.
        for (const char* format : {"--csv", "--pdf"}) {
            const QString file = m_dir.filePath(QStringLiteral("sem-empresa"));
            const Result r = cli(connection(f.endpoint())
                                 + QStringList{"--empresa", "999", "--ano", "2031", "--mes", "02", "--tipo", "consumo", "--opcao",
                                               "sintetico", QLatin1String(format), file});
            QCOMPARE(r.code, 2);
            // The message must name the company, which sets this apart from the other errors that
            // end with status 2.
            QVERIFY2(r.err.contains(QStringLiteral("a empresa 999 não existe")), qPrintable(r.err));
            QVERIFY(!QFile::exists(file));
        }
    }

    void csvToStandardOutput_data() { testdb::addBackendRows(); }
    // "--csv -" writes the rows to standard output, so that they can be piped: the same bytes as
    // the file, and the count on standard error.
    void csvToStandardOutput()
    {
        ReportFixture f(testdb::currentBackend());
        Nota venda;
        venda.emissao = QStringLiteral("2044-02-10 10:00:00");
        venda.categoria = 2;
        f.nota(venda);
        // Ends with --csv, so the runs below differ only in the target that follows it.
        const QStringList args = connection(f.endpoint()) + QStringList{"--empresa", "1",         "--ano",  "2044",
                                                                        "--mes",     "02",        "--tipo", "consumo",
                                                                        "--opcao",   "analitico", "--csv"};
        const QString file = m_dir.filePath(QStringLiteral("saida-%1.csv").arg(QLatin1String(testdb::backendName(f.backend()))));
        Result r = cli(args + QStringList{file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QString piped;
        r = cli(args + QStringList{QStringLiteral("-")}, &piped);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file is decoded as UTF-8 just as cli() decodes the standard output, so both sides
        // are compared as the same kind of text.
        QCOMPARE(piped, QString::fromUtf8(written.readAll()));
        QVERIFY2(piped.count(QLatin1Char('\n')) >= 2, qPrintable(piped)); // the header and the sale
        // The count goes to standard error with "-" in the place of the file name. On standard
        // output it would end up among the piped rows.
        QVERIFY2(r.err.contains(QStringLiteral("-: ")) && r.err.contains(QStringLiteral("linha(s)")), qPrintable(r.err));
        // The child process inherits this working directory, where a program that took "-" for a
        // name would have created the file.
        QVERIFY(!QFile::exists(QStringLiteral("-")));
        // The word of earlier versions runs the same command, and names the word that replaced it.
        QString antigo;
        r = cli(args + QStringList{QStringLiteral("-")}, &antigo, QStringLiteral("report"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(antigo, piped);
        QVERIFY2(r.err.contains(QStringLiteral("'report' agora se escreve 'relatorio'")), qPrintable(r.err));
    }

    void csvFormulaCells_data() { testdb::addBackendRows(); }
    // Texts a spreadsheet would run as formulas are written as text (an apostrophe in front);
    // numbers stay numbers, a negative one with its minus.
    void csvFormulaCells()
    {
        ReportFixture f(testdb::currentBackend());
        Nota consumo;
        consumo.emissao = QStringLiteral("2045-02-10 10:00:00");
        consumo.categoria = 2;
        consumo.itens.clear();
        // Four texts begin with a character that starts a formula (=, +, - or @). The last one has
        // its hyphen in the middle and must be left unchanged.
        const QStringList descriptions{QStringLiteral("=1+2"), QStringLiteral("+1+2"), QStringLiteral("-2+3"),
                                       QStringLiteral("@SUM(A1)"), QStringLiteral("Chapa - 2 mm")};
        for (int i = 0; i < descriptions.size(); ++i) {
            Item it;
            it.descricao = descriptions.at(i);
            // The text "-2+3" is paired with the amount -12.5, so a single line holds a leading
            // minus that needs the apostrophe and one that must not get it.
            it.valorContabil = i == 2 ? QVariant(-12.5) : QVariant(10.0);
            consumo.itens << it;
        }
        f.nota(consumo);
        const QString file = m_dir.filePath(
            QStringLiteral("formulas-%1.csv").arg(QLatin1String(testdb::backendName(f.backend()))));
        const Result r = cli(connection(f.endpoint())
                             + QStringList{"--empresa", "1", "--ano", "2045", "--mes", "02", "--tipo", "consumo", "--opcao",
                                           "analitico", "--csv", file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList all = lines(file);
        const QStringList header = all.value(0).split(QLatin1Char(','));
        const qsizetype description = header.indexOf(QStringLiteral("DESCRICAO_PRODUTO"));
        const qsizetype amount = header.indexOf(QStringLiteral("VALOR_CONTABIL"));
        QMap<QString, QString> amountOf;
        for (const QString& line : all.mid(1)) {
            // Splitting at commas is enough here, because none of the descriptions contains a
            // comma or a quote.
            const QStringList cells = line.split(QLatin1Char(','));
            amountOf.insert(cells.value(description), cells.value(amount));
        }
        // The map returns its keys sorted, so the order of the rows in the file does not matter.
        // The apostrophe sorts before letters, which puts the four changed texts first.
        QCOMPARE(amountOf.keys(), (QStringList{QStringLiteral("'+1+2"), QStringLiteral("'-2+3"), QStringLiteral("'=1+2"),
                                               QStringLiteral("'@SUM(A1)"), QStringLiteral("Chapa - 2 mm")}));
        QCOMPARE(amountOf.value(QStringLiteral("'-2+3")), QStringLiteral("-12.5"));
    }

    void outputsThatAreNoFiles_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        for (const char* format : {"csv", "pdf"}) {
            // As root /dev/null itself is asked for; otherwise a FIFO and a folder stand in for it.
            if (geteuid() == 0)
                QTest::newRow(qPrintable(QStringLiteral("%1 device").arg(QLatin1String(format))))
                    << QString::fromLatin1(format) << QStringLiteral("device") << QStringLiteral("é um dispositivo");
            QTest::newRow(qPrintable(QStringLiteral("%1 fifo").arg(QLatin1String(format))))
                << QString::fromLatin1(format) << QStringLiteral("fifo") << QStringLiteral("é um FIFO");
            QTest::newRow(qPrintable(QStringLiteral("%1 folder").arg(QLatin1String(format))))
                << QString::fromLatin1(format) << QStringLiteral("folder") << QStringLiteral("é uma pasta");
        }
    }
    // A device, a FIFO or a folder as the output is refused with the reason (exit 1) and stays.
    void outputsThatAreNoFiles()
    {
        QFETCH(QString, format);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        ReportFixture f(db::Backend::Sqlite);
        QTemporaryDir dir;
        QString target = QStringLiteral("/dev/null");
        if (kind == QLatin1String("fifo")) {
            target = dir.filePath(QStringLiteral("fila"));
            // Opening a FIFO for writing blocks until somebody reads from it. A program that did
            // not look at the kind first would hang until cli() gives up, and the code would be -1
            // instead of 1.
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            target = dir.filePath(QStringLiteral("pasta"));
            QVERIFY(QDir().mkdir(target));
        }
        // The mode and the inode number are taken before and after the run. A target that was
        // deleted, or replaced by a new file of the same name, would differ in one of them. lstat
        // is used so that a symbolic link put in its place would show as well.
        struct stat before {};
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &before), 0);
        const Result r = cli(connection(f.endpoint())
                             + QStringList{"--empresa", "1", "--ano", "2031", "--mes", "00", "--tipo", "consumo", "--opcao",
                                           "sintetico", QStringLiteral("--") + format, target});
        QCOMPARE(r.code, 1);
        // The message has to give both the reason and the path, so that the user sees which output
        // was refused.
        QVERIFY2(r.err.contains(reason) && r.err.contains(target), qPrintable(r.err));
        struct stat after {};
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
    }

    void controlCharactersEscaped_data() { testdb::addBackendRows(); }
    // Texts of the database and file names reach the terminal with their control characters
    // shown as escapes, never as they are.
    void controlCharactersEscaped()
    {
        // The company added below stays in the database, so this case uses a fixture of its own.
        ReportFixture f(testdb::currentBackend());
        // The SQL function that turns a code into a character is char in SQLite and CHR in
        // PostgreSQL.
        const QString esc = f.backend() == db::Backend::Sqlite ? QStringLiteral("char(27)") : QStringLiteral("CHR(27)");
        // Inserts a name with the sequences that clear a screen and set a window title, followed
        // by a carriage return. arg() fills both places of %1 with the escape character, and the
        // word char_cr is replaced by the carriage return afterwards.
        f.exec(QStringLiteral("INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc) VALUES "
                              "(77, 'EMPRESA ' || %1 || '[2J' || %1 || ']0;titulo' || char_cr, 'X')")
                   .arg(esc)
                   .replace(QStringLiteral("char_cr"),
                            f.backend() == db::Backend::Sqlite ? QStringLiteral("char(13)") : QStringLiteral("CHR(13)")));
        QString out;
        Result r = cli(connection(f.endpoint()), &out, QStringLiteral("info"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The name must still be complete, with each control character spelled out: \x1b for the
        // escape and \r for the carriage return.
        QVERIFY2(out.contains(QStringLiteral("EMPRESA \\x1b[2J\\x1b]0;titulo\\r")), qPrintable(out));
        QVERIFY(!out.contains(QChar(0x1b)) && !out.contains(QLatin1Char('\r')));

        // The folder does not exist, so the write fails and the message has to repeat this name,
        // including its escape sequence and newline.
        const QString file = QStringLiteral("/nonexistent/\x1b[31mvermelho\n.csv");
        r = cli(connection(f.endpoint())
                    + QStringList{"--empresa", "1", "--ano", "2031", "--mes", "02", "--tipo", "consumo", "--opcao", "sintetico",
                                  "--csv", file},
                &out);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("/nonexistent/\\x1b[31mvermelho\\n.csv")), qPrintable(r.err));
        QVERIFY(!r.err.contains(QChar(0x1b)));
    }

    void noCoreDumpWithAPassword_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("estornos") << QStringLiteral(ESTORNOS_CLI);
        QTest::newRow("estornos-host") << QStringLiteral(ESTORNOS_HOST);
    }
    // While the program waits for a server with the password in memory, it can leave no core dump:
    // its core size limit is zero, and it is not dumpable, which gives its /proc files to root (as
    // root, the program runs as nobody, so that the owner tells).
    void noCoreDumpWithAPassword()
    {
        QFETCH(QString, program);
        // A plain listening socket plays the server. It accepts the connection and never answers,
        // which holds the program at the point where it has read its conninfo and waits.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Port 0 lets the system choose a free one. getsockname then tells which it was, for use
        // in the conninfo.
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 4), 0);
        QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        // The long connect_timeout keeps the client waiting while its /proc files are read. With a
        // short one it could give up and exit first.
        const QString conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=x user=u password=s3gr3do connect_timeout=120")
                                     .arg(ntohs(address.sin_port));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // Hides the cli() function in this slot. The command line needs the info command in front
        // of --pg, while the host takes --pg alone.
        const bool cli = program == QLatin1String(ESTORNOS_CLI);
        const bool asNobody = ::geteuid() == 0;
        if (asNobody) {
            const passwd* nobody = ::getpwnam("nobody");
            QVERIFY(nobody);
            // getpwnam returns a pointer to static storage, so the two numbers are copied and
            // captured by value for use in the child process.
            const uid_t uid = nobody->pw_uid;
            const gid_t gid = nobody->pw_gid;
            // HOME would otherwise still be root's folder, which nobody may not read. The
            // environment is set a second time because QProcess keeps the copy it was given
            // before.
            env.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
            p.setProcessEnvironment(env);
            p.setChildProcessModifier([uid, gid] {
                // Runs in the child between fork and exec. The groups must be dropped before the
                // user, since after setuid the process no longer has the right to change them.
                // _exit ends the child without running the exit handlers it inherited from the
                // test.
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(127);
            });
        }
        p.start(program, cli ? QStringList{QStringLiteral("info"), QStringLiteral("--pg"), conninfo}
                             : QStringList{QStringLiteral("--pg"), conninfo});
        QVERIFY(p.waitForStarted());
        // The program has connected and waits for the server's answer.
        pollfd waiting{listener, POLLIN, 0};
        // accept alone would wait forever if the program failed early, so poll limits the wait to
        // two minutes.
        QVERIFY2(::poll(&waiting, 1, 120000) == 1, "the program never connected");
        // Accepted but never written to, so the program goes on waiting during the checks.
        const int connection = ::accept(listener, nullptr, nullptr);
        // The /proc entry disappears with the process, so the limits and the owner are read before
        // the kill.
        QFile limits(QStringLiteral("/proc/%1/limits").arg(p.processId()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        QString coreLine;
        for (const QString& line : QString::fromLatin1(limits.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Max core file size")))
                coreLine = line.simplified();
        struct stat proc {};
        const bool procSeen = ::stat(QFile::encodeName(QStringLiteral("/proc/%1/status").arg(p.processId())).constData(), &proc)
                              == 0;
        // The process is ended and the sockets are closed before the results are compared, because
        // a failing comparison leaves the function at once and would skip the cleanup.
        p.kill();
        p.waitForFinished();
        ::close(connection);
        ::close(listener);
        // Both limits must be zero. With only the soft one at zero, the process could raise it
        // again up to the hard one.
        QCOMPARE(coreLine, QStringLiteral("Max core file size 0 0 bytes"));
        QVERIFY(procSeen);
        QCOMPARE(proc.st_uid, uid_t(0));
        // Checked for the host only; for the command line, infoMasksThePassword covers the same
        // warning.
        QVERIFY2(cli || QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("aviso: a senha escrita em --pg")),
                 "the host warns about the password too");
    }

    void databaseFailure_data() { testdb::addBackendRows(); }
    // A failure of the server is told in its reworded form, with exit status 1 and no file.
    void databaseFailure()
    {
        ReportFixture f(testdb::currentBackend());
        // The report reads this view, so dropping it makes the statement fail on the server while
        // the arguments are still correct. It is gone for good, which is why the case has its own
        // fixture.
        f.exec(QStringLiteral("DROP VIEW kavro_fis.v_nota_saida_icms"));
        const QString file = m_dir.filePath(QStringLiteral("falha-%1.csv").arg(QLatin1String(testdb::backendName(f.backend()))));
        const Result r = cli(connection(f.endpoint())
                             + QStringList{"--empresa", "1", "--ano", "2031", "--mes", "00", "--tipo", "consumo", "--opcao",
                                           "sintetico", "--csv", file});
        QCOMPARE(r.code, 1);
        // SQLite and PostgreSQL word a missing view differently. The same Portuguese text is
        // expected from both, so the server's own message must have been translated on the way.
        QVERIFY2(r.err.contains(QStringLiteral("não existe no banco de dados")), qPrintable(r.err));
        QVERIFY(!QFile::exists(file));
    }
};

// The main function creates an application object without a graphical part, so the suite itself
// needs no display.
QTEST_GUILESS_MAIN(TstReportCli)
#include "tst_report_cli.moc"
