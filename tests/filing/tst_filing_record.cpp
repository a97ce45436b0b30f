// What the filing tells a reader: the E111 description that states the arithmetic, and the
// calculation record as printed (formulas with the month's figures, what makes the factor, the
// returns with their participant and key, the signatures, the hashes where they belong).

#include "FilingSamples.h"

#include "filing/DescricaoAjuste.h"
#include "filing/Exportacao.h"
#include "filing/MemoriaCalculo.h"
#include "filing/TextoEfd.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace filing;

// QTest::addColumn and QFETCH carry each row's value through Qt's meta-type system, and this
// registers Apuracao there so that a whole assessment can be a test column.
Q_DECLARE_METATYPE(filing::Apuracao)

namespace {

// One company's line in which just the four arguments vary. The averages stay 100 over 200
// whatever factor is passed, so a test that prints that division, like recordAveragesCredit, must
// set averages agreeing with its factor.
LinhaCredito linha(int empresa, const QString& credito, const QString& fator, const QString& estorno)
{
    LinhaCredito l;
    l.empresa = empresa;
    l.credito = credito;
    l.fator = fator;
    l.estorno = estorno;
    l.saidasBeneficiadas = QStringLiteral("100");
    l.mediaSaidas = QStringLiteral("100");
    l.saidaSemRetorno = QStringLiteral("200");
    l.mediaSemRetorno = QStringLiteral("200");
    // The booked credit equals the credit and the returns are zero, so booked minus returned still
    // gives the credit passed in.
    l.escriturado = credito;
    l.devolucao = QStringLiteral("0");
    l.creditoApropriado = QStringLiteral("0");
    return l;
}

// Turns the March own-consumption sample into a credit reversal, keeping the sample's period and
// configuration.
Apuracao credito(const QList<LinhaCredito>& linhas)
{
    Apuracao a = amostra::marco();
    a.tipo = TipoEstorno::Credito;
    // With the own-consumption part emptied, figuras() skips its first branch and sums the company
    // lines alone.
    a.consumo.reset();
    a.credito = linhas;
    return a;
}

// The figures the description reads: the month's amount and credit, as the export sums them.
Exportacao figuras(const Apuracao& a)
{
    // Built by hand rather than by exportar(), so the description can be tested without the export
    // accepting the assessment.
    Exportacao e;
    e.tipo = a.tipo;
    e.ano = a.ano;
    e.mes = a.mes;
    if (a.consumo) {
        // Text that does not parse as an amount counts as zero here instead of stopping the test.
        e.valor = centavosDeTexto(a.consumo->icmsEstornar).value_or(decimal::Decimal());
        e.credito = centavosDeTexto(a.consumo->credito).value_or(decimal::Decimal());
    }
    // Amounts become centavos line by line before they are added, so the total matches the rounded
    // figures printed per company: 700,97 + 1.901,30 = 2.602,27.
    for (const LinhaCredito& l : a.credito) {
        e.valor += centavosDeTexto(l.estorno).value_or(decimal::Decimal());
        e.credito += centavosDeTexto(l.credito).value_or(decimal::Decimal());
    }
    return e;
}

// Opening of the default credit text, expected when the template is empty or gives way. The period
// is fixed, so the rows using it depend on the sample being March 2025.
const QString kPadraoCredito = QStringLiteral("Estorno de crédito de ICMS proporcional às saídas beneficiadas de 03/2025: ");

// Needs the pdftotext program on the PATH; the final "-" sends its text to standard output. The
// default -layout keeps a table row on one line, which the row patterns below rely on. Options
// passed in replace it rather than add to it.
QString pdfParaTexto(const QString& pdf, const QStringList& opcoes = {QStringLiteral("-layout")})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), QStringList(opcoes) << pdf << QStringLiteral("-"));
    // A program that does not start, overruns 60 seconds or exits with an error gives a marker
    // text. The searches then fail on it, and the tests that print the text show why.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext falhou>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The tests share just the temporary directory, which is deleted with the object. Each builds its
