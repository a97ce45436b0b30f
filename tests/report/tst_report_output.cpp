/*
 * Sends one filled listing to each output in turn, a PDF file, the printer and the on-screen
 * viewer, and checks what a reader would get instead of the display list. The written PDFs are
 * read back by the command-line tools pdfinfo and pdftotext, so both must be on the search path.
 * Printer tests replace the print dialog with a runner that is shared static state and therefore
 * cleared around each test. Viewer tests show the window and attach the report before the run,
 * because pages reach the viewer while layout is still going on.
 */
#include "ListingFixture.h"

#include "report/Document.h"
#include "report/PagePainter.h"
#include "report/PrinterDevice.h"
#include "report/Viewer.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// A failure comes back as text such as "<pdfinfo failed: ...>" in place of the output, so a
// caller's contains check fails and QVERIFY2 prints the reason.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // The wait also returns false when the program could not be started or runs longer than 30
    // seconds; a missing tool thus takes the same path as a non-zero exit code, with nothing after
    // the colon.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// 29 rows of one month and type: three pages.
void fill(ListingFixture& f)
{
    // Each row is an invoice of its own, so keeping invoices together moves one row at most. On
    // the fixture's own paper the pages hold 11, 11 and 7 rows.
    for (int i = 1; i <= 29; ++i)
        f.addRow(1, 0, i, QString::number(1000 + i), QStringLiteral("Peça nº %1").arg(i), i * 1000.5);
}

// The word's left edge and top in millimetres, as pdftotext reads them from page `page`.
QPointF wordPosition(const QString& bboxHtml, int page, const QString& word)
{
    // The text before the first page tag becomes element 0, so the 1-based page number serves
    // directly as index: three pages give four elements.
    const QStringList pages = bboxHtml.split(QStringLiteral("<page "));
    if (page >= pages.size())
        return {-1, -1};
    // The word must fill its whole element and match in case, so "TOTAL" does not find "Total".
    // The first match on the page is taken.
    const QRegularExpression re(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>%1</word>").arg(QRegularExpression::escape(word)));
    const auto m = re.match(pages.at(page));
    if (!m.hasMatch())
        return {-1, -1};
    // PDF points are 1/72 inch: 14.17 pt * 25.4 / 72 is 5.0 mm. The -1 returned for a word not
    // found lies outside the ranges the callers accept.
    return {m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72};
}

} // namespace

class ReportOutputTest : public QObject {
    Q_OBJECT
private slots:
    // Runners capture locals of their test by reference, and a failed check returns from the test
    // early. Clearing here and in cleanup keeps a later test from calling into variables that are
    // gone.
    void init() { PrinterDevice::setDialogRunner(nullptr); }
    void cleanup() { PrinterDevice::setDialogRunner(nullptr); }

    void pdfReadsBack();
    void printerPrintsTheChosenPagesToAFile();
    void printerDialogCancelledPrintsNothing();
    void viewerPagesThroughTheReport();
    void viewerFollowsTheLastPage();
    void viewerZoom();
    void viewerPaintsThePage();
};

