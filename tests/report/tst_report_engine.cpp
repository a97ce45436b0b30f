#include "DisplayListDump.h"
#include "ListingFixture.h"

#include "report/DBMemo.h"
#include "report/DateTimePattern.h"
#include "report/Document.h"
#include "report/FormatSettings.h"
#include "report/Label.h"
#include "report/PageStore.h"
#include "report/TextMetrics.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

using namespace report;

namespace {

struct Shown {
    QString text;
    Coord x, y, w, h;
};

QList<Shown> textsOn(const Document& doc, int pageIndex)
{
    QList<Shown> out;
    const Page& page = doc.page(pageIndex);
    for (const DisplayItem& it : page.items)
        if (it.kind == DisplayItem::Kind::Text)
            out.append({it.late == LateValue::None ? it.text : doc.lateText(it.late, page.number), it.x, it.y, it.w, it.h});
    return out;
}

// Texts standing at layout x `x` (a column), top to bottom.
QStringList column(const Document& doc, int pageIndex, Coord x)
{
    QStringList out;
    for (const Shown& s : textsOn(doc, pageIndex))
        if (s.x == x)
            out << s.text;
    return out;
}

// Ys of the detail rows of a page: the value column is at the right of every detail row.
QList<Coord> rowYs(const Document& doc, int pageIndex, Coord valueX)
{
    QList<Coord> out;
    for (const Shown& s : textsOn(doc, pageIndex))
        if (s.x == valueX && s.h == mm(4))
            out << s.y;
    return out;
}

int countOf(const Document& doc, int pageIndex, const QString& text)
{
    int n = 0;
    for (const Shown& s : textsOn(doc, pageIndex))
        n += s.text == text;
    return n;
}

Coord yOf(const Document& doc, int pageIndex, const QString& text)
{
    for (const Shown& s : textsOn(doc, pageIndex))
        if (s.text == text)
            return s.y;
    return -1;
}

const Coord kDocX = mm(6);
const Coord kProductX = mm(35);
const Coord kValueX = mm(65);

} // namespace

class ReportEngineTest : public QObject {
    Q_OBJECT
private slots:
    void init() { FormatSettings::setCurrent(FormatSettings::brazilian()); }

    void goldenFirstPage();
    void autoSizeAndFixedWidth();
    void wideValuesArePrintedWhole_data();
    void wideValuesArePrintedWhole();
    void pageBreaksKeepFooterSpaceAndReprintHeaders();
    void keepTogetherMovesAnInvoice();
    void keepTogetherTakesAlongAHeaderLeftAlone();
    void headersStayWithTheirFirstLine_data();
    void headersStayWithTheirFirstLine();
    void totalsKeepTheLineBeforeThem_data();
    void totalsKeepTheLineBeforeThem();
    void invoiceLongerThanAPageIsSplit();
    void sumsResetPerGroup();
    void groupFooterPrintsTheGroupsLastRow();
    void eventsPerRunAndPerBand();
    void closesTheDataSourceWhenAsked();
    void emptyPipelinePrintsOnePage();
    void memoWrapsWordsAndKeepsEmptyLines();
    void unknownFieldFailsTheRun();
    void paperAndOrientation_data();
    void paperAndOrientation();
    void pageStoreSpillsToDisk();
};

