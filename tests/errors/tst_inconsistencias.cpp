/*
 * Drives the window that lists accounting inconsistencies and checks what a user gets from it:
 * grid cells, row count, printed pages, keys and the error shown when a read is denied. Apart from
 * the footer format check, a test adopts the backend of its data row, writes its rows through the
 * fixture and only then constructs the window. Printing is read back in two ways: as text lines
 * from a captured PDF, and as positioned items from the report's document. The scripted driver
 * stands in for the dialogs, so acts have to be registered before the step that opens one.
 */
#include "DisplayListDump.h"
#include "HostFixture.h"
#include "ModuleSetup.h"
#include "PrintCapture.h"
#include "ScriptedDialogs.h"
#include "ServerFaults.h"

#include "errors/GridFooter.h"
#include "grid/DataGrid.h"
#include "report/Document.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>

using db::Backend;

namespace {

// Flattens the model to one string per row, so a whole grid compares in one step and a wrong order
// shows as well as a wrong cell. It takes display text, so a null shows as nothing between two
// bars, as in "5||58|NFE|12|Sem data".
QStringList celulas(const QAbstractItemModel* m)
{
    QStringList linhas;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList c;
        for (int col = 0; col < m->columnCount(); ++col)
            c << m->index(r, col).data().toString();
        linhas << c.join(QLatin1Char('|'));
    }
    return linhas;
}

// Gives the first line that holds the fragment. With no match it returns a text naming the
// fragment, so the comparison fails with a readable message instead of an empty string.
QString linhaCom(const QStringList& linhas, const QString& trecho)
{
    for (const QString& l : linhas)
        if (l.contains(trecho))
            return l;
    return QStringLiteral("<no line with %1>").arg(trecho);
}

// Sixty numbered words: each must come out of the printer, in order.
QString descricaoLonga()
{
    QStringList palavras;
    // Two digits with a leading zero make every word 9 characters long. The text is then 60 * 9 +
    // 59 spaces = 599 characters, and the printed words can be found by one pattern.
    for (int i = 1; i <= 60; ++i)
        palavras << QStringLiteral("palavra%1").arg(i, 2, 10, QLatin1Char('0'));
    return palavras.join(QLatin1Char(' '));
}

} // namespace

// The accounting inconsistency list: grid, footer, printed list and keys, on both backends.
class TstInconsistencias : public QObject {
    Q_OBJECT
    HostFixture m_fx;
    ScriptedDialogs m_driver;
    // Holds the PDFs of the run and is deleted along with the test object.
    QTemporaryDir m_dir;

private slots:
    // The window under test reaches its dialogs through the current ui::Dialogs, so the driver is
    // put there before the first test and taken out before this object, which owns it, is
    // destroyed.
    void initTestCase() { ui::Dialogs::setCurrent(&m_driver); }
    void cleanupTestCase() { ui::Dialogs::setCurrent(nullptr); }
    void init()
    {
        // Some tests register acts that refer to their own local variables, and some compare the
        // dialogs shown exactly, so nothing may carry over from the row before.
        m_driver.clear();
        ModuleSetup::install();
    }
    // Qt Test runs this after each data row, also when a check has failed, so the module and the
    // fixture are released in the reverse of the order of use.
    void cleanup()
    {
        ModuleSetup::remove();
        m_fx.finish();
    }

    void footerFormat_data()
    {
        QTest::addColumn<qint64>("linhas");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nenhuma") << qint64(0) << QStringLiteral("Total:0");
        QTest::newRow("poucas") << qint64(7) << QStringLiteral("Total:7");
        QTest::newRow("milhar") << qint64(1234) << QStringLiteral("Total:1.234");
        QTest::newRow("milhoes") << qint64(1234567) << QStringLiteral("Total:1.234.567");
    }
    void footerFormat()
    {
        QFETCH(qint64, linhas);
        QFETCH(QString, texto);
        // The mask's text is kept, and its comma asks for grouping, which comes out as a dot: 7
        // stays "Total:7" while 1234567 gives "Total:1.234.567".
        QCOMPARE(GridFooter::formatCount(linhas, QStringLiteral("Total:,0")), texto);
    }

