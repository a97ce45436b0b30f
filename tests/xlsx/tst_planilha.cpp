/*
 * Runs the command-line program as a child process and checks its spreadsheets against CSV output
 * for the same arguments. A small parser here reads the CSV, while an external script turns the
 * workbook into JSON, so the two sides share no reading code. The data functions supply backend,
 * report type and option; the tests turn these into arguments, with the database taken from a
 * cache that is filled at first use. Output goes to one temporary directory under names that
 * differ by test row. Amounts are compared in whole cents wherever sums are involved, so that
 * floating-point noise cannot decide a result.
 */
#include "TestDatabases.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <map>

// The spreadsheets the command line writes, read back by openpyxl: cell types and number formats,
// the title block, the frozen header with its filter, the columns' widths, the listing's totals
// against the CSV of the same run, and the EFD calculation record's numbers against its CSV.
class TstPlanilha : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled by demo() on first use and kept for the whole run, so all rows of one backend read
    // the same database.
    std::map<db::Backend, db::ConnectionSpec> m_demo;

    // The default -1 stands for a run that gave no usable exit code, and so can't be mistaken for
    // an expected 0, 1 or 2.
    struct Result {
        int code = -1;
        QString err;
    };

    // Blocks until the program ends or five minutes pass. Only the exit code and standard error
    // come back, the latter to explain a failed check.
    static Result cli(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An inherited value is kept, even an empty one; the temporary directory steps in only
        // when the variable is absent.
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ESTORNOS_CLI), args);
        // False both on timeout and when the program could not start. The caller then sees -1 with
        // an empty message, and the local QProcess kills a child still running as it is destroyed.
        if (!p.waitForFinished(300000))
            return {};
        // An exit code means something only after a normal exit. Mapping a crash to -1 keeps it
        // from passing as one of the refusals that saidasRecusadas() expects.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
    }

    // The reference stays valid when the other backend is added later, because std::map never
    // moves its elements.
    const db::ConnectionSpec& demo(db::Backend b)
    {
        // Presence is tested with count(), since operator[] would itself insert an empty
        // specification and make the entry look ready.
        if (!m_demo.count(b))
            m_demo[b] = testdb::freshDatabase(b, true, 4);
        return m_demo[b];
    }

    // The option and its value as two separate arguments, so that spaces in a folder or connection
    // string need no quoting. Any backend other than SQLite is treated as PostgreSQL.
    static QStringList connection(const db::ConnectionSpec& e)
    {
        return e.backend == db::Backend::Sqlite ? QStringList{QStringLiteral("--db"), e.sqliteFolder}
                                                : QStringList{QStringLiteral("--pg"), e.pgConninfo};
    }

    // The workbook's first sheet as openpyxl reads it.
    static QJsonObject folha(const QString& arquivo)
    {
        // Cells arrive as objects with "v" for the value, "t" for the type ("s" text, "n" number,
        // "d" date), "f" for the number format and "b" for bold. Beside its rows the sheet carries
        // the frozen cell, the filter range and the column widths.
        QProcess p;
        // Debian's own interpreter, where its openpyxl is (the script's first line names it).
        p.start(QStringLiteral(LER_PLANILHA), {arquivo});
        // The script's own error text goes to the test log, as the empty object returned here
        // can't carry it; callers then fail on their row or number checks.
        if (!p.waitForFinished(300000) || p.exitCode() != 0) {
            qWarning("%s", p.readAllStandardError().constData());
            return {};
        }
        // Every step of this chain yields an empty value when a key is missing or has another
        // type, so malformed JSON ends as an empty object too.
        return QJsonDocument::fromJson(p.readAllStandardOutput())
            .object()
            .value(QStringLiteral("folhas"))
            .toArray()
            .at(0)
            .toObject();
    }

    // Splits the text character by character with one state, inside or outside quotes, because a
    // quoted cell may hold commas and line breaks. For example, "a,""b""",c gives the two cells
    // a,"b" and c. A row is added only when its line break is met, and an unreadable file gives no
    // rows.
    static QList<QStringList> csv(const QString& arquivo)
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString t = QString::fromUtf8(f.readAll());
        QList<QStringList> linhas;
        QStringList linha;
        QString celula;
        bool aspas = false;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t.at(i);
            if (aspas) {
                // Two quotes inside a quoted cell stand for one. The extra step of i skips the
                // second, which would otherwise be taken as the closing quote.
                if (c == QLatin1Char('"') && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('"'))
                    celula += c, ++i;
                else if (c == QLatin1Char('"'))
                    aspas = false;
                else
                    celula += c;
            } else if (c == QLatin1Char('"')) {
                aspas = true;
            } else if (c == QLatin1Char(',')) {
                linha << celula, celula.clear();
            } else if (c == QLatin1Char('\n')) {
                // The row's last cell has no comma after it, so the line break has to store it
                // before the row itself is stored.
                linha << celula, celula.clear();
                linhas << linha, linha.clear();
            } else {
                celula += c;
            }
        }
        return linhas;
    }

    // For cell values and finished sums, where the binary value is what there is to round. Decimal
    // text goes to the other overload: 1.005 * 100 is slightly below 100.5 as a double and would
    // give 100 cents instead of 101.
    static qint64 centavos(double v) { return std::llround(v * 100); }
    // Exact cents of a decimal text, rounded half away from zero.
    static qint64 centavos(const QString& decimal)
    {
        // The sign is set aside so that rounding works on the magnitude: -1.005 becomes 1005
        // thousandths, then 101, then -101. Adding 5 to the negative number would round it the
        // wrong way.
        const bool negativo = decimal.startsWith(QLatin1Char('-'));
        QString t = negativo ? decimal.mid(1) : decimal;
        const qsizetype ponto = t.indexOf(QLatin1Char('.'));
        QString inteiro = ponto < 0 ? t : t.left(ponto);
        QString fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
        // Three digits are enough, since the third alone decides a half. "5" becomes "500", no
        // fraction becomes "000", and "1249" is cut to "124".
        fracao = (fracao + QStringLiteral("000")).left(3);
        qint64 milesimos = inteiro.toLongLong() * 1000 + fracao.toLongLong();
        // Integer division after adding half a cent: 12.345 is 12345 thousandths, and 12350 / 10
        // gives 1235 cents.
        const qint64 c = (milesimos + 5) / 10;
        return negativo ? -c : c;
    }