void ReportEngineTest::goldenFirstPage()
{
    ListingFixture f;
    f.addRow(1, 0, 1, QStringLiteral("100"), QStringLiteral("Parafuso"), 10.5);
    f.addRow(1, 0, 1, QStringLiteral("100"), QStringLiteral("Porca"), 1000.25);
    f.addRow(1, 0, 2, QStringLiteral("100"), QStringLiteral("Arruela"), -3.75);
    f.addRow(1, 2, 3, QStringLiteral("200"), QStringLiteral("Frete"), 50);
    const auto doc = f.report->generate();
    QCOMPARE(doc->pageCount(), 1);

    QFile golden(QFINDTESTDATA("golden/first_page.txt"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QString expected = QString::fromUtf8(golden.readAll());
    // The print date and time is the run's own.
    expected.replace(QStringLiteral("<emissao>"),
                     DateTimePattern::format(doc->printDateTime(), QStringLiteral("dd/mm/yyyy h:nn"), FormatSettings::current()));
    const QString actual = DisplayListDump::page(*doc, 0);
    if (actual != expected)
        qWarning().noquote() << "display list:\n" << actual;
    QCOMPARE(actual, expected);
}

void ReportEngineTest::autoSizeAndFixedWidth()
{
    ListingFixture f;
    f.addRow(1, 0, 1, QStringLiteral("100"), QStringLiteral("Um produto de nome comprido demais para a coluna"), 1);
    const auto doc = f.report->generate();
    const Page& page = doc->page(0);
    bool sawTitle = false;
    bool sawWide = false;
    bool sawCaption = false;
    for (const DisplayItem& it : page.items) {
        if (it.text == QStringLiteral("Relatório de Teste")) {
            // Auto size, right-aligned: the box takes the text's width and keeps its right edge.
            const double width = TextMetrics::instance().of(FontSpec(QStringLiteral("Arial"), 10, true)).width(it.text);
            QCOMPARE(it.w, static_cast<Coord>(std::ceil(width - 1e-6)));
            QCOMPARE(it.x + it.w, mm(5 + 40 + 50));
            sawTitle = true;
        }
        if (it.text.startsWith(QStringLiteral("Um produto")) && it.y > mm(20)) {
            // Fixed width, left-aligned: a text wider than its box is printed whole, the box
            // growing to the right from where it starts.
            const double width = TextMetrics::instance().of(FontSpec(QStringLiteral("Arial"), 8)).width(it.text);
            QVERIFY(width > mm(30));
            QCOMPARE(it.x, kProductX);
            QCOMPARE(it.w, static_cast<Coord>(std::ceil(width - 1e-6)));
            sawWide = true;
        }
        if (it.text == QStringLiteral("Produto")) {
            // Fixed width, narrower text: the box stays as designed.
            QCOMPARE(it.x, kProductX);
            QCOMPARE(it.w, mm(30));
            sawCaption = true;
        }
    }
    QVERIFY(sawTitle);
    QVERIFY(sawWide);
    QVERIFY(sawCaption);
}

void ReportEngineTest::wideValuesArePrintedWhole_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("text");
    QTest::newRow("left") << int(Alignment::Left) << QStringLiteral("FEVEREIRO DE DOIS MIL E VINTE E SEIS");
    QTest::newRow("right") << int(Alignment::Right) << QStringLiteral("1.234.567.890.123,45 e mais um tanto");
    QTest::newRow("centre") << int(Alignment::Center) << QStringLiteral("NOVEMBRO NOVEMBRO NOVEMBRO NOVEMBRO");
}

// A value wider than its column keeps every character: its box grows away from the edge it is
// aligned to.
void ReportEngineTest::wideValuesArePrintedWhole()
{
    QFETCH(int, alignment);
    QFETCH(QString, text);
    ListingFixture f;
    f.product->setAlignment(static_cast<Alignment>(alignment));
    f.addRow(1, 0, 1, QStringLiteral("1"), text, 1);
    const auto doc = f.report->generate();
    const double width = TextMetrics::instance().of(FontSpec(QStringLiteral("Arial"), 8)).width(text);
    QVERIFY(width > mm(35));
    bool seen = false;
    for (const DisplayItem& it : doc->page(0).items) {
        if (it.text != text)
            continue;
        seen = true;
        QCOMPARE(it.w, static_cast<Coord>(std::ceil(width - 1e-6)));
        switch (static_cast<Alignment>(alignment)) {
        case Alignment::Left: QCOMPARE(it.x, kProductX); break;
        case Alignment::Right: QCOMPARE(it.x + it.w, kProductX + mm(30)); break;
        case Alignment::Center: QVERIFY(std::abs((it.x + it.w / 2) - (kProductX + mm(15))) <= 1); break;
        }
    }
    QVERIFY(seen);
}

void ReportEngineTest::pageBreaksKeepFooterSpaceAndReprintHeaders()
{
    ListingFixture f;
    for (int i = 1; i <= 29; ++i)
        f.addRow(1, 0, i, QString::number(1000 + i), QStringLiteral("P"), i);
    const auto doc = f.report->generate();
    // Content from 15 mm to 70 mm (the footer's 5 mm kept free); month and type headers take 10 mm,
    // so 11 rows of 4 mm fit under them: 11 + 11 + 7, then the footers and the summary.
    QCOMPARE(doc->pageCount(), 3);
    QCOMPARE(rowYs(*doc, 0, kValueX).size(), 11);
    QCOMPARE(rowYs(*doc, 1, kValueX).size(), 11);
    QCOMPARE(rowYs(*doc, 2, kValueX).size(), 7);
    QCOMPARE(rowYs(*doc, 0, kValueX).last() + mm(4), mm(69));
    for (int page = 1; page < 3; ++page) {
        // The month and type headers come back under the page header of each following page.
        QCOMPARE(yOf(*doc, page, QStringLiteral("JANEIRO")), mm(15));
        QCOMPARE(yOf(*doc, page, QStringLiteral("ENTRADAS")), mm(20));
        QCOMPARE(rowYs(*doc, page, kValueX).first(), mm(25));
    }
    QCOMPARE(column(*doc, 1, kDocX).first(), QStringLiteral("1012"));
    QCOMPARE(countOf(*doc, 0, QStringLiteral("Página 1 de 3")), 1);
    QCOMPARE(countOf(*doc, 2, QStringLiteral("Página 3 de 3")), 1);
    // The page footer stands at the foot of every page.
    QCOMPARE(yOf(*doc, 1, QStringLiteral("Página 2 de 3")), mm(71));
    QCOMPARE(yOf(*doc, 2, QStringLiteral("TOTAL")), mm(25 + 7 * 4 + 5 + 5));
    QCOMPARE(f.typeHeaderPrints, 3);
}

void ReportEngineTest::keepTogetherMovesAnInvoice()
{
    ListingFixture f;
    for (int inv = 1; inv <= 4; ++inv)
        for (int item = 0; item < 3; ++item)
            f.addRow(1, 0, inv, QStringLiteral("NF%1").arg(inv), QStringLiteral("P%1").arg(item), inv * 10 + item);
    const auto doc = f.report->generate();
    // Invoices 1 to 3 take 9 rows (25 to 61 mm); invoice 4 would cross the 70 mm line, so all of
    // its rows go to page 2, under the reprinted headers.
    QCOMPARE(rowYs(*doc, 0, kValueX).size(), 9);
    QCOMPARE(column(*doc, 0, kDocX), (QStringList{QStringLiteral("NF1"), QStringLiteral("NF2"), QStringLiteral("NF3")}));
    QCOMPARE(column(*doc, 1, kDocX), QStringList{QStringLiteral("NF4")});
    QCOMPARE(rowYs(*doc, 1, kValueX), (QList<Coord>{mm(25), mm(29), mm(33)}));
    QCOMPARE(yOf(*doc, 1, QStringLiteral("NF4")), mm(25));
    QCOMPARE(countOf(*doc, 0, QStringLiteral("40,00")), 0);
    // The page footer of page 1 was not moved with the block.
    QCOMPARE(countOf(*doc, 0, QStringLiteral("Página 1 de 2")), 1);
    QCOMPARE(countOf(*doc, 1, QStringLiteral("Página 1 de 2")), 0);
}

void ReportEngineTest::keepTogetherTakesAlongAHeaderLeftAlone()
{
    ListingFixture f;
    for (int inv = 1; inv <= 2; ++inv)
        for (int item = 0; item < 4; ++item)
            f.addRow(1, 0, inv, QStringLiteral("NF%1").arg(inv), QStringLiteral("P"), 1);
    f.addRow(1, 2, 3, QStringLiteral("NF3"), QStringLiteral("P"), 1);
    f.addRow(1, 2, 3, QStringLiteral("NF3"), QStringLiteral("P"), 1);
    const auto doc = f.report->generate();
    // 8 rows end at 57 mm, the type footer at 62 mm; the "SAÍDAS" header would fit (62 to 67 mm)
    // but its first invoice would not: the header goes to the next page with it.
    QCOMPARE(countOf(*doc, 0, QStringLiteral("SAÍDAS")), 0);
    QCOMPARE(countOf(*doc, 1, QStringLiteral("SAÍDAS")), 1);
    QCOMPARE(yOf(*doc, 1, QStringLiteral("JANEIRO")), mm(15));
    QCOMPARE(yOf(*doc, 1, QStringLiteral("SAÍDAS")), mm(20));
    QCOMPARE(yOf(*doc, 1, QStringLiteral("NF3")), mm(25));
    // Its header's handler ran for the header that moved, and hid the product column there.
    QVERIFY(!column(*doc, 1, kProductX).contains(QStringLiteral("P")));
}

void ReportEngineTest::headersStayWithTheirFirstLine_data()
{
    QTest::addColumn<int>("januaryRows");
    QTest::addColumn<bool>("keepInvoices");
    // January ends at 35 + 4 n mm. Seven rows end at 63 mm: the "FEVEREIRO" header would fit
    // (63 to 68 mm), its type header no more. Six rows end at 59 mm: both headers fit (to 69 mm),
    // their first line no more.
    QTest::newRow("month header alone") << 7 << true;
    QTest::newRow("month header alone, invoices not kept") << 7 << false;
    QTest::newRow("both headers without their line") << 6 << false;
}

// A group header never stands alone at the foot of a page: with the headers inside it, it goes
// to the next page together with the first line of its group.
void ReportEngineTest::headersStayWithTheirFirstLine()
{
    QFETCH(int, januaryRows);
    QFETCH(bool, keepInvoices);
    ListingFixture f;
    f.invoice->setKeepTogether(keepInvoices);
    for (int i = 1; i <= januaryRows; ++i)
        f.addRow(1, 0, i, QStringLiteral("NF%1").arg(i), QStringLiteral("P"), 1);
    f.addRow(2, 0, 100, QStringLiteral("NF100"), QStringLiteral("P"), 1);
    f.addRow(2, 0, 101, QStringLiteral("NF101"), QStringLiteral("P"), 1);
    const auto doc = f.report->generate();
    QCOMPARE(doc->pageCount(), 2);
    QCOMPARE(rowYs(*doc, 0, kValueX).size(), januaryRows);
    QCOMPARE(countOf(*doc, 0, QStringLiteral("FEVEREIRO")), 0);
    // Printed once, at the top of the next page, with its type header and its first line under it.
    QCOMPARE(countOf(*doc, 1, QStringLiteral("FEVEREIRO")), 1);
    QCOMPARE(yOf(*doc, 1, QStringLiteral("FEVEREIRO")), mm(15));
    QCOMPARE(yOf(*doc, 1, QStringLiteral("ENTRADAS")), mm(20));
    QCOMPARE(yOf(*doc, 1, QStringLiteral("NF100")), mm(25));
    QCOMPARE(countOf(*doc, 1, QStringLiteral("JANEIRO")), 0);
    QCOMPARE(countOf(*doc, 0, QStringLiteral("Página 1 de 2")), 1);
}

void ReportEngineTest::totalsKeepTheLineBeforeThem_data()
{
    QTest::addColumn<int>("singleRows");      // one-row invoices NF1, NF2, ...
    QTest::addColumn<int>("lastInvoiceRows"); // then invoice NF99 with this many rows (0: none)
    QTest::addColumn<bool>("kept");           // the totals are kept with the line before them
    QTest::addColumn<int>("rowsOnPage1");
    QTest::addColumn<QString>("alone");     // the total that would open page 2 alone
    QTest::addColumn<int>("totalsOnPage2"); // of the type, of the month, of the report
    // Rows end at 25 + 4 n mm, the type total 5 mm below, the month total 5 more, the grand total
    // 5 more; the content ends at 70 mm. Nine rows: the month total would open page 2 alone;
    // eight rows: the grand total would.
    QTest::newRow("month total") << 9 << 0 << true << 8 << QStringLiteral("Total Mês") << 3;
    QTest::newRow("month total, not kept") << 9 << 0 << false << 9 << QStringLiteral("Total Mês") << 2;
    QTest::newRow("closing row") << 8 << 0 << true << 7 << QStringLiteral("TOTAL") << 3;
    QTest::newRow("closing row, not kept") << 8 << 0 << false << 8 << QStringLiteral("TOTAL") << 1;
    // The last line belongs to an invoice kept together: the whole invoice goes along.
    QTest::newRow("month total after an invoice of two rows") << 7 << 2 << true << 7 << QStringLiteral("Total Mês") << 3;
}

// A page never holds only totals: a total that does not fit takes the line before it (and what
// must stay with that line) to the next page, under the reprinted headers.
void ReportEngineTest::totalsKeepTheLineBeforeThem()
{
    QFETCH(int, singleRows);
    QFETCH(int, lastInvoiceRows);
    QFETCH(bool, kept);
    QFETCH(int, rowsOnPage1);
    QFETCH(QString, alone);
    QFETCH(int, totalsOnPage2);
    ListingFixture f;
    for (Band* total : {f.type->footer(), f.month->footer(), f.report->summary()})
        total->setKeepWithPrevious(kept);
    for (int i = 1; i <= singleRows; ++i)
        f.addRow(1, 0, i, QStringLiteral("NF%1").arg(i), QStringLiteral("P"), 1);
    for (int i = 0; i < lastInvoiceRows; ++i)
        f.addRow(1, 0, 99, QStringLiteral("NF99"), QStringLiteral("P%1").arg(i), 1);
    const auto doc = f.report->generate();
    const int rows = singleRows + lastInvoiceRows;
    QCOMPARE(doc->pageCount(), 2);
    QCOMPARE(rowYs(*doc, 0, kValueX).size(), rowsOnPage1);
    QCOMPARE(countOf(*doc, 0, alone), 0);
    QCOMPARE(countOf(*doc, 1, alone), 1);
    QCOMPARE(countOf(*doc, 1, QStringLiteral("TOTAL")), 1);
    QCOMPARE(countOf(*doc, 1, QStringLiteral("%1,00").arg(rows)), totalsOnPage2);
    if (!kept)
        return;
    // The lines moved stand under the reprinted month and type headers, their document shown.
    const int moved = rows - rowsOnPage1;
    QCOMPARE(yOf(*doc, 1, QStringLiteral("JANEIRO")), mm(15));
    QCOMPARE(yOf(*doc, 1, QStringLiteral("ENTRADAS")), mm(20));
    QList<Coord> ys;
    for (int i = 0; i < moved; ++i)
        ys << mm(25 + 4 * i);
    QCOMPARE(rowYs(*doc, 1, kValueX), ys);
    QCOMPARE(column(*doc, 1, kDocX).first(), lastInvoiceRows ? QStringLiteral("NF99") : QStringLiteral("NF%1").arg(singleRows));
    QCOMPARE(yOf(*doc, 1, QStringLiteral("Total Mês")), mm(25 + 4 * moved + 5));
    QCOMPARE(countOf(*doc, 0, QStringLiteral("Página 1 de 2")), 1);
}

void ReportEngineTest::invoiceLongerThanAPageIsSplit()
{
    ListingFixture f;
    for (int item = 0; item < 15; ++item)
        f.addRow(1, 0, 1, QStringLiteral("NF1"), QStringLiteral("P%1").arg(item), item);
    const auto doc = f.report->generate();
    // The first block of a page is never moved: it is split, 11 rows and then 4.
    QCOMPARE(rowYs(*doc, 0, kValueX).size(), 11);
    QCOMPARE(rowYs(*doc, 1, kValueX).size(), 4);
    // A suppressed value prints again on the first row of a page.
    QCOMPARE(column(*doc, 0, kDocX), QStringList{QStringLiteral("NF1")});
    QCOMPARE(column(*doc, 1, kDocX), QStringList{QStringLiteral("NF1")});
    QCOMPARE(yOf(*doc, 1, QStringLiteral("NF1")), mm(25));
}

void ReportEngineTest::sumsResetPerGroup()
{
    ListingFixture f;
    f.report->setPaperSize(mm(100), mm(200));
    f.addRow(1, 0, 1, QStringLiteral("1"), QStringLiteral("A"), MemoryPipeline::decimal(QStringLiteral("0.105")));
    f.addRow(1, 0, 1, QStringLiteral("1"), QStringLiteral("B"), MemoryPipeline::decimal(QStringLiteral("0.100")));
    f.addRow(1, 1, 2, QStringLiteral("2"), QStringLiteral("C"), 1.005);
    f.addRow(2, 0, 3, QStringLiteral("3"), QStringLiteral("D"), 2000);
    f.addRow(2, 0, 3, QStringLiteral("3"), QStringLiteral("E"), QVariant(QMetaType(QMetaType::Double)));
    const auto doc = f.report->generate();
    QCOMPARE(doc->pageCount(), 1);
    const QStringList values = column(*doc, 0, kValueX);
    // Rows, type footers (reset per type), month footers (reset per month), summary (never reset);
    // sums are exact decimals: 0.105 + 0.100 = 0.205 prints 0,21.
    const QStringList expected = {QStringLiteral("Valor"),    QStringLiteral("0,11"),     QStringLiteral("0,10"),
                                  QStringLiteral("0,21"),     QStringLiteral("Valor"),    QStringLiteral("1,01"),
                                  QStringLiteral("1,01"),     QStringLiteral("1,21"),     QStringLiteral("Valor"),
                                  QStringLiteral("2.000,00"), QStringLiteral("2.000,00"), QStringLiteral("2.000,00"),
                                  QStringLiteral("2.001,21")};
    QCOMPARE(values, expected);
}

void ReportEngineTest::groupFooterPrintsTheGroupsLastRow()
{
    ListingFixture f;
    f.report->setPaperSize(mm(100), mm(200));
    f.addRow(1, 0, 1, QStringLiteral("A1"), QStringLiteral("x"), 1);
    f.addRow(1, 0, 2, QStringLiteral("A2"), QStringLiteral("x"), 1);
    f.addRow(2, 0, 3, QStringLiteral("B1"), QStringLiteral("x"), 1);
    f.addRow(3, 0, 4, QStringLiteral("C1"), QStringLiteral("x"), 1);
    const auto doc = f.report->generate();
    // The month footer runs with the month's last row, also after the pipeline moved on.
    QCOMPARE(f.monthFooterRows, (QStringList{QStringLiteral("A2"), QStringLiteral("B1"), QStringLiteral("C1")}));
    // Its CREDITO is that row's (100 * month + 0.005, rounded half away from zero).
    const QStringList credits = column(*doc, 0, mm(30));
    QCOMPARE(credits, (QStringList{QStringLiteral("100,01"), QStringLiteral("200,01"), QStringLiteral("300,01")}));
}

void ReportEngineTest::eventsPerRunAndPerBand()
{
    ListingFixture f;
    int detailPrints = 0;
    QStringList seen;
    f.report->detail()->setBeforePrint([&] {
        ++detailPrints;
        seen << f.report->fieldValue(QStringLiteral("PRODUTO")).toString();
    });
    f.addRow(1, 0, 1, QStringLiteral("1"), QStringLiteral("a"), 1);
    f.addRow(1, 0, 1, QStringLiteral("1"), QStringLiteral("b"), 1);
    f.addRow(1, 2, 2, QStringLiteral("2"), QStringLiteral("c"), 1);
    f.report->generate();
    QCOMPARE(f.reportBeforePrint, 1);
    QCOMPARE(detailPrints, 3);
    QCOMPARE(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(f.typeHeaderPrints, 2);
    f.report->generate();
    QCOMPARE(f.reportBeforePrint, 2);
    QCOMPARE(detailPrints, 6);
}

void ReportEngineTest::closesTheDataSourceWhenAsked()
{
    ListingFixture f;
    f.addRow(1, 0, 1, QStringLiteral("1"), QStringLiteral("a"), 1);
    f.report->generate();
    QVERIFY(f.pipeline->isOpen());
    QCOMPARE(f.pipeline->closeCount(), 0);
    f.pipeline->setCloseDataSource(true);
    const auto doc = f.report->generate();
    QVERIFY(!f.pipeline->isOpen());
    QCOMPARE(f.pipeline->closeCount(), 1);
    // The next run opens it again and reads the same rows.
    QCOMPARE(column(*f.report->generate(), 0, kProductX), column(*doc, 0, kProductX));
}

void ReportEngineTest::emptyPipelinePrintsOnePage()
{
    ListingFixture f;
    const auto doc = f.report->generate();
    QCOMPARE(doc->pageCount(), 1);
    QCOMPARE(yOf(*doc, 0, QStringLiteral("TOTAL")), mm(15));
    QCOMPARE(column(*doc, 0, kValueX), QStringList{QStringLiteral("0,00")});
    QCOMPARE(countOf(*doc, 0, QStringLiteral("Página 1 de 1")), 1);
}

void ReportEngineTest::memoWrapsWordsAndKeepsEmptyLines()
{
    MemoryPipeline rows({QStringLiteral("ID"), QStringLiteral("TEXTO")});
    const QString longText = QStringLiteral(
        "Falha na contabilização do documento fiscal de entrada número 123\n\nVerifique o plano de contas");
    rows.addRow({1, longText});
    rows.addRow({2, QStringLiteral("curto")});
    Report r;
    r.setPaper(QStringLiteral("A4"));
    r.setPipeline(&rows);
    r.detail()->setHeight(mm(3.704));
    r.detail()->setCanGrow(true);
    auto* memo = r.detail()->add<DBMemo>(QStringLiteral("descricao"), QStringLiteral("TEXTO"));
    memo->setGeometry(mm(20), 0, mm(40), mm(3.5));
    memo->setFont(FontSpec(QStringLiteral("Arial"), 8));
    auto* id = r.detail()->add<DBText>(QStringLiteral("id"), QStringLiteral("ID"));
    id->setGeometry(0, 0, mm(10), mm(3.5));
    const auto doc = r.generate();

    const FontMeasure& measure = TextMetrics::instance().of(memo->font());
    const Coord lineHeight = static_cast<Coord>(std::ceil(measure.lineSpacing() - 1e-6));
    const Coord secondRowY = yOf(*doc, 0, QStringLiteral("2"));
    QVERIFY(secondRowY > 0);
    QStringList lines;
    QList<Coord> ys;
    for (const Shown& s : textsOn(*doc, 0)) {
        if (s.x == r.marginLeft() + mm(20) && s.y < secondRowY) {
            lines << s.text;
            ys << s.y;
            QVERIFY2(measure.width(s.text) <= mm(40), qPrintable(s.text));
        }
    }
    QVERIFY(lines.size() >= 3);
    // Words kept whole: the lines put back together give the text's words in order.
    QStringList words;
    for (const QString& l : lines)
        words << l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(words, longText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts));
    // The empty line keeps its place: one line height more between the paragraphs.
    const int firstOfLast = static_cast<int>(lines.indexOf(QStringLiteral("Verifique o plano de contas")));
    QVERIFY(firstOfLast > 0);
    QCOMPARE(ys.at(firstOfLast) - ys.at(firstOfLast - 1), 2 * lineHeight);
    // The band grew to hold every line (one empty line among them).
    const Coord memoLines = ys.at(firstOfLast) - ys.first() + lineHeight;
    QCOMPARE(secondRowY - ys.first(), std::max(mm(3.704), mm(3.704) + memoLines - mm(3.5)));
}

void ReportEngineTest::unknownFieldFailsTheRun()
{
    ListingFixture f;
    f.addRow(1, 0, 1, QStringLiteral("1"), QStringLiteral("a"), 1);
    f.product->setField(QStringLiteral("NAO_EXISTE"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.report->generate());
    QVERIFY(!f.report->isRunning());
}

void ReportEngineTest::paperAndOrientation_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("A4 portrait") << "A4" << false << 9 << 210000 << 297000;
    QTest::newRow("A4 landscape") << "A4" << true << 9 << 297000 << 210000;
    QTest::newRow("Carta landscape") << "Carta" << true << 1 << 279400 << 215900;
}

void ReportEngineTest::paperAndOrientation()
{
    QFETCH(QString, paper);
    QFETCH(bool, landscape);
    QFETCH(int, code);
    QFETCH(int, width);
    QFETCH(int, height);
    Report r;
    r.setPaper(paper);
    r.setOrientation(landscape ? Report::Orientation::Landscape : Report::Orientation::Portrait);
    r.setMargins(mm(6.35), mm(6.35), mm(6.35), mm(12.192));
    QCOMPARE(r.paperSizeCode(), code);
    QCOMPARE(r.pageWidth(), width);
    QCOMPARE(r.pageHeight(), height);
    QCOMPARE(r.printableWidth(), width - 2 * mm(6.35));
    const auto doc = r.generate();
    QCOMPARE(doc->pageWidth(), width);
    QCOMPARE(doc->pageHeight(), height);
}

void ReportEngineTest::pageStoreSpillsToDisk()
{
    PageStore store(2000);
    QList<QByteArray> pages;
    for (int i = 0; i < 50; ++i) {
        Page p;
        p.number = i + 1;
        DisplayItem it;
        it.text = QStringLiteral("página %1 ").arg(i).repeated(5);
        it.x = i;
        p.items.push_back(it);
        QByteArray data;
        p.encode(data);
        pages << data;
        store.append(data);
    }
    QVERIFY(store.spilled());
    QCOMPARE(store.count(), 50);
    for (int i : {49, 0, 17, 17, 33}) {
        QCOMPARE(store.at(i), pages.at(i));
        const Page back = Page::decode(store.at(i));
        QCOMPARE(back.number, i + 1);
        QCOMPARE(back.items.front().text, QStringLiteral("página %1 ").arg(i).repeated(5));
    }
}

QTEST_MAIN(ReportEngineTest)
#include "tst_report_engine.moc"