// own assessment, so none depends on another having run.
class TstFilingRecord : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the full path for pdfParaTexto(). Each caller needs its own file name, because all
    // the PDFs land in the same directory.
    QString gravar(const DocumentoSecoes& d, const QString& nome)
    {
        const QString arquivo = m_dir.filePath(nome);
        gravarPdf(d, arquivo);
        return arquivo;
    }

private slots:
    void descriptions_data();
    void descriptions();
    void descriptionThroughExport();
    void recordFormulasOwnConsumption();
    void recordAveragesCredit();
    void hashNeverAlone_data();
    void hashNeverAlone();
    void movementHashesInsideTheirColumn();
};

void TstFilingRecord::descriptions_data()
{
    // Each row must stream its values in this column order, and descriptions() fetches them by
    // these names. An empty modelo asks for the default text.
    QTest::addColumn<Apuracao>("apuracao");
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("esperado");

    // The template says "fator ... sobre crédito", yet the expected text is the full product with
    // its result: the phrase around the placeholders is replaced, not just filled in.
    QTest::newRow("own consumption, the shipped phrase")
        << amostra::marco()
        << QStringLiteral("Estorno de crédito por consumo próprio de {MES}/{ANO}: fator {FATOR} sobre crédito de R$ {CREDITO}")
        << QStringLiteral("Estorno de crédito por consumo próprio de 03/2025: fator 24,9995% × crédito de R$ 4.938,26 = "
                          "R$ 1.234,57");
    // The stored factor 23.36580 prints without its last zero, and 700.974 is told as 700,97.
    QTest::newRow("one company") << credito(
        {linha(1, QStringLiteral("3000.00"), QStringLiteral("23.36580"), QStringLiteral("700.974"))})
                                 << QString()
                                 << kPadraoCredito + QStringLiteral("fator 23,3658% × crédito de R$ 3.000,00 = R$ 700,97");
    QTest::newRow("two companies: each factor over its own credit")
        << credito({linha(1, QStringLiteral("3000.00"), QStringLiteral("23.36580"), QStringLiteral("700.974")),
                    linha(2, QStringLiteral("4237.18"), QStringLiteral("44.87130"), QStringLiteral("1901.2953"))})
        << QString()
        << kPadraoCredito
               + QStringLiteral("empresa 1: fator 23,3658% × crédito de R$ 3.000,00 = R$ 700,97; empresa 2: fator 44,8713% × "
                                "crédito de R$ 4.237,18 = R$ 1.901,30; total R$ 2.602,27");
    // Returns above the credit of company 2: said so, deducted, never "crédito de R$ -1.705,22".
    QTest::newRow("negative credit of one company")
        << credito({linha(1, QStringLiteral("3000.00"), QStringLiteral("50"), QStringLiteral("1500.00")),
                    linha(2, QStringLiteral("-1705.22"), QStringLiteral("44.8713"), QStringLiteral("-765.16"))})
        << QStringLiteral("Estorno {MES}/{ANO}: fator {FATOR} sobre crédito de R$ {CREDITO}")
        << QStringLiteral("Estorno 03/2025: empresa 1: fator 50,00% × crédito de R$ 3.000,00 = R$ 1.500,00; empresa 2: fator "
                          "44,8713% × devoluções acima do crédito de R$ 1.705,22 = R$ 765,16 a deduzir; total R$ 734,84");
    // The credits add up below zero: a template that names {CREDITO} gives way to the default.
    QTest::newRow("credits below zero in a template of its own")
        << credito({linha(1, QStringLiteral("1000.00"), QStringLiteral("50"), QStringLiteral("500.00")),
                    linha(2, QStringLiteral("-1500.00"), QStringLiteral("10"), QStringLiteral("-150.00"))})
        << QStringLiteral("Benefício {MES}/{ANO} sobre R$ {CREDITO}")
        << kPadraoCredito
               + QStringLiteral("empresa 1: fator 50,00% × crédito de R$ 1.000,00 = R$ 500,00; empresa 2: fator 10,00% × "
                                "devoluções acima do crédito de R$ 1.500,00 = R$ 150,00 a deduzir; total R$ 350,00");
    // Four companies do not fit in words: the products alone, then a pointer to the record.
    QList<LinhaCredito> quatro;
    // Spelled out with "fator", "crédito de" and each result, four companies would take about 360
    // characters. The short form takes 237: 75 of opening, 4 × 36 for the companies and 18 for the
    // total.
    for (int i = 1; i <= 4; ++i)
        quatro << linha(i, QStringLiteral("12345.67"), QStringLiteral("33.3333"), QStringLiteral("4115.22"));
    QTest::newRow("four companies, told briefly")
        << credito(quatro) << QString()
        << kPadraoCredito
               + QStringLiteral("empresa 1: 33,3333% × R$ 12.345,67; empresa 2: 33,3333% × R$ 12.345,67; empresa 3: "
                                "33,3333% × R$ 12.345,67; empresa 4: 33,3333% × R$ 12.345,67; total R$ 16.460,88");
    QList<LinhaCredito> oito;
    // Even the short form would need 75 + 8 × 36 + 18 = 381 characters here, so just the company
    // numbers and the total 8 × 4.115,22 = 32.921,76 remain.
    for (int i = 1; i <= 8; ++i)
        oito << linha(i, QStringLiteral("12345.67"), QStringLiteral("33.3333"), QStringLiteral("4115.22"));
    QTest::newRow("eight companies, pointed to the record")
        << credito(oito) << QString()
        << kPadraoCredito
               + QStringLiteral("fator e crédito de cada empresa (1, 2, 3, 4, 5, 6, 7, 8) na memória de cálculo: total "
                                "R$ 32.921,76");
    // The calculation first shrinks to its pointer form, 51 characters with the space after it,
    // and the cut then leaves 204 of the 300 x's.
    QTest::newRow("a template longer than the field, cut at 255")
        << amostra::marco() << QStringLiteral("{CALCULO} ") + QString(300, QLatin1Char('x'))
        << (QStringLiteral("fator e crédito na memória de cálculo: R$ 1.234,57 ") + QString(300, QLatin1Char('x'))).left(255);
}