void ReportOutputTest::pdfReadsBack()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listagem.pdf"));
    ListingFixture f;
    fill(f);
    f.report->setDeviceType(Report::DevicePdf);
    f.report->setPdfFileName(file);
    f.report->print();

    const QString info = run(QStringLiteral("pdfinfo"), {file});
    // The line end in the pattern keeps 3 from matching the start of a longer number such as 30.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    // 100 by 80 mm; the PDF writer rounds page sizes to whole points.
    QVERIFY2(info.contains(QStringLiteral("Page size:       283 x 227 pts")), qPrintable(info));

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // pdftotext ends a page with a form feed, which leaves an empty part after the last one; hence
    // at least 3 parts, not exactly 3.
    const QStringList pages = text.split(QLatin1Char('\f'));
    QVERIFY(pages.size() >= 3);
    QVERIFY2(pages.at(0).contains(QStringLiteral("Relatório de Teste")), qPrintable(pages.at(0)));
    // The space after the 1 matters: rows 10 and 11 are on this page too and would match without
    // it.
    QVERIFY(pages.at(0).contains(QStringLiteral("Peça nº 1 ")));
    QVERIFY(pages.at(0).contains(QStringLiteral("1.000,50")));
    QVERIFY(pages.at(0).contains(QStringLiteral("Página 1 de 3")));
    QVERIFY(pages.at(1).contains(QStringLiteral("JANEIRO")));
    QVERIFY(pages.at(1).contains(QStringLiteral("Página 2 de 3")));
    // 1000.5 * (1 + ... + 29) = 435 217.5
    QVERIFY2(pages.at(2).contains(QStringLiteral("435.217,50")), qPrintable(pages.at(2)));
    QVERIFY(pages.at(2).contains(QStringLiteral("Página 3 de 3")));

    // Everything stands where the layout's margins put it: "TOTAL" at 5 mm from the left, the
    // month name's box top at 15 mm (the glyphs start a little lower).
    const QString bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    const QPointF total = wordPosition(bbox, 3, QStringLiteral("TOTAL"));
    QVERIFY2(qAbs(total.x() - 5.0) < 0.3, qPrintable(QString::number(total.x())));
    const QPointF monthName = wordPosition(bbox, 2, QStringLiteral("JANEIRO"));
    QVERIFY2(monthName.y() >= 15.0 && monthName.y() < 16.0, qPrintable(QString::number(monthName.y())));
}

void ReportOutputTest::printerPrintsTheChosenPagesToAFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("impresso.pdf"));
    int seenCount = -1;
    bool seenAllow = false;
    // Plays the user at the dialog: sets up the printer, picks page 2 alone and accepts by
    // returning true.
    PrinterDevice::setDialogRunner([&](QPrinter& printer, int pageCount, bool allowPrintToFile) {
        seenCount = pageCount;
        seenAllow = allowPrintToFile;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 2);
        return true;
    });
    ListingFixture f;
    fill(f);
    f.report->setDeviceType(Report::DevicePrinter);
    f.report->setAllowPrintToFile(true);
    f.report->print();
    // The runner is told the length of the whole report, not of the range it chooses.
    QCOMPARE(seenCount, 3);
    QVERIFY(seenAllow);
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // The footer keeps the report's own numbering although one page is printed. This check also
    // gives the two below their meaning, since a failed pdftotext run would satisfy those.
    QVERIFY2(text.contains(QStringLiteral("Página 2 de 3")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Página 1 de 3")));
    QVERIFY(!text.contains(QStringLiteral("Página 3 de 3")));
}

void ReportOutputTest::printerDialogCancelledPrintsNothing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cancelado.pdf"));
    // The output file is set before the refusal, so a job that went ahead all the same would leave
    // a file to be found.
    PrinterDevice::setDialogRunner([&](QPrinter& printer, int, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return false;
    });
    ListingFixture f;
    fill(f);
    f.report->setDeviceType(Report::DevicePrinter);
    f.report->print();
    QVERIFY(!QFile::exists(file));
}