    void gridAndFooter_data() { testdb::addBackendRows(); }
    void gridAndFooter()
    {
        const Backend b = m_fx.adopt();
        const QString longa = descricaoLonga();
        // The rows go in out of date order, so that the order seen in the grid must come from the
        // list itself.
        QVERIFY(m_fx.grava(b, 3, QStringLiteral("2024-05-02 00:00:00"), 55, QStringLiteral("NFS"), QStringLiteral("9"),
                           QStringLiteral("Sem conta")));
        QVERIFY(m_fx.grava(b, 3, QStringLiteral("2024-05-01 00:00:00"), 56, QStringLiteral("NFE"), QStringLiteral("10"), longa));
        QVERIFY(m_fx.grava(b, 4, QStringLiteral("2024-05-02 00:00:00"), 57, QStringLiteral("CTE"), QStringLiteral("11"),
                           QStringLiteral("Sem histórico")));
        // Written by direct SQL because it needs a real null in the date, as the next one does in
        // the species.
        QVERIFY(m_fx.exec(
            b, QStringLiteral("INSERT INTO kavro_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, "
                              "documento, descricao_erro) VALUES (5, NULL, 58, 'NFE', '12', 'Sem data')")));
        QVERIFY(m_fx.exec(
            b, QStringLiteral("INSERT INTO kavro_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, "
                              "documento, descricao_erro) VALUES (5, '2024-05-02 00:00:00', 59, NULL, '13', 'Sem espécie')")));

        TF_ProcessarContabilizacaoInconsistencia lista;
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        auto* grade = lista.findChild<QTableView*>(QStringLiteral("cxGrid1DBTableView1"));
        QVERIFY(grade);
        const QAbstractItemModel* m = grade->model();

        // The titles are collected first and compared as one list, which checks their number and
        // order too; the alignment is checked column by column on the way.
        QStringList titulos;
        for (int c = 0; c < m->columnCount(); ++c) {
            titulos << m->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                     Qt::Alignment(Qt::AlignCenter));
        }
        QCOMPARE(titulos, (QStringList{QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
                                       QStringLiteral("Espécie"), QStringLiteral("Documento"), QStringLiteral("Descrição")}));
        // Only the first five widths are fixed; they add up to 491 pixels. The sixth depends on
        // the size of the window and is checked against the viewport below.
        QList<int> larguras;
        for (int c = 0; c < 5; ++c)
            larguras << grade->columnWidth(c);
        QCOMPARE(larguras, (QList<int>{76, 74, 69, 126, 146}));
        // The description takes the rest of the grid.
        QCOMPARE(grade->columnViewportPosition(5) + grade->columnWidth(5), grade->viewport()->width());

        // Rows come by date with the null date last. Within 02/05 the order is CTE, NFS, then the
        // null species; company (4, 3, 5), key (57, 55, 59) and document (11, 9, 13) would each
        // sort otherwise. The long description is cut at 250 characters, which is 25 words with
        // the space after each.
        QCOMPARE(celulas(m),
                 (QStringList{QStringLiteral("3|01/05/2024|56|NFE|10|") + longa.left(250),
                              QStringLiteral("4|02/05/2024|57|CTE|11|Sem histórico"),
                              QStringLiteral("3|02/05/2024|55|NFS|9|Sem conta"),
                              QStringLiteral("5|02/05/2024|59||13|Sem espécie"), QStringLiteral("5||58|NFE|12|Sem data")}));
        // Shows that the text really is longer than the 250 characters the grid keeps; with a
        // shorter one the cut above would prove nothing.
        QCOMPARE(longa.size(), 599);

