#include "BackendRows.h"
#include "ReportFixture.h"
#include "TestDatabases.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <unistd.h>

// The command line `estornos report ... --csv FILE`: the file as written, parameter errors (exit
// status 2) and database failures in the server's wording (exit status 1).
class TstReportCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::map<db::Backend, db::ConnectionSpec> m_demo;

    struct Result {
        int code = -1;
        QString err;
    };

    static Result cli(const QStringList& args, QString* out = nullptr, const QString& command = QStringLiteral("report"))
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ESTORNOS_CLI), QStringList{command} + args);
        if (!p.waitForFinished(120000))
            return {};
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
    }

    static QStringList connection(const db::ConnectionSpec& endpoint)
    {
        return endpoint.backend == db::Backend::Sqlite ? QStringList{QStringLiteral("--db"), endpoint.sqliteFolder}
                                                       : QStringList{QStringLiteral("--pg"), endpoint.pgConninfo};
    }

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
    void initTestCase()
    {
        testdb::ensureRolePassword();
        QVERIFY(m_dir.isValid());
    }

    void badParameters_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QStringList ok{"--db", "/nonexistent", "--empresa", "1",       "--ano",     "2031",  "--mes",
                             "02",   "--tipo",       "consumo",   "--opcao", "sintetico", "--csv", "/nonexistent/x.csv"};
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
        for (const char* company : {"nan", "1.5", "inf", "1e3", "0", "-1", "2147483648", "99999999999999999999"})
            QTest::newRow(qPrintable(QStringLiteral("company '%1'").arg(QLatin1String(company))))
                << with("--empresa", company) << "--empresa";
        QTest::newRow("unknown type") << with("--tipo", "outro") << "--tipo";
        QTest::newRow("unknown option") << with("--opcao", "outra") << "--opcao";
        QTest::newRow("no output file") << ok.mid(0, ok.size() - 2) << "--csv";
        QTest::newRow("unknown switch") << ok + QStringList{"--mês", "02"} << "--mês";
    }
    void badParameters()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Result r = cli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void shortYearsTaken_data() { testdb::addBackendRows(); }
    // A year of one to four digits is a year (the year 31 is no error), and reads no rows here.
    void shortYearsTaken()
    {
        ReportFixture f(testdb::currentBackend());
        const QString file = m_dir.filePath(
            QStringLiteral("ano-curto-%1.csv").arg(QLatin1String(testdb::backendName(f.backend()))));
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
        ReportFixture f(testdb::currentBackend());
        Nota consumo;
        consumo.emissao = QStringLiteral("2031-02-10 10:00:00");
        consumo.categoria = 2;
        consumo.itens[0].valorContabil = 1234.5;
        consumo.itens[0].icms = 36.0;
        consumo.itens[0].aliquota = QVariant();
        consumo.itens[0].descricao = QStringLiteral("Chapa \"A\", 0,50 mm");
        f.nota(consumo);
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
            entrada.itens << entrada.itens.first() << entrada.itens.first();
            f.nota(entrada);
        }
        const QString stem = m_dir.filePath(QStringLiteral("centavos-%1").arg(QLatin1String(testdb::backendName(f.backend()))));
        auto args = [&](const char* mes, const char* tipo) {
            return connection(f.endpoint())
                   + QStringList{"--empresa", "3", "--ano", "2041", "--mes", mes, "--tipo", tipo, "--opcao", "sintetico"};
        };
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
        QVERIFY2(campos.value(11).startsWith(QLatin1String("83.333333333333")),
                 qPrintable(campos.value(11))); // FATOR, as each server divides
        campos.removeAt(11);
        QCOMPARE(campos.mid(4), (QStringList{"5", "5", "6", "6", "0.03", "0", "0.03", "0.03", "0", ""})); // no MOTIVO_FATOR
        QCOMPARE(printedLine(args("03", "credito"), QStringLiteral("MARÇO")),
                 QStringLiteral("MARÇO 5,00 5,00 6,00 6,00 0,03 0,00 0,03 83,33% 0,03 0,00"));

        r = cli(args("04", "consumo") + QStringList{"--csv", stem + QStringLiteral(".csv")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        campos = lines(stem + QStringLiteral(".csv")).value(1).split(QLatin1Char(','));
        campos.removeAt(7); // FATOR
        QCOMPARE(campos.mid(2), (QStringList{"5", "6", "0.03", "0", "0.03", "0.025"}));
        QCOMPARE(printedLine(args("04", "consumo"), QStringLiteral("ABRIL")),
                 QStringLiteral("ABRIL 5,00 6,00 0,03 0,00 0,03 83,333% 0,03"));
    }

    void failedWriteKeepsEarlierFile_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("formato");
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
        for (int i = 0; i < 600; ++i) {
            Item it;
            it.descricao = QStringLiteral("Produto de descrição longa número %1").arg(i);
            venda.itens << it;
        }
        f.nota(venda);
        QTemporaryDir pasta;
        const QString file = pasta.filePath(QStringLiteral("relatorio.") + formato);
        const QStringList args = QStringList{QStringLiteral("report")} + connection(f.endpoint())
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
        QProcess antes;
        antes.start(QStringLiteral(ESTORNOS_CLI), args);
        QVERIFY(antes.waitForFinished(120000));
        QCOMPARE(antes.exitCode(), 0);
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bom = original.readAll();
        original.close();
        QVERIFY2(bom.size() > 32 * 1024, qPrintable(QString::number(bom.size())));

        QProcess cheio;
        QStringList shell{QStringLiteral("-c"), QStringLiteral("ulimit -f 16; trap '' XFSZ; exec \"$0\" \"$@\""),
                          QStringLiteral(ESTORNOS_CLI)};
        cheio.start(QStringLiteral("bash"), shell + args);
        QVERIFY(cheio.waitForFinished(120000));
        const QString erro = QString::fromUtf8(cheio.readAllStandardError());
        QCOMPARE(cheio.exitCode(), 1);
        QVERIFY2(erro.contains(QStringLiteral("Não foi possível gravar o arquivo")), qPrintable(erro));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), bom);
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("relatorio.") + formato});
    }

    // `info` names the database it read with the conninfo's password masked.
    void infoMasksThePassword()
    {
        ReportFixture f(db::Backend::Postgres);
        QString out;
        const Result r = cli({QStringLiteral("--pg"), f.endpoint().pgConninfo + QStringLiteral(" password='s3gr3do x'")}, &out,
                             QStringLiteral("info"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(out.contains(QStringLiteral("password=****")), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("s3gr3do")) && !r.err.contains(QStringLiteral("s3gr3do")));
    }

    // A folder the user may not write is read as it stands: the report from it is the report
    // from the same files where they may be written, and nothing is created beside them. As root
    // the folder is made read-only by a read-only mount of its own (root writes anywhere else).
    void readOnlyFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("somente-leitura"));
        QString out;
        Result r = cli({folder, QStringLiteral("--scale"), QStringLiteral("1"), QStringLiteral("--year"), QStringLiteral("2031")},
                       &out, QStringLiteral("demo-db"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList report{"--db", folder,   "--empresa", "1",       "--ano",     "2031", "--mes",
                                 "00",   "--tipo", "credito",   "--opcao", "analitico", "--csv"};
        const QString writable = m_dir.filePath(QStringLiteral("gravavel.csv"));
        r = cli(report + QStringList{writable});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);

        const QString readOnly = m_dir.filePath(QStringLiteral("somente-leitura.csv"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        p.setProcessEnvironment(env);
        const QStringList args = QStringList{QStringLiteral("report")} + report + QStringList{readOnly};
        if (geteuid() == 0) {
            p.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                           QStringLiteral("mount --bind -o ro \"$0\" \"$0\" && exec \"$@\""),
                                                           folder, QStringLiteral(ESTORNOS_CLI)}
                                                   + args);
        } else {
            for (const QString& f : files)
                QFile::setPermissions(QDir(folder).filePath(f), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
            p.start(QStringLiteral(ESTORNOS_CLI), args);
        }
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (geteuid() == 0 && err.contains(QStringLiteral("mount:")))
            QSKIP("no read-only mount can be made here");
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        QCOMPARE(lines(readOnly), lines(writable));
        QVERIFY(lines(readOnly).size() > 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), files);
    }

    void pdfCarriesTheCompanyLogo_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("empresa");
        QTest::addColumn<int>("images");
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
        list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        QVERIFY(list.waitForFinished(30000));
        // A header of two lines, then one line per image.
        const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size() - 2, images);
    }

    // The command shows its progress on standard error when that is a terminal, and stays quiet
    // otherwise (scripts read only the result).
    void progressOnlyOnATerminal()
    {
        ReportFixture f(db::Backend::Sqlite);
        Nota venda;
        venda.emissao = QStringLiteral("2043-05-10 10:00:00");
        f.nota(venda);
        const QString file = m_dir.filePath(QStringLiteral("andamento.pdf"));
        const QStringList args = connection(f.endpoint()) + QStringList{"--empresa", "1",         "--ano",  "2043",
                                                                        "--mes",     "05",        "--tipo", "consumo",
                                                                        "--opcao",   "analitico", "--pdf",  file};
        const Result quiet = cli(args);
        QCOMPARE(quiet.code, 0);
        QVERIFY2(!quiet.err.contains(QStringLiteral("Consultando")) && !quiet.err.contains(QStringLiteral("Gravando")),
                 qPrintable(quiet.err));

        QStringList command{QStringLiteral(ESTORNOS_CLI), QStringLiteral("report")};
        command += args;
        for (QString& a : command)
            a = QLatin1Char('\'') + a.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
        QProcess terminal;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        terminal.setProcessEnvironment(env);
        terminal.start(QStringLiteral("script"),
                       {QStringLiteral("-qec"), command.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
        QVERIFY(terminal.waitForFinished(120000));
        QCOMPARE(terminal.exitCode(), 0);
        const QString seen = QString::fromUtf8(terminal.readAllStandardOutput());
        QVERIFY2(seen.contains(QStringLiteral("Consultando o banco de dados"))
                     && seen.contains(QStringLiteral("Gravando: página 1 de 1")),
                 qPrintable(seen));
    }

    void databaseFailure_data() { testdb::addBackendRows(); }
    // A failure of the server is told in its reworded form, with exit status 1 and no file.
    void databaseFailure()
    {
        ReportFixture f(testdb::currentBackend());
        f.exec(QStringLiteral("DROP VIEW kavro_fis.v_nota_saida_icms"));
        const QString file = m_dir.filePath(QStringLiteral("falha-%1.csv").arg(QLatin1String(testdb::backendName(f.backend()))));
        const Result r = cli(connection(f.endpoint())
                             + QStringList{"--empresa", "1", "--ano", "2031", "--mes", "00", "--tipo", "consumo", "--opcao",
                                           "sintetico", "--csv", file});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("não existe no banco de dados")), qPrintable(r.err));
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TstReportCli)
#include "tst_report_cli.moc"