void ReportOutputTest::viewerPagesThroughTheReport()
{
    ListingFixture f;
    fill(f);
    Viewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setReport(f.report.get());
    QSignalSpy pages(&viewer, &Viewer::pageChanged);
    QSignalSpy statuses(&viewer, &Viewer::statusChanged);
    QStringList seenStatus;
    connect(&viewer, &Viewer::statusChanged, this, [&] { seenStatus << viewer.status(); });

    // The first page shows as soon as it is laid out, without a count until the last is known.
    QStringList whileRunning;
    // Runs inside printToDevices. Only the first report of two laid-out pages is recorded, when
    // the viewer still shows page 1 and its count is the 2 pages so far.
    f.report->setProgress([&](const RunProgress& p) {
        if (p.phase == RunProgress::Phase::Layout && p.pages == 2 && whileRunning.isEmpty())
            whileRunning << QString::number(viewer.absolutePageNo()) << viewer.status() << QString::number(viewer.pageCount());
    });
    f.report->setDeviceType(Report::DeviceScreen);
    f.report->printToDevices();
    f.report->setProgress({});
    QCOMPARE(whileRunning, (QStringList{"1", "Página 1", "2"}));
    QCOMPARE(viewer.pageCount(), 3);
    QCOMPARE(viewer.absolutePageNo(), 1);
    QCOMPARE(pages.count(), 2); // shown when laid out, and again once the count is known
    QCOMPARE(viewer.status(), QStringLiteral("Página 1 de 3"));

    // Nine navigation calls follow, three of which leave the page where it is. Each one emits
    // pageChanged, so with the 2 signals of the run the total is 11; a call added here changes
    // that number.
    viewer.nextPage();
    QCOMPARE(viewer.absolutePageNo(), 2);
    QCOMPARE(viewer.status(), QStringLiteral("Página 2 de 3"));
    viewer.lastPage();
    QCOMPARE(viewer.absolutePageNo(), 3);
    viewer.nextPage();
    QCOMPARE(viewer.absolutePageNo(), 3);
    viewer.priorPage();
    QCOMPARE(viewer.absolutePageNo(), 2);
    viewer.firstPage();
    QCOMPARE(viewer.absolutePageNo(), 1);
    viewer.priorPage();
    QCOMPARE(viewer.absolutePageNo(), 1);
    viewer.gotoPage(3);
    QCOMPARE(viewer.absolutePageNo(), 3);
    // A number out of range goes to the nearest end: 99 to page 3, 0 to page 1.
    viewer.gotoPage(99);
    QCOMPARE(viewer.absolutePageNo(), 3);
    viewer.gotoPage(0);
    QCOMPARE(viewer.absolutePageNo(), 1);
    // Every page shown is announced, also a page asked for again.
    QCOMPARE(pages.count(), 11);
    QVERIFY(statuses.count() >= 4);
}

// The last page while pages are still being laid out is the last one so far, and the view follows
// the pages to come until the reader goes elsewhere.
void ReportOutputTest::viewerFollowsTheLastPage()
{
    ListingFixture f;
    fill(f);
    Viewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setReport(f.report.get());
    QStringList seen;
    bool asked = false;
    f.report->setProgress([&](const RunProgress& p) {
        if (p.phase != RunProgress::Phase::Layout)
            return;
        // Asked for once only, at page 2, so that reaching page 3 can come from following alone.
        if (p.pages == 2 && !asked) {
            viewer.lastPage();
            asked = true;
        }
        // Page shown, then "c" for complete or "p" for still partial.
        seen << QStringLiteral("%1/%2")
                    .arg(viewer.absolutePageNo())
                    .arg(viewer.isComplete() ? QStringLiteral("c") : QStringLiteral("p"));
    });
    f.report->setDeviceType(Report::DeviceScreen);
    f.report->printToDevices();
    // Progress may be reported several times for one state; what remains is each state in order of
    // first appearance. "3/p" shows that the view moved on before the report was complete.
    seen.removeDuplicates();
    QCOMPARE(seen, (QStringList{"1/p", "2/p", "3/p"}));
    QCOMPARE(viewer.absolutePageNo(), 3);
    QCOMPARE(viewer.status(), QStringLiteral("Página 3 de 3"));
    QVERIFY(viewer.isComplete());
}