void TstFilingRecord::descriptions()
{
    QFETCH(Apuracao, apuracao);
    QFETCH(QString, modelo);
    QFETCH(QString, esperado);
    AjusteEstorno ajuste;
    ajuste.descricao = modelo;
    // The same assessment feeds both arguments, so the factors in the text and the totals from
    // figuras() belong together.
    const QString texto = descricaoAjuste(apuracao, figuras(apuracao), ajuste);
    QCOMPARE(texto, esperado);
    // Checked on each row besides the exact text, so a new row with an overlong expected text
    // fails too.
    QVERIFY(texto.size() <= 255);
    QVERIFY2(!texto.contains(QStringLiteral("R$ -")), qPrintable(texto));
    QCOMPARE(limparTexto(texto), texto); // nothing the file would not take
}

// The export files the description, in ISO-8859-1 (the multiplication sign is a Latin-1 letter).
void TstFilingRecord::descriptionThroughExport()
{
    Apuracao a = amostra::marco();
    // An empty template makes the export fall back to the default own-consumption sentence.
    a.configuracao.ajustes.first().descricao.clear();
    const Exportacao e = exportar(a);
    // An empty motivo means the export gave no reason for refusing. QCOMPARE leaves the test on
    // failure, so first() below is not reached with an empty list after a refusal.
    QCOMPARE(e.motivo, QString());
    // The amount field has no thousands separator, 1234,57, while the same amount inside the
    // description reads 1.234,57.
    QCOMPARE(e.linhas.first(), QStringLiteral("|E111|SP010309|Estorno de crédito de ICMS por consumo próprio de 03/2025: fator "
                                              "24,9995% × crédito de R$ 4.938,26 = R$ 1.234,57|1234,57|"));
    // The literal is split after \xe9 because a hex escape takes in every hex digit that follows,
    // and the "d" of "dito" is one. In UTF-8 both signs would be two bytes, so this also pins the
    // encoding.
    QVERIFY(e.bytes().contains("fator 24,9995% \xd7 cr\xe9"
                               "dito de R$ 4.938,26"));
}