private slots:
    // Qt Test runs this before the other tests and skips them if it fails. The role's password is
    // thus in place before demo() creates a database.
    void initTestCase()
    {
        testdb::ensureRolePassword();
        QVERIFY(m_dir.isValid());
    }

    // Two backends, two types and two options make eight rows. The backend travels as an int and
    // is cast back in the test.
    void variante_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("opcao");
        for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres})
            for (const char* tipo : {"consumo", "credito"})
                for (const char* opcao : {"sintetico", "analitico"})
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1 %2 %3")
                                       .arg(QLatin1String(testdb::backendName(b)), QLatin1String(tipo), QLatin1String(opcao))))
                        << int(b) << QString::fromLatin1(tipo) << QString::fromLatin1(opcao);
    }

    // Each cell of the sheet against the CSV of the same rows; the totals against the CSV's sums.
    void variante()
    {
        QFETCH(int, backend);
        QFETCH(QString, tipo);
        QFETCH(QString, opcao);
        const db::Backend b = static_cast<db::Backend>(backend);
        // The file name carries all three parameters, so a row can't read a workbook or CSV left
        // by another one.
        const QString base = m_dir.filePath(QStringLiteral("%1-%2-%3").arg(QLatin1String(testdb::backendName(b)), tipo, opcao));
        const QStringList args = QStringList{QStringLiteral("relatorio")} + connection(demo(b))
                                 + QStringList{"--empresa", "1",  "--ano",  QString::number(QDate::currentDate().year()),
                                               "--mes",     "00", "--tipo", tipo,
                                               "--opcao",   opcao};
        // Two runs with equal arguments except for the output, because the report accepts only one
        // output at a time.
        Result r = cli(args + QStringList{"--csv", base + ".csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli(args + QStringList{"--xlsx", base + ".xlsx"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QList<QStringList> linhasCsv = csv(base + ".csv");
        // A header and at least two data rows, so the comparisons below can't pass on an empty
        // listing.
        QVERIFY(linhasCsv.size() > 2);
        const QStringList colunasCsv = linhasCsv.first();
        const QJsonObject f = folha(base + ".xlsx");
        const QJsonArray linhas = f.value(QStringLiteral("linhas")).toArray();
        QVERIFY(linhas.size() > 8);
        // Row and column count from zero, so texto(1, 0) is cell A2. A missing cell reads as an
        // empty string, and numbers are turned into text for the comparison.
        auto texto = [&](int linha, int coluna) {
            return linhas.at(linha).toArray().at(coluna).toObject().value(QStringLiteral("v")).toVariant().toString();
        };

        // Title block, an empty row, then the header at the seventh row, frozen below it, with the
        // filter on it.
        QCOMPARE(texto(1, 0), QStringLiteral("Empresa:"));
        QVERIFY(!texto(1, 1).isEmpty());
        QCOMPARE(texto(2, 1), QString::number(QDate::currentDate().year()));
        QCOMPARE(texto(3, 1), QStringLiteral("<Todos>"));
        QCOMPARE(texto(4, 1), tipo == QLatin1String("consumo")
                                  ? QStringLiteral("Estornos Consumo Próprio")
                                  : QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas"));
        // A8 is the first cell that scrolls: rows 1 to 7 stay in view, and the header at index 6
        // is the last of them.
        QCOMPARE(f.value(QStringLiteral("congelada")).toString(), QStringLiteral("A8"));
        const QJsonArray cabecalho = linhas.at(6).toArray();
        QVERIFY(f.value(QStringLiteral("filtro")).toString().startsWith(QStringLiteral("A7:")));
        // The filter has to reach the sheet's last row: with 40 rows the range must end in "40".
        QVERIFY2(f.value(QStringLiteral("filtro")).toString().endsWith(QString::number(linhas.size())),
                 qPrintable(f.value(QStringLiteral("filtro")).toString()));

        // The sheet's captions and the CSV's columns they hold.
        const std::map<QString, QString> colunas{{"Mês", "MES"},
                                                 {"Tipo", "TIPO"},
                                                 {"Documento", "DOCUMENTO"},
                                                 {"CFOP", "CFOP"},
                                                 {"Emissão", "DATA_EMISSAO"},
                                                 {"Valor Contábil", "VALOR_CONTABIL"},
                                                 {"Valor ICMS", "VALOR_ICMS"},
                                                 {"Alíq ICMS", "ALIQUOTA_ICMS"},
                                                 {"Crédito", "CREDITO"},
                                                 {"Fator", "FATOR"},
                                                 {"ICMS Estornar", "ICMS_ESTORNAR"},
                                                 {"Estorno", "ESTORNO"},
                                                 {"Empresa", "CODIGO_EMPRESA"}};
        // Both maps use the CSV's column name as key, one giving the position in the sheet and the
        // other in the CSV. Captions without an entry in the table above, such as the description,
        // are left out of the cell comparison.
        std::map<QString, int> naFolha, noCsv;
        for (int c = 0; c < cabecalho.size(); ++c) {
            const QJsonObject x = cabecalho.at(c).toObject();
            QCOMPARE(x.value(QStringLiteral("t")).toString(), QStringLiteral("s"));
            QVERIFY(x.value(QStringLiteral("b")).toBool());
            const auto it = colunas.find(x.value(QStringLiteral("v")).toString());
            if (it != colunas.end()) {
                naFolha[it->second] = c;
                noCsv[it->second] = int(colunasCsv.indexOf(it->second));
                QVERIFY2(noCsv[it->second] >= 0, qPrintable(it->second));
            }
        }
        // Later lookups use operator[], which answers column 0 for an absent name, so these two
        // columns are required first.
        QVERIFY(naFolha.count(QStringLiteral("CREDITO")) && naFolha.count(QStringLiteral("FATOR")));
        const bool analitico = opcao == QLatin1String("analitico");
        const QString rotulo = analitico ? QStringLiteral("TIPO") : QStringLiteral("MES");

        // Data rows (not bold) one for one with the CSV's rows, cell by cell; total rows in bold.
        int dados = 0;
        std::map<QString, std::map<QString, qint64>> somasCsv; // month -> column -> cents
        std::map<QString, std::map<QString, qint64>> totaisFolha;
        std::map<QString, QString> estornoDoMes;       // month -> the CSV's amount to reverse
        std::map<QString, qint64> totalMes;            // month -> the sheet's month total
        std::map<QString, long double> somasSintetico; // exact enough for a year of twelve or 24 rows
        QList<qint64> totalSintetico;
        for (int l = 7; l < linhas.size(); ++l) {
            const QJsonArray linha = linhas.at(l).toArray();
            bool negrito = false;
            // Empty cells aren't objects and are passed over. One bold cell is enough to make the
            // row a total.
            for (const QJsonValue& c : linha)
                negrito = negrito || (c.isObject() && c.toObject().value(QStringLiteral("b")).toBool());
            if (negrito) {
                const QString mes = texto(l, naFolha.count(QStringLiteral("MES")) ? naFolha[QStringLiteral("MES")] : 0);
                // Where a total row keeps its label: in the type column for the analytic listing,
                // in the column right of the month for the synthetic one.
                const QString r = linha.at(analitico ? naFolha[rotulo] : naFolha[rotulo] + 1).toObject().value("v").toString();
                // The month's row carries the amount to reverse, while the "Soma de" rows carry
                // partial sums. A month may have several of those, hence the addition: 100.00 and
                // 50.00 make 15000 cents.
                if (analitico && r.startsWith(QStringLiteral("Total Mês"))) {
                    totalMes[mes] = centavos(linha.at(naFolha["ICMS_ESTORNAR"]).toObject().value("v").toDouble());
                } else if (analitico && r.startsWith(QStringLiteral("Soma de "))) {
                    for (const char* campo : {"VALOR_CONTABIL", "VALOR_ICMS"})
                        totaisFolha[mes][campo] += centavos(linha.at(naFolha[campo]).toObject().value("v").toDouble());
                } else if (!analitico) {
                    QCOMPARE(r, QStringLiteral("Total"));
                    // Credit first, then the amount to reverse, the order expected at the end. A
                    // second total row would make four entries and fail that comparison.
                    totalSintetico << centavos(linha.at(naFolha["CREDITO"]).toObject().value("v").toDouble());
                    const QJsonObject e = linha.at(naFolha[tipo == "consumo" ? "ICMS_ESTORNAR" : "ESTORNO"]).toObject();
                    totalSintetico << centavos(e.value("v").toDouble());
                    QCOMPARE(e.value(QStringLiteral("f")).toString(), QStringLiteral("#,##0.00"));
                }
                continue;
            }
            QVERIFY2(dados + 1 < linhasCsv.size(), "more data rows than the CSV has");
            // The CSV's first row is its header, so data row 0 of the sheet pairs with CSV row 1.
            // Total rows don't advance the counter, which keeps the pairs aligned across months.
            const QStringList c = linhasCsv.at(dados + 1);
            ++dados;
            for (const auto& [campo, coluna] : naFolha) {
                const QString valorCsv = c.at(noCsv[campo]);
                const QJsonObject x = linha.at(coluna).toObject();
                const QString t = x.value(QStringLiteral("t")).toString();
                const QString formato = x.value(QStringLiteral("f")).toString();
                // The month's figures show in the month's total rows only.
                const bool doMes = analitico && (campo == "CREDITO" || campo == "FATOR" || campo == "ICMS_ESTORNAR");
                // In the analytic listing the three monthly columns must be blank on data rows
                // even where the CSV has a value.
                if (valorCsv.isEmpty() || doMes) {
                    QVERIFY2(x.isEmpty(), qPrintable(campo));
                    continue;
                }
                const QString onde = QStringLiteral("%1, row %2: '%3'").arg(campo).arg(l + 1).arg(valorCsv);
                if (campo == QLatin1String("DATA_EMISSAO")) {
                    QVERIFY2(t == QLatin1String("d"), qPrintable(onde));
                    QCOMPARE(formato, QStringLiteral("dd/mm/yyyy"));
                    // Only the day is taken from the CSV; the cell must hold midnight, so a date
                    // of 2031-02-05 is expected as 2031-02-05T00:00:00.
                    QCOMPARE(x.value("v").toString(), valorCsv.left(10) + QStringLiteral("T00:00:00"));
                } else if (campo == QLatin1String("MES") || campo == QLatin1String("TIPO") || campo == QLatin1String("DOCUMENTO")
                           || campo == QLatin1String("CFOP")) {
                    // Codes have to stay text: as a number, month "02" would lose its zero.
                    QVERIFY2(t == QLatin1String("s"), qPrintable(onde));
                    QCOMPARE(x.value("v").toString(), valorCsv);
                } else {
                    QVERIFY2(t == QLatin1String("n"), qPrintable(onde));
                    // The tolerance is relative above 1 and absolute below: 0.00025 for 250000,
                    // but 1e-9 for 0.5. A cell rounded to its displayed decimals would therefore
                    // fail when the CSV has more.
                    QVERIFY2(std::abs(x.value("v").toDouble() - valorCsv.toDouble())
                                 <= 1e-9 * std::max(1.0, std::abs(valorCsv.toDouble())),
                             qPrintable(onde));
                    // The percent sign is quoted in the format, so it is printed as plain text and
                    // the spreadsheet doesn't multiply the value by 100.
                    if (campo == QLatin1String("FATOR"))
                        QCOMPARE(formato, tipo == QLatin1String("consumo") ? QStringLiteral("#,##0.000\"%\"")
                                                                           : QStringLiteral("#,##0.00\"%\""));
                    else if (campo == QLatin1String("ALIQUOTA_ICMS"))
                        QCOMPARE(formato, QStringLiteral("#,##0.00\"%\""));
                    else if (campo == QLatin1String("CODIGO_EMPRESA"))
                        QCOMPARE(formato, QStringLiteral("0"));
                    else
                        QVERIFY2(formato == QLatin1String("#,##0.00"), qPrintable(onde + QStringLiteral(" format ") + formato));
                }
            }
            if (analitico) {
                const QString mes = c.at(noCsv["MES"]);
                // Each row is rounded to cents before it is added, so the month's sum is an exact
                // integer.
                for (const char* campo : {"VALOR_CONTABIL", "VALOR_ICMS"})
                    somasCsv[mes][campo] += centavos(c.at(noCsv[campo]));
                const int mesCol = int(colunasCsv.indexOf(QStringLiteral("ICMS_ESTORNAR_MES")));
                const int empresas = int(colunasCsv.indexOf(QStringLiteral("EMPRESAS_MES")));
                // With several companies in the month, the total to match is the one in the
                // month's own column; otherwise the row's amount already is the month's. The value
                // is assigned, not added, so the month's last row stands.
                const bool varias = empresas >= 0 && c.at(empresas).toInt() > 1;
                estornoDoMes[mes] = varias ? c.at(mesCol) : c.at(noCsv["ICMS_ESTORNAR"]);
            } else {
                // The total sums the amounts as they are, and is rounded once, as the printed total is.
                somasSintetico[QStringLiteral("CREDITO")] += c.at(noCsv["CREDITO"]).toDouble();
                somasSintetico[QStringLiteral("ESTORNO")] +=
                    c.at(noCsv[tipo == QLatin1String("consumo") ? "ICMS_ESTORNAR" : "ESTORNO"]).toDouble();
            }
        }
        // Surplus sheet rows were stopped inside the loop; this catches CSV rows that the sheet
        // lacks.
        QCOMPARE(dados, int(linhasCsv.size()) - 1);
        if (analitico) {
            QVERIFY(somasCsv.size() > 1); // several months, each with its totals
            for (const auto& [mes, somas] : somasCsv) {
                for (const auto& [campo, soma] : somas)
                    QCOMPARE(totaisFolha[mes][campo], soma);
                // Tested before the lookup, which would otherwise insert a zero for a missing
                // month and hide the cause.
                QVERIFY2(totalMes.count(mes), qPrintable(mes));
                QCOMPARE(totalMes[mes], centavos(estornoDoMes[mes]));
            }
            // With every CSV month already found, equal sizes mean that the sheet has no month of
            // its own.
            QCOMPARE(totalMes.size(), somasCsv.size());
        } else {
            QCOMPARE(totalSintetico,
                     (QList<qint64>{centavos(double(somasSintetico["CREDITO"])), centavos(double(somasSintetico["ESTORNO"]))}));
        }

        // Widths follow the data: the description is wider than the month's two digits.
        const QJsonObject larguras = f.value(QStringLiteral("larguras")).toObject();
        // Holds for single-letter columns only, 0 for A to 25 for Z, which is why the
        // description's index is checked against 26 before use.
        const auto letra = [](int c) { return QString(QChar(u'A' + c)); };
        QVERIFY(!larguras.isEmpty());
        if (analitico) {
            int descricao = -1;
            for (int c = 0; c < cabecalho.size(); ++c)
                if (cabecalho.at(c).toObject().value("v").toString() == QStringLiteral("Descrição"))
                    descricao = c;
            QVERIFY(descricao >= 0 && descricao < 26);
            // A margin of ten width units, so that a uniform default width can't pass.
            QVERIFY(larguras.value(letra(descricao)).toDouble() > larguras.value(letra(naFolha["MES"])).toDouble() + 10);
        }
    }

    // Exit code 2 goes with a wrong use of the options, 1 with a target that is refused. The
    // message must name what was wrong.
    void saidasRecusadas_data()
    {
        QTest::addColumn<QStringList>("saida");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("standard output") << QStringList{"--xlsx", "-"} << 2 << "--xlsx -";
        QTest::newRow("two outputs") << QStringList{"--xlsx", "a.xlsx", "--csv", "a.csv"} << 2 << "informe uma saída";
        QTest::newRow("a device") << QStringList{"--xlsx", "/dev/null"} << 1 << "/dev/null";
    }
    // The spreadsheet goes to a regular file only, and is the one output asked for.
    void saidasRecusadas()
    {
        QFETCH(QStringList, saida);
        QFETCH(int, codigo);
        QFETCH(QString, mensagem);
        // The database folder is one that these tests don't create, so the refusals are checked
        // without preparing a demo database.
        const Result r = cli(QStringList{"relatorio", "--db", m_dir.filePath("nenhum"), "--empresa", "1", "--ano", "2031",
                                         "--mes", "02", "--tipo", "consumo", "--opcao", "sintetico"}
                             + saida);
        QCOMPARE(r.code, codigo);
        QVERIFY2(r.err.contains(mensagem), qPrintable(r.err));
    }

    // Four rows only, as this export has no synthetic or analytic option.
    void memoria_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("tipo");
        for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres})
            for (const char* tipo : {"consumo", "credito"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(testdb::backendName(b)), QLatin1String(tipo))))
                    << int(b) << QString::fromLatin1(tipo);
    }
    // The calculation record's workbook holds the CSV's numbers as numbers, in the same order,
    // with the decimals they are printed with; no cell of text reads as a number.
    void memoria()
    {
        QFETCH(int, backend);
        QFETCH(QString, tipo);
        const db::Backend b = static_cast<db::Backend>(backend);
        const QString base = m_dir.filePath(QStringLiteral("memoria-%1-%2").arg(QLatin1String(testdb::backendName(b)), tipo));
        // One run writes the text file, the CSV and the workbook together, unlike the report, so
        // both sides come from the same calculation.
        const Result r = cli(QStringList{"efd", "exporta"} + connection(demo(b))
                             + QStringList{"--empresa", "1", "--ano", QString::number(QDate::currentDate().year()), "--mes", "11",
                                           "--tipo", tipo, "--out", base + ".txt", "--csv", base + ".csv", "--xlsx",
                                           base + ".xlsx"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Numbers as printed: points between thousands, a decimal comma, an optional percent sign.
        // "1.234,56", "0,5%" and "12" match; "02" doesn't, so codes with a leading zero count as
        // text. Ungrouped integers stop at 15 digits, which a double still holds exactly.
        static const QRegularExpression numero(QStringLiteral("^-?([0-9]{1,3}(\\.[0-9]{3})+|0|[1-9][0-9]{0,14})(,[0-9]+)?%?$"));
        QList<double> doCsv;
        QStringList decimaisCsv;
        // Leaves out the header row and each row's first column before looking for numbers.
        for (const QStringList& l : csv(base + ".csv").mid(1))
            for (const QString& c : l.mid(1))
                if (numero.match(c.trimmed()).hasMatch()) {
                    QString t = c.trimmed();
                    const bool pct = t.endsWith(QLatin1Char('%'));
                    // The points go before the comma becomes one, or the decimal point would be
                    // removed too: "1.234,56%" turns into 1234.56.
                    t.remove(QLatin1Char('%')).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
                    doCsv << t.toDouble();
                    const QString impresso = c.trimmed();
                    const qsizetype virgula = impresso.indexOf(QLatin1Char(','));
                    // Counts the printed decimals, leaving out the percent sign: "12,345%" has 7
                    // characters with the comma at 2, so 7 - 2 - 1 - 1 gives "3%". "1.234,56"
                    // gives "2".
                    decimaisCsv << QStringLiteral("%1%2")
                                       .arg(virgula < 0 ? 0 : impresso.size() - virgula - 1 - (pct ? 1 : 0))
                                       .arg(pct ? "%" : "");
                }
        // Keeps two nearly empty lists from passing as equal.
        QVERIFY(doCsv.size() > 5);
        const QJsonObject f = folha(base + ".xlsx");
        QList<double> daFolha;
        QStringList decimaisFolha;
        int datas = 0;
        for (const QJsonValue& linha : f.value(QStringLiteral("linhas")).toArray())
            for (const QJsonValue& v : linha.toArray()) {
                const QJsonObject x = v.toObject();
                const QString t = x.value(QStringLiteral("t")).toString();
                // A number stored as text would be absent from the list below; this check names
                // the offending cell directly.
                if (t == QLatin1String("s"))
                    QVERIFY2(!numero.match(x.value("v").toString().trimmed()).hasMatch(), qPrintable(x.value("v").toString()));
                datas += t == QLatin1String("d");
                if (t != QLatin1String("n"))
                    continue;
                daFolha << x.value(QStringLiteral("v")).toDouble();
                const QString formato = x.value(QStringLiteral("f")).toString();
                const qsizetype ponto = formato.indexOf(QLatin1Char('.'));
                // The same notation derived from the cell's format: the part after the point,
                // without the quoted percent sign, has one zero per decimal. #,##0.000"%" gives
                // "3%", and a format without a point gives 0.
                const int decimais = ponto < 0 ? 0 : int(formato.mid(ponto + 1).remove(QStringLiteral("\"%\"")).size());
                decimaisFolha << QStringLiteral("%1%2").arg(decimais).arg(formato.endsWith(QStringLiteral("\"%\"")) ? "%" : "");
            }
        // Length and order count as well as values: a number missing from the sheet shifts the
        // ones after it.
        QCOMPARE(daFolha, doCsv);
        QCOMPARE(decimaisFolha, decimaisCsv);
        QVERIFY(datas > 0); // the record's time at least
    }
};

// Runs the tests without a GUI application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TstPlanilha)
#include "tst_planilha.moc"
