// CSV cells a spreadsheet opens: a text that begins as a formula would (=, +, -, @, TAB, CR) is
// written with the apostrophe that makes it text; numbers stay numbers, with their sign. The
// report's CSV and filing's CSVs (calculation record, reconciliation) write cells alike.

#include "estorno/queries/CsvWriter.h"
#include "filing/RelatorioSecoes.h"

#include <QBuffer>
#include <QTest>

class TstCsvCells : public QObject {
    Q_OBJECT

private slots:
    void textCell_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        // clang-format off
        QTest::newRow("equals") << "=1+2" << "'=1+2";
        QTest::newRow("plus") << "+1+2" << "'+1+2";
        QTest::newRow("minus") << "-2+3" << "'-2+3";
        QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("tab") << "\tx" << "'\tx";
        QTest::newRow("carriage return, quoted") << "\r=1" << "\"'\r=1\"";
        QTest::newRow("formula with a comma, quoted") << "=HYPERLINK(\"x\",\"y\")" << "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\"";
        QTest::newRow("sign inside") << "Chapa - 2 mm" << "Chapa - 2 mm";
        QTest::newRow("empty") << "" << "";
        // clang-format on
    }
    void textCell()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(estorno::CsvWriter::text(value), written);
    }

    void textOrNumberCell_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        // clang-format off
        QTest::newRow("negative amount") << "-1.705,22" << "\"-1.705,22\"";
        QTest::newRow("percentage") << "12,0394%" << "\"12,0394%\"";
        QTest::newRow("year") << "2031" << "2031";
        QTest::newRow("negative with a dot") << "-9.5" << "-9.5";
        QTest::newRow("a dash alone") << "-" << "'-";
        QTest::newRow("negative money text") << "-R$ 1,00" << "\"'-R$ 1,00\"";
        QTest::newRow("formula of numbers") << "-2+3" << "'-2+3";
        QTest::newRow("formula") << "=1" << "'=1";
        // clang-format on
    }
    void textOrNumberCell()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(estorno::CsvWriter::textOrNumber(value), written);
    }

    // The calculation record's CSV: a text cell from the database that reads as a formula is
    // text; its amounts stay numbers.
    void filingCsv()
    {
        filing::DocumentoSecoes d;
        filing::SecaoRelatorio s;
        s.titulo = QStringLiteral("Documentos");
        s.tabela = true;
        s.cabecalho = QStringList{QStringLiteral("Participante"), QStringLiteral("Valor")};
        s.linhas << QStringList{QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("-9,00")};
        d.secoes << s;
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        filing::gravarCsv(d, out);
        QCOMPARE(QString::fromUtf8(out.data()).split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("SECAO,C1,C2,C3,C4,C5,C6"), QStringLiteral("Documentos,Participante,Valor"),
                              QStringLiteral("Documentos,'=cmd|' /C calc'!A0,\"-9,00\""), QString()}));
    }
};

QTEST_GUILESS_MAIN(TstCsvCells)
#include "tst_csv_cells.moc"