void TstFilingRecord::recordFormulasOwnConsumption()
{
    Apuracao a = amostra::marco();
    // The CFOP rows are chosen to add up to the factor's terms: 600 + 400 = 1.000 of own
    // consumption over two companies, and 2.500 + 1.500 = 4.000 of billing.
    a.saidasPorCfop.append({1, QStringLiteral("5927"), QStringLiteral("600"), QStringLiteral("0")});
    a.saidasPorCfop.append({2, QStringLiteral("5927"), QStringLiteral("400"), QStringLiteral("0")});
    a.saidasPorCfop.append({1, QStringLiteral("5101"), QStringLiteral("0"), QStringLiteral("2500")});
    a.saidasPorCfop.append({1, QStringLiteral("5102"), QStringLiteral("0"), QStringLiteral("1500")});
    // The return's 161,74 is what the record must show deducted from the booked 5.100,00 to reach
    // the credit of 4.938,26.
    Movimento devolucao = amostra::entrada(1, 20, QStringLiteral("1234"), QStringLiteral("1"), QStringLiteral("161.74"),
                                           QStringLiteral("29.960.102/0001-30"), amostra::kChave1);
    a.devolucoes << devolucao;
    const Exportacao e = exportar(a);
    QCOMPARE(e.motivo, QString());
    const QString texto = pdfParaTexto(
        gravar(memoriaDeCalculo(e, QStringLiteral("CONTADOR"), QDateTime(QDate(2025, 4, 2), QTime(10, 0))),
               QStringLiteral("consumo.pdf")));
    // The exact 1.234,565 and the filed 1.234,57 are both expected, so the record shows the half
    // cent being rounded up.
    const QStringList esperados{
        QStringLiteral("1.000,00 ÷ 4.000,00 × 100 = 24,99946742 %"),
        QStringLiteral("5.100,00 - 161,74 = 4.938,26"),
        QStringLiteral("4.938,26 × 24,9995 % = 1.234,57"),
        QStringLiteral("valor exato 1.234,565"),
        // what makes the factor: own consumption and billing by CFOP, a group's subtotal, the total
        QStringLiteral("Composição do fator: saídas do mês por CFOP"),
        QStringLiteral("5.927"),
        QStringLiteral("Subtotal do grupo 5.1xx"),
        QStringLiteral("4.000,00"),
        // the return with its participant and key
        QStringLiteral("participante 29.960.102/0001-30"),
        QStringLiteral("chave 3525 0329 9601 0200 0130 5500 1000 0012 3411 2345 6780"),
        // the signatures
        QStringLiteral("Elaborado por: CONTADOR"),
        QStringLiteral("Revisado por:"),
        QStringLiteral("CRC nº"),
    };
    for (const QString& s : esperados)
        QVERIFY2(texto.contains(s), qPrintable(s + QStringLiteral("\n---\n") + texto));
    // Finding "4.000,00" somewhere is not enough; the pattern ties it to the subtotal's own row,
    // in the billing column, with 0,00 under own consumption.
    QRegularExpression subtotal(QStringLiteral("Subtotal do grupo 5\\.1xx\\s+0,00\\s+4\\.000,00"));
    QVERIFY2(subtotal.match(texto).hasMatch(), qPrintable(texto));
    QRegularExpression total(
        QStringLiteral("Total \\(o demonstrativo: consumo próprio e faturamento\\)\\s+1\\.000,00\\s+4\\.000,00"));
    QVERIFY2(total.match(texto).hasMatch(), qPrintable(texto));
}