void ReportOutputTest::viewerZoom()
{
    ListingFixture f;
    // At 300 mm the page is much taller than the window once its width is fitted, which the
    // vertical scroll bar check relies on.
    f.report->setPaperSize(mm(100), mm(300));
    fill(f);
    Viewer viewer;
    viewer.resize(700, 500);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setReport(f.report.get());
    f.report->printToDevices();
    QScrollArea* box = viewer.scrollBox();
    QWidget* canvas = box->widget();

    // Page width (the default): the page and its dead space fill the width; a tall page scrolls.
    QCOMPARE(viewer.zoomSetting(), Viewer::ZoomSetting::PageWidth);
    // Scroll bars and canvas settle through the event loop, so these checks are retried instead of
    // made once.
    QTRY_VERIFY(box->verticalScrollBar()->maximum() > 0);
    QTRY_VERIFY(qAbs(canvas->width() - box->viewport()->width()) <= 1);
    QCOMPARE(box->horizontalScrollBar()->maximum(), 0);

    viewer.setZoomSetting(Viewer::ZoomSetting::WholePage);
    QVERIFY(canvas->height() <= box->viewport()->height());
    QCOMPARE(box->verticalScrollBar()->maximum(), 0);

    viewer.setZoomPercentage(100);
    const double real = PagePainter::scaleFor(viewer.logicalDpiX());
    QCOMPARE(viewer.scale(), real);
    // The page is rounded up to whole pixels and has dead space on both sides: at 96 pixels to the
    // inch, 100 mm is 377.95, which makes 378 plus twice the dead space.
    QCOMPARE(canvas->width(), qRound(std::ceil(mm(100) * real)) + 2 * viewer.deadSpace());
    viewer.setZoomPercentage(150);
    QCOMPARE(viewer.scale(), 1.5 * real);
    QCOMPARE(viewer.zoomSetting(), Viewer::ZoomSetting::Percentage);
    // The zoom holds when the page changes.
    viewer.nextPage();
    QCOMPARE(viewer.scale(), 1.5 * real);
}

void ReportOutputTest::viewerPaintsThePage()
{
    ListingFixture f;
    fill(f);
    Viewer viewer;
    viewer.setBackgroundColor(QColor(128, 128, 128));
    viewer.setPageColor(Qt::white);
    viewer.resize(600, 900);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setReport(f.report.get());
    f.report->printToDevices();
    // Grabs the canvas itself, not the viewport, so the points below count from the canvas corner:
    // dead space plus millimetres times scale.
    const QImage shot = viewer.scrollBox()->widget()->grab().toImage();
    const double s = viewer.scale();
    const int dead = viewer.deadSpace();
    QCOMPARE(shot.pixelColor(dead / 2, dead / 2), QColor(128, 128, 128));
    QCOMPARE(shot.pixelColor(dead + 2, dead + 2), QColor(Qt::white));
    // The grey code box (fill 215,215,215, no outline) at 80 mm, 10 mm of the page.
    const QPoint inBox(dead + qRound(mm(81) * s), dead + qRound(mm(10.5) * s));
    QCOMPARE(shot.pixelColor(inBox), QColor(215, 215, 215));
    // The header rule at 14.5 mm is drawn, at least one pixel thick.
    bool dark = false;
    // Rounding can shift a thin line by a pixel, so a few rows around the expected one are
    // searched. The limit of 100 excludes the white page and the grey fill.
    for (int dy = -1; dy <= 2 && !dark; ++dy)
        dark = shot.pixelColor(dead + qRound(mm(50) * s), dead + qRound(mm(14.5) * s) + dy).lightness() < 100;
    QVERIFY(dark);
    // Text in the detail area: dark pixels in the value column of the first rows.
    int darkPixels = 0;
    // 25 to 33 mm covers the first two rows of 4 mm, just below the month and type headers.
    for (int x = dead + qRound(mm(65) * s); x < dead + qRound(mm(95) * s); ++x)
        for (int y = dead + qRound(mm(25) * s); y < dead + qRound(mm(33) * s); ++y)
            darkPixels += shot.pixelColor(x, y).lightness() < 128;
    // A low bar, so that the check does not depend on the font's exact shapes.
    QVERIFY(darkPixels > 20);
}

QTEST_MAIN(ReportOutputTest)
#include "tst_report_output.moc"