        auto* total = lista.findChild<QLabel*>(QStringLiteral("cxGrid1DBTableView1CODIGO_EMPRESAFooter"));
        QVERIFY(total && total->isVisible());
        // The label belongs to the company column but counts rows: the five companies 3, 3, 4, 5,
        // 5 would sum to 20, and only three of them differ.
        QCOMPARE(total->text(), QStringLiteral("Total:5"));
        // Under the Empresa column, and nowhere else.
        const int colunaEsquerda = grade->viewport()->mapToGlobal(QPoint(grade->columnViewportPosition(0), 0)).x();
        // Both edges are in screen coordinates, since the label and the grid's viewport are
        // different widgets and their own positions can't be compared directly.
        const int colunaDireita = colunaEsquerda + grade->columnWidth(0);
        const int totalEsquerda = total->mapToGlobal(QPoint(0, 0)).x();
        QVERIFY2(totalEsquerda >= colunaEsquerda && totalEsquerda + total->width() <= colunaDireita,
                 qPrintable(QStringLiteral("%1..%2 in %3..%4")
                                .arg(totalEsquerda)
                                .arg(totalEsquerda + total->width())
                                .arg(colunaEsquerda)
                                .arg(colunaDireita)));
        // The top of the label must be at or below the bottom edge of the grid, so that it covers
        // no row.
        QVERIFY(total->mapToGlobal(QPoint(0, 0)).y() >= grade->mapToGlobal(QPoint(0, grade->height())).y());
    }

    void printedHeader_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("empresa");
        QTest::addColumn<QString>("nome");
        // Two rows for each backend, with and without a current company. printedHeader doesn't
        // fetch the backend column itself; it takes the backend from the fixture's adopt().
        for (Backend b : {Backend::Sqlite, Backend::Postgres}) {
            const QString n = QLatin1String(testdb::backendName(b));
            QTest::newRow(qPrintable(n + "-sem-empresa")) << int(b) << 0 << QStringLiteral("<Todas>");
            // The name is stored as "Indústria Ação Ltda." and printed with only its unaccented
            // letters raised: ú, ç and ã stay small on both backends.
            QTest::newRow(qPrintable(n + "-com-empresa")) << int(b) << 901 << QStringLiteral("INDúSTRIA AçãO LTDA.");
        }
    }
    void printedHeader()
    {
        QFETCH(int, empresa);
        QFETCH(QString, nome);
        const Backend b = m_fx.adopt();
        // Both rows of a backend insert company 901, so one that is already there is removed
        // first.
        QVERIFY(m_fx.exec(b, QStringLiteral("DELETE FROM kavro_fis.empresa WHERE codigo_empresa = 901")));
        QVERIFY(
            m_fx.exec(b, QStringLiteral("INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (901, ?, '1')"),
                      {QStringLiteral("Indústria Ação Ltda.")}));
        // Zero stands for leaving the company unset, and the header must then read "<Todas>".
        if (empresa > 0)
            QVERIFY(m_fx.setEmpresa(b, empresa));
        // Three days behind: the period is the server's date, not the workstation's.
        const qint64 atraso = -3 * 24 * 3600;
        // The shift is -259200 seconds and is in force only while the window is constructed. It is
        // back to 0 before the window is shown and printed, so a period read at print time would
        // give today's date and fail.
        QVERIFY(m_fx.setDeslocamentoRelogio(b, atraso));
        QVERIFY(m_fx.grava(b, 901, QStringLiteral("2024-05-01 00:00:00"), 1, QStringLiteral("NFE"), QStringLiteral("1"),
                           QStringLiteral("x")));

        TF_ProcessarContabilizacaoInconsistencia lista;
        QVERIFY(m_fx.setDeslocamentoRelogio(b, 0));
        lista.show();
        // The data tag is part of the name, so that no row reads the PDF left by another.
        const QString pdf = m_dir.filePath(QStringLiteral("cabecalho-%1.pdf").arg(QTest::currentDataTag()));
        {
            // The block ends the capture before the file is read.
            PrintCapture capture(pdf);
            QTest::mouseClick(lista.B_Imprime, Qt::LeftButton);
        }
        QVERIFY(m_driver.messages.isEmpty());
        const QStringList impresso = PrintCapture::lines(pdf);
        // The same shift applied to the local clock: a run on 10/06 expects 07/06. The period
        // starts and ends on that day, and arg() fills both %1 marks with it.
        const QString dia = QDateTime::currentDateTime().addSecs(atraso).date().toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(linhaCom(impresso, QStringLiteral("Empresa:")), QStringLiteral("Empresa: ") + nome);
        QCOMPARE(linhaCom(impresso, QStringLiteral("Período:")), QStringLiteral("Período: %1 a %1").arg(dia));
    }

    void printedList_data() { testdb::addBackendRows(); }
    void printedList()
    {
        const Backend b = m_fx.adopt();
        const QString longa = descricaoLonga();
        // One description far too long for a line and, in the next row, one with an empty line in
        // it: the two cases where the height of a row depends on its text.
        QVERIFY(m_fx.grava(b, 12, QStringLiteral("2024-06-10 00:00:00"), 4321, QStringLiteral("NFE"), QStringLiteral("000321"),
                           longa));
        QVERIFY(m_fx.grava(b, 12, QStringLiteral("2024-06-11 00:00:00"), 4322, QStringLiteral("CTE"), QStringLiteral("000322"),
                           QStringLiteral("Linha A\n\nLinha C")));

        TF_ProcessarContabilizacaoInconsistencia lista;
        lista.show();
        const QString pdf = m_dir.filePath(QStringLiteral("lista-%1.pdf").arg(QTest::currentDataTag()));
        {
            PrintCapture capture(pdf);
            QTest::mouseClick(lista.B_Imprime, Qt::LeftButton);
        }
        QVERIFY2(m_driver.messages.isEmpty(), qPrintable(m_driver.messages.join('|')));
        const QStringList impresso = PrintCapture::lines(pdf);

        QCOMPARE(linhaCom(impresso, QStringLiteral("Relação")), QStringLiteral("Relação Inconsistências Contabilização"));
        // Column titles printed side by side are read back as a single line, so this checks their
        // order from left to right.
        QCOMPARE(linhaCom(impresso, QStringLiteral("Documento")),
                 QStringLiteral("Empresa Data Chave Espécie Documento Descrição"));
        QVERIFY2(
            linhaCom(impresso, QStringLiteral("4321")).startsWith(QStringLiteral("12 10/06/2024 4321 NFE 000321 palavra01 ")),
            qPrintable(linhaCom(impresso, QStringLiteral("4321"))));
        QCOMPARE(linhaCom(impresso, QStringLiteral("Kavro")),
                 QStringLiteral("Kavro - Sistemas Corporativos - RB Emissão: %1 Pag.: 1")
                     .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));

        // The whole description, not the grid's 250 characters, over as many lines as it needs.
        QStringList lidas;
        // Counts lines that hold a numbered word, not the words. The flag adds 0 or 1 per line, so
        // several words on a line count once.
        int linhasComPalavras = 0;
        for (const QString& l : impresso) {
            const auto achadas = QRegularExpression(QStringLiteral("palavra\\d\\d")).globalMatch(l);
            bool alguma = false;
            for (auto it = achadas; it.hasNext();) {
                lidas << it.next().captured();
                alguma = true;
            }
            linhasComPalavras += alguma;
        }
        // Joining the words in the order they were read must give back the original text, so a
        // word that is lost, repeated or out of place at a line break fails here.
        QCOMPARE(lidas.join(QLatin1Char(' ')), longa);
        QVERIFY2(linhasComPalavras >= 5, qPrintable(QString::number(linhasComPalavras)));

        // The second row starts below the whole description, and keeps its empty line.
        const auto doc = lista.Relatorio.document();
        QCOMPARE(doc->pageCount(), 1);
        QCOMPARE(doc->pageWidth(), report::mm(210.079));
        QCOMPARE(doc->pageHeight(), report::mm(296.863));
        // The -1 marks an item that was not found. Each missing one makes a check below fail,
        // because those ask for a positive position, a larger one or an equal one.
        int yUltimaPalavra = -1, yLinhaA = -1, yLinhaC = -1, yChave2 = -1;
        for (const report::DisplayItem& it : doc->page(0).items) {
            if (it.text.contains(QStringLiteral("palavra60")))
                yUltimaPalavra = it.y;
            if (it.text == QStringLiteral("Linha A"))
                yLinhaA = it.y;
            if (it.text == QStringLiteral("Linha C"))
                yLinhaC = it.y;
            if (it.text == QStringLiteral("4322"))
                yChave2 = it.y;
        }
        // The second row's key must stand lower than the last word of the first description, and
        // level with the first line of its own description.
        QVERIFY2(yUltimaPalavra > 0 && yChave2 > yUltimaPalavra && yLinhaA == yChave2,
                 qPrintable(report::DisplayListDump::page(*doc, 0)));
        // From "Linha A" to "Linha C" is two line steps if the empty line is kept and one if it is
        // dropped. The limit is one and a half times the step between the two rows: if every step
        // were 3000, the limit would be 4500, which 6000 passes and 3000 does not. Multiplying
        // before dividing keeps the integer result exact to one unit.
        QVERIFY2(yLinhaC - yLinhaA > (yLinhaA - yUltimaPalavra) * 3 / 2, qPrintable(report::DisplayListDump::page(*doc, 0)));

        // Where the layout puts its parts, in thousandths of a millimetre from the page's corner
        // (margins of 6.35 mm; the footer stands 19.05 mm above the foot of the page). Heights
        // aside; any width where a label is as wide as its text.
        const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        // Each entry is a regular expression for one drawn item: T for text or L for a rule, then
        // left, top and width, and for text the alignment, font and content. Widths that follow
        // from measuring the text are left as \\d+. The company is "<Todas>" because this test
        // sets none.
        const QStringList esperados{
            QStringLiteral("T 106098 17727 97102 right Arial 14 bold \"Relação Inconsistências Contabilização\""),
            QStringLiteral("L 6615 24606 202142 #000000"),
            QStringLiteral("T 7144 26988 14023 left Arial 9 italic \"Empresa:\""),
            QStringLiteral("T 21960 26988 113242 left Arial 9 italic \"<Todas>\""),
            QStringLiteral("T 8467 31750 12700 left Arial 9 italic \"Período:\""),
            QStringLiteral("T 21960 31750 67733 left Arial 9 italic \"%1 a %1\"").arg(hoje),
            QStringLiteral("L 6350 39158 202142 #000000"),
            QStringLiteral("L 6350 43656 202142 #000000"),
            QStringLiteral("T 7144 39688 \\d+ left Arial 8 \"Empresa\""),
            QStringLiteral("T 19579 39688 \\d+ left Arial 8 \"Data\""),
            QStringLiteral("T 46567 39688 \\d+ left Arial 8 \"Chave\""),
            QStringLiteral("T 55827 39688 \\d+ left Arial 8 \"Espécie\""),
            QStringLiteral("T 92869 39688 \\d+ left Arial 8 \"Documento\""),
            QStringLiteral("T 114300 39688 \\d+ left Arial 8 \"Descrição\""),
            QStringLiteral("T 6879 44450 11113 right Arial 8 \"12\""),
            QStringLiteral("T 19579 44450 16933 left Arial 8 \"10/06/2024\""),
            QStringLiteral("T 37306 44450 17463 right Arial 8 \"4321\""),
            QStringLiteral("T 55563 44450 35983 left Arial 8 \"NFE\""),
            QStringLiteral("T 92869 44450 20638 left Arial 8 \"000321\""),
            QStringLiteral("T 114300 44450 85461 left Arial 8 \"palavra01 .*"),
            QStringLiteral("L 6350 272786 202142 #000000"),
            QStringLiteral("T 6350 273315 52652 left Arial 9 \"Kavro - Sistemas Corporativos - RB\""),
            QStringLiteral("T 144727 273315 \\d+ left Arial 9 \"Emissão:\""),
            QStringLiteral("T 160073 273315 \\d+ left Arial 9 \"%1\"").arg(hoje),
            QStringLiteral("T 185209 273315 \\d+ left Arial 9 \"Pag.:\""),
            QStringLiteral("T \\d+ 273315 \\d+ right Arial 9 \"1\""),
        };
        QStringList desenhados;
        for (const QString& linha : report::DisplayListDump::page(*doc, 0).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QStringList partes = linha.split(QLatin1Char(' '));
            // The height is the fifth field, after kind, left, top and width. Those hold no
            // spaces, so its index is the same for both kinds of item, and joining again restores
            // the spaces inside the text.
            partes.removeAt(4); // the height
            desenhados << partes.join(QLatin1Char(' '));
        }
        for (const QString& esperado : esperados) {
            // The pattern must match the whole line, so a fixed number can't pass as part of a
            // longer one. The order of the items is not checked, and further items are allowed.
            const QRegularExpression re(QRegularExpression::anchoredPattern(esperado));
            QVERIFY2(
                std::any_of(desenhados.cbegin(), desenhados.cend(), [&](const QString& d) { return re.match(d).hasMatch(); }),
                qPrintable(esperado + QStringLiteral("\n") + desenhados.join(QLatin1Char('\n'))));
        }
        // The page number ends where the rules end.
        const QRegularExpression pagina(QStringLiteral("^T (\\d+) 273315 (\\d+) right Arial 9 \"1\"$"));
        // Left plus width must be 6350 + 202142 = 208492, the right end of the rules, however wide
        // the digit is. The list above has already required such an item, so at least one
        // comparison is made.
        for (const QString& d : desenhados)
            if (const auto m = pagina.match(d); m.hasMatch())
                QCOMPARE(m.captured(1).toInt() + m.captured(2).toInt(), 6350 + 202142);
    }

    void keys_data() { testdb::addBackendRows(); }
    void keys()
    {
        const Backend b = m_fx.adopt();
        QVERIFY(m_fx.grava(b, 1, QStringLiteral("2024-05-01 00:00:00"), 1, QStringLiteral("NFE"), QStringLiteral("1"),
                           QStringLiteral("x")));
        TF_ProcessarContabilizacaoInconsistencia lista;
        QString focoAposEnter;
        int colunaAntes = -1, colunaDepois = -1;
        // Runs while execModal() below has the window open. The results go to variables outside
        // and are compared after the window closes.
        m_driver.acts[lista.objectName()] = [&](QDialog* d) {
            auto* grade = d->findChild<QTableView*>(QStringLiteral("cxGrid1DBTableView1"));
            grade->setFocus();
            colunaAntes = grade->currentIndex().column();
            QTest::keyClick(grade, Qt::Key_Return);
            colunaDepois = grade->currentIndex().column();
            // Read before Esc is sent, as Esc closes the window. Esc then goes to the control that
            // has the focus, not to the grid, so it is tested from where Enter led.
            focoAposEnter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        };
        const int resultado = ui::Dialogs::current().execModal(&lista);

        // Enter leaves the grid for the next control (the grid itself is not data-aware).
        QCOMPARE(focoAposEnter, QStringLiteral("B_Sair"));
        // Enter must not also move the current cell sideways within the grid.
        QCOMPARE(colunaDepois, colunaAntes);
        QCOMPARE(resultado, int(QDialog::Rejected)); // Esc
        QVERIFY(!lista.isVisible());
    }

    void formCreateFailure_data() { testdb::addBackendRows(); }
    void formCreateFailure()
    {
        const Backend b = m_fx.adopt();
        QVERIFY(m_fx.exec(b, QStringLiteral("DELETE FROM kavro_fis.empresa WHERE codigo_empresa = 902")));
        QVERIFY(m_fx.exec(
            b,
            QStringLiteral("INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (902, 'Sem acesso', '2')")));
        // With company 902 current, its name has to come from the table whose reading is denied
        // below.
        QVERIFY(m_fx.setEmpresa(b, 902));
        QVERIFY(m_fx.grava(b, 902, QStringLiteral("2024-05-01 00:00:00"), 1, QStringLiteral("NFE"), QStringLiteral("1"),
                           QStringLiteral("x")));
        ServerFaults faults(m_fx);
        QVERIFY(faults.nega(b, QStringLiteral("kavro_fis.empresa"), ServerFaults::Direito::Leitura));
        QString memo;
        // Registered before the window is constructed, because the error is raised in the
        // constructor. The text is copied first, then the click closes the error window and lets
        // construction go on.
        m_driver.acts[QStringLiteral("F_Erro")] = [&](QDialog* d) {
            memo = qobject_cast<TF_Erro*>(d)->Memo1->toPlainText();
            QTest::mouseClick(qobject_cast<TF_Erro*>(d)->SpeedButton1, Qt::LeftButton);
        };

        TF_ProcessarContabilizacaoInconsistencia lista;
        // The right is given back before any comparison, since a failed one returns at once and
        // would leave the table closed to later tests.
        QVERIFY(faults.restaura(b));

        // Reported in the error window; the window was made all the same.
        QCOMPARE(m_driver.shown, QStringList{QStringLiteral("F_Erro")});
        QVERIFY2(memo.contains(QStringLiteral("empresa")), qPrintable(memo));
        QCOMPARE(lista.sEmpresaContabil, QString());
        QCOMPARE(lista.sPeriodoContabil, QString());
        // Only the header's data is lost: company and period stay empty, while the grid still
        // loads its one row.
        QCOMPARE(lista.findChild<QTableView*>(QStringLiteral("cxGrid1DBTableView1"))->model()->rowCount(), 1);
    }
};

// The windows need a QApplication, which this macro creates. The moc file is included after it
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstInconsistencias)
#include "tst_inconsistencias.moc"