// The credit reversal's factor: twelve months per company, those without a stored total left out
// of the count, the averages and the factor.
void TstFilingRecord::recordAveragesCredit()
{
    Apuracao a = credito({linha(1, QStringLiteral("3000.00"), QStringLiteral("50"), QStringLiteral("1500.00"))});
    // These must equal the window's sums over eleven months: 1.650 ÷ 11 = 150 and 3.300 ÷ 11 =
    // 300.
    a.credito.first().mediaSaidas = QStringLiteral("150.000");
    a.credito.first().mediaSemRetorno = QStringLiteral("300.000");
    // The adjustment is switched to the same kind as the assessment that credito() built.
    a.configuracao.ajustes.first().tipo = TipoEstorno::Credito;
    // Nine months of 2024 and three of 2025 make the twelve-month window ending in the assessed
    // March.
    for (int mes = 4; mes <= 12; ++mes)
        a.janelaMedias.append({1, 2024, mes, QStringLiteral("150"), QStringLiteral("300"), false});
    // Null texts stand for a month with no stored total, which differs from a stored zero: the
    // month is still printed, but marked as not counted.
    a.janelaMedias.append({1, 2025, 1, QString(), QString(), false});
    a.janelaMedias.append({1, 2025, 2, QStringLiteral("200"), QStringLiteral("400"), false});
    // The last flag marks the assessed month, printed as coming from the statement. Its 100 and
    // 200 repeat the outgoing figures that linha() sets.
    a.janelaMedias.append({1, 2025, 3, QStringLiteral("100"), QStringLiteral("200"), true});
    const Exportacao e = exportar(a);
    QCOMPARE(e.motivo, QString());
    const QString texto = pdfParaTexto(
        gravar(memoriaDeCalculo(e, QStringLiteral("CONTADOR"), QDateTime(QDate(2025, 4, 2), QTime(10, 0))),
               QStringLiteral("credito.pdf")));
    const QStringList esperados{
        QStringLiteral("Médias de doze meses da empresa 1"),
        QStringLiteral("01/2025 (sem total registrado: não conta)"),
        QStringLiteral("03/2025 (o mês, do demonstrativo)"),
        QStringLiteral("Soma (meses com valor: 11 e 11)"),
        QStringLiteral("média das saídas beneficiadas 150,000 ÷ média das saídas sem retorno 300,000 × 100 = 50,00 %"),
        QStringLiteral("3.000,00 × 50,00 % = 1.500,00"),
    };
    for (const QString& s : esperados)
        QVERIFY2(texto.contains(s), qPrintable(s + QStringLiteral("\n---\n") + texto));
    // 9 × 150 + 200 + 100 and 9 × 300 + 400 + 200: the sums behind the averages.
    QRegularExpression soma(QStringLiteral("Soma \\(meses com valor: 11 e 11\\)\\s+1\\.650,00\\s+3\\.300,00"));
    // Dividing both sums by twelve would give 137,5 and 275, still a factor of 50 %, so the factor
    // alone would not reveal a wrong count. The sums and the count of 11 are checked for that
    // reason.
    QVERIFY2(soma.match(texto).hasMatch(), qPrintable(texto));
}

void TstFilingRecord::hashNeverAlone_data()
{
    QTest::addColumn<int>("devolucoes");
    // Each count of returns moves the last section down by a row: one of them puts the page
    // break right before the hash.
    for (int n = 0; n <= 60; n += 2)
        QTest::addRow("%d returns", n) << n;
}

void TstFilingRecord::hashNeverAlone()
{
    QFETCH(int, devolucoes);
    // The returns get distinct numbers from 100 up and one centavo each, with no participant or
    // key, so they mainly add rows to the record.
    Apuracao a = amostra::marco();
    for (int i = 0; i < devolucoes; ++i)
        a.devolucoes << amostra::entrada(1, 100 + i, QString::number(100 + i), QStringLiteral("1"), QStringLiteral("0.01"),
                                         QString(), QString());
    const Exportacao e = exportar(a);
    const QString texto = pdfParaTexto(
        gravar(memoriaDeCalculo(e, QStringLiteral("CONTADOR"), QDateTime(QDate(2025, 4, 2), QTime(10, 0))),
               QStringLiteral("sozinho-%1.pdf").arg(devolucoes)));
    // pdftotext ends each page with a form feed; skipping empty parts drops the blank piece after
    // the last one.
    const QStringList paginas = texto.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // The checks in the loop run just on pages holding the hash, so without this count a record
    // lacking the hash, or a failed pdftotext, would pass.
    int comHash = 0;
    for (const QString& p : paginas) {
        if (!p.contains(QStringLiteral("SHA-256 das linhas")))
            continue;
        ++comHash;
        // The hash comes with its section's title and the rows around it, signatures included.
        QVERIFY2(p.contains(QStringLiteral("Emissão e responsáveis")) && p.contains(QStringLiteral("Data e hora"))
                     && p.contains(QStringLiteral("Contador responsável")),
                 qPrintable(p));
    }
    QCOMPARE(comHash, 1);
}

// A closing whose lines differ: both hashes print in the item column, in two halves, never over
// the figure columns beside it.
void TstFilingRecord::movementHashesInsideTheirColumn()
{
    const Exportacao e = exportar(amostra::marco());
    // The closing starts as a true copy of this export, then gets another hash and one centavo
    // more, so the record has a difference to print.
    Fechamento f = fechamentoDe(e, QStringLiteral("CONTADOR"), QDateTime(QDate(2025, 4, 2), QTime(10, 0)));
    f.sha256 = QString(64, QLatin1Char('a'));
    f.valor += amostra::centavos(1);
    const QString pdf = gravar(memoriaDeCalculo(e, QStringLiteral("CONTADOR"), QDateTime(QDate(2025, 4, 3), QTime(10, 0)), f),
                               QStringLiteral("movimento.pdf"));
    // -bbox lists each word with its coordinates in points instead of laying out the text.
    const QString bbox = pdfParaTexto(pdf, {QStringLiteral("-bbox")});
    // Points from the page's left edge: the margin (6,35 mm) and the item column (0,8 + 76 mm).
    const double limite = (6.35 + 0.8 + 76.0) / 25.4 * 72.0;
    // Captures the left edge, the right edge and the word itself. Lengths from 32 to 64 let a half
    // and an unbroken hash both match; the loop sorts them out.
    static const QRegularExpression palavra(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([0-9a-f]{32,64})</word>"));
    int metades = 0;
    for (auto it = palavra.globalMatch(bbox); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString hash = m.captured(3);
        // Keeps the halves of the closing's hash, all "a", and the two halves of the current one.
        if (hash != QString(32, QLatin1Char('a')) && hash != e.sha256().left(32) && hash != e.sha256().mid(32))
            continue; // the hash of the lines in the emission section, whose column is wide
        QCOMPARE(hash.size(), 32);
        // The right edge is what counts: a half that starts inside the column could still run over
        // the figures.
        QVERIFY2(m.captured(2).toDouble() < limite, qPrintable(QStringLiteral("%1 ends at %2").arg(hash, m.captured(2))));
        ++metades;
    }
    // Two hashes in two halves each make four. A hash printed whole would be skipped above and
    // leave the count short.
    QCOMPARE(metades, 4);
}

// Supplies main() with the application object. The .moc include below is needed because the
// Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TstFilingRecord)
#include "tst_filing_record.moc"
