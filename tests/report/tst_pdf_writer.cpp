/*
 * Writes small report documents as PDF and checks the files from outside: with poppler's
 * command-line tools, by counting pixels of rendered pages, and by comparing a readable dump with
 * a stored golden text. The helpers at the top build documents from display items, run the tools
 * and compare images; the tests combine them. Two tests also send the same document through Qt's
 * PDF engine and expect matching pages. The checks need the poppler tools on the search path and
 * an installed font that answers to Arial, which the tests expect to be Liberation Sans.
 */
#include "ListingFixture.h"

#include "report/Document.h"
#include "report/PageOutput.h"
#include "report/PdfWriter.h"
#include "report/SafeFile.h"
#include "report/TextMetrics.h"
#include "report/TrueTypeFont.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QtEndian>
#include <cstring>
#include <functional>

using namespace report;

namespace {

// What a tool left behind. The code stays -1 when the tool did not start or did not finish, so a
// caller that tests for 0 sees a failure.
struct Run {
    QString out;
    QString err;
    int code = -1;
};

Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    // False both when the program cannot be started and when it is still running after 60 seconds.
    // The QProcess destructor then kills what still runs.
    if (!p.waitForFinished(60000))
        return r;
    // Decoded as UTF-8, since the tests look for accented words in what the tools print.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.code = p.exitCode();
    return r;
}

// The file opens without complaint: poppler reports broken cross-references, streams or fonts
// on standard error.
QString problemsOf(const QString& file)
{
    const Run info = run(QStringLiteral("pdfinfo"), {file});
    // An exit code of 0 is not enough: a warning on standard error counts as a problem too. When
    // the tool fails silently or cannot run, the fixed text keeps the result from being empty,
    // which callers read as no problems.
    if (info.code != 0 || !info.err.isEmpty())
        return info.err.isEmpty() ? QStringLiteral("pdfinfo failed") : info.err;
    const Run fonts = run(QStringLiteral("pdffonts"), {file});
    if (fonts.code != 0 || !fonts.err.isEmpty())
        return fonts.err.isEmpty() ? QStringLiteral("pdffonts failed") : fonts.err;
    return {};
}

// The final "-" makes pdftotext print to standard output, and the extra options go before the file
// name. The exit code is not looked at: a failed run shows up as text that lacks the expected
// words.
QString text(const QString& file, const QStringList& extra = {})
{
    return run(QStringLiteral("pdftotext"), extra + QStringList{file, QStringLiteral("-")}).out;
}

// Page `page` (1-based) rendered at `dpi`, in grey.
QImage render(const QString& file, int dpi, int page = 1)
{
    // With -singlefile the tool adds just ".png" to this stem, no page number. The picture lands
    // beside the PDF, so it goes away with the test's temporary directory, and a second render of
    // the same file overwrites it.
    const QString stem = file + QStringLiteral("-render");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), file, stem});
    // A missing picture gives a null image. Colours are kept, because imagesAreDrawnInTheirBox()
    // reads them; darkPixels() and unmatchedPixels() work out the grey themselves.
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Goes from layout units to inches to pixels, rounding last: 10 mm at 200 dpi is 78.74, so pixel
// 79.
int toPixel(Coord units, int dpi) { return qRound(units / kUnitsPerInch * dpi); }

// Counts pixels with a grey below 128, so the light grey fill of the tiny document's rectangle is
// not ink. The area is clipped to the image: callers may pass one that reaches past the page, and
// an empty one counts 0.
int darkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// The items as page 1 of the document.
void addPage(Document& doc, const std::vector<DisplayItem>& items)
{
    Page page;
    page.number = 1;
    page.items = items;
    doc.addPage(page);
}

// The document through Qt's PDF engine, the printers' path.
bool writeWithQt(const Document& doc, const QString& file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Declared after the file, so it is destroyed first, while its device still exists.
    QPdfWriter writer(&out);
    writer.setResolution(PageOutput::kResolution);
    PageOutput::preparePageLayout(writer, doc);
    // Page indexes start at 0 here, while render() and Page::number start at 1.
    PageOutput::paintPages(doc, writer, 0, doc.pageCount() - 1);
    return true;
}

// Counts the pixels of a that have no similar pixel in b within one step in any direction. It sees
// one side only: a thin line present just in b leaves white pixels in a that still find white
// neighbours. Callers therefore add the count with the images swapped. The loops follow the size
// of a.
int unmatchedPixels(const QImage& a, const QImage& b)
{
    int unmatched = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int gray = qGray(a.pixel(x, y));
            bool matched = false;
            // The search stops at the first match. A black pixel amid white ones differs by 255
            // and stays unmatched, while an edge shade of 200 beside white differs by 55 and
            // passes the limit of 96. Neighbours off the image are skipped.
            for (int dy = -1; dy <= 1 && !matched; ++dy)
                for (int dx = -1; dx <= 1 && !matched; ++dx)
                    matched = b.valid(x + dx, y + dy) && qAbs(qGray(b.pixel(x + dx, y + dy)) - gray) <= 96;
            unmatched += !matched;
        }
    return unmatched;
}

// The font is the index that Document::addFont returned, stored in 16 bits. Fields not set here
// keep the defaults of DisplayItem, so callers set late themselves.
DisplayItem textItem(int font, Coord x, Coord y, Coord w, Coord h, const QString& s, Alignment a = Alignment::Left)
{
    DisplayItem it;
    it.kind = DisplayItem::Kind::Text;
    it.font = static_cast<std::uint16_t>(font);
    it.x = x;
    it.y = y;
    it.w = w;
    it.h = h;
    it.text = s;
    it.alignment = a;
    return it;
}

// A page of every kind of item, 100 by 50 mm; `more` may add to the page.
std::unique_ptr<Document> tinyDocument(const std::function<void(Document&, Page&)>& more = {})
{
    auto doc = std::make_unique<Document>(mm(100), mm(50));
    // A fixed moment in a fixed zone, so that nothing derived from it changes between runs or
    // machines; goldenTinyDocument() compares the written file as text.
    doc->setPrintDateTime(QDateTime(QDate(2026, 3, 15), QTime(10, 30), QTimeZone::utc()));
    const int regular = doc->addFont(FontSpec(QStringLiteral("Arial"), 10));
    const int bold = doc->addFont(FontSpec(QStringLiteral("Arial"), 8, true));
    FontSpec marked(QStringLiteral("Arial"), 9);
    marked.underline = true;
    marked.color = qRgb(200, 0, 0);
    // A third font entry but not a third face: underline and colour leave the outlines alone, so
    // fontsAreEmbeddedSubsets() expects two fonts in the file, regular and bold.
    const int underlined = doc->addFont(marked);
    // Four different colours, so a flipped picture or swapped channels would show in the pixels
    // that imagesAreDrawnInTheirBox() reads.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 255, 0));
    picture.setPixel(0, 1, qRgb(0, 0, 255));
    picture.setPixel(1, 1, qRgb(255, 255, 255));
    const int image = doc->addImage(picture);

    Page page;
    page.number = 1;
    page.items.push_back(textItem(regular, mm(5), mm(5), mm(40), mm(5), QStringLiteral("Consumo Próprio")));
    page.items.push_back(textItem(bold, mm(5), mm(11), mm(40), mm(5), QStringLiteral("MARÇO"), Alignment::Right));
    DisplayItem late = textItem(regular, mm(50), mm(5), mm(45), mm(5), QString(), Alignment::Center);
    // The item carries no text of its own: the page description is filled in on output.
    // textReadsBack() finds such an item as "Página 1 de 1".
    late.late = LateValue::PageDescription;
    page.items.push_back(late);
    // These words need more than the 15 mm of their box at 10 points, so the page also holds an
    // overflowing text.
    page.items.push_back(textItem(regular, mm(50), mm(11), mm(15), mm(5), QStringLiteral("Texto comprido demais")));
    page.items.push_back(textItem(underlined, mm(70), mm(11), mm(25), mm(5), QStringLiteral("Aviso")));
    DisplayItem rule;
    rule.kind = DisplayItem::Kind::Line;
    rule.x = mm(5);
    rule.y = mm(18);
    rule.w = mm(90);
    rule.h = 0; // thinner than a dot: drawn one dot thick
    rule.fill = qRgb(0, 0, 0);
    page.items.push_back(rule);
    // A copy of the rule, so still a line from 5 to 95 mm across; just its height on the page, its
    // thickness and its colour change. The alpha of 128 out of 255 brings transparency into the
    // file.
    DisplayItem veil = rule; // half transparent
    veil.y = mm(19);
    veil.h = mm(1);
    veil.fill = qRgba(0, 0, 255, 128);
    page.items.push_back(veil);
    DisplayItem box;
    box.kind = DisplayItem::Kind::Rect;
    box.x = mm(5);
    box.y = mm(22);
    box.w = mm(20);
    box.h = mm(10);
    box.fill = qRgb(215, 215, 215);
    box.pen = qRgb(0, 0, 128);
    box.penWidth = mm(0.5);
    page.items.push_back(box);
    DisplayItem logo;
    logo.kind = DisplayItem::Kind::Image;
    logo.x = mm(30);
    logo.y = mm(22);
    logo.w = mm(20);
    logo.h = mm(20);
    logo.image = image;
    page.items.push_back(logo);
    // Runs after the page's own items are in place and before the page joins the document, so what
    // the caller adds comes last in the item list, and images can still be registered.
    if (more)
        more(*doc, page);
    doc->addPage(page);
    return doc;
}

// The file as text: binary bytes as \xHH, the font programs, the cross-reference table and its
// offset left out (they follow the installed font's outlines).
QString readable(const QByteArray& pdf)
{
    QByteArray s = pdf;
    // Font programs are found by this key, which PDF uses in the dictionaries of embedded font
    // streams.
    const QByteArray marker("/Length1 ");
    qsizetype at = 0;
    while ((at = s.indexOf(marker, at)) >= 0) {
        const qsizetype dictEnd = s.indexOf(">>\nstream\n", at);
        const qsizetype streamEnd = s.indexOf("\nendstream", dictEnd);
        // An unfinished stream ends the search, and the rest is dumped as it stands.
        if (dictEnd < 0 || streamEnd < 0)
            break;
        s.replace(at, streamEnd - at, "/Length1 N/Length N>>\nstream\n<font program>");
        // The replacement text begins with the marker again, so without this step the loop would
        // find the same place forever.
        at += marker.size();
    }
    // The leading newline keeps this from matching the end of "startxref", where a letter stands
    // before "xref".
    const qsizetype xref = s.lastIndexOf("\nxref\n");
    const qsizetype trailer = s.lastIndexOf("trailer\n");
    if (xref >= 0 && trailer > xref)
        s.replace(xref + 1, trailer - xref - 1, "xref <offsets>\n");
    const qsizetype start = s.lastIndexOf("startxref\n");
    // "startxref" and its newline are 10 characters, so the search from start + 10 finds the end
    // of the line with the number, and just that number becomes N.
    if (start >= 0)
        s.replace(start, s.indexOf('\n', start + 10) - start, "startxref\nN");
    QString out;
    for (const char c : s) {
        // Plain char may be signed: byte 0xe7 would be negative and would not come out as \xe7.
        const auto u = static_cast<uchar>(c);
        if (u == '\n' || (u >= 0x20 && u < 0x7f))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// A table of a font program, read from its table directory.
QByteArray tableOf(const QByteArray& font, const char* tag)
{
    // All numbers in the font file are big-endian. The count stands at byte 4, and from byte 12
    // there is one 16-byte record per table, with the tag first, the offset at byte 8 and the
    // length at byte 12. The font must be whole, since the records are read without checking its
    // size; a table that is not listed gives an empty array.
    const int count = qFromBigEndian<quint16>(font.constData() + 4);
    for (int i = 0; i < count; ++i) {
        const char* record = font.constData() + 12 + 16 * i;
        if (QByteArray(record, 4) == tag)
            return font.mid(qFromBigEndian<quint32>(record + 8), qFromBigEndian<quint32>(record + 12));
    }
    return {};
}

// Returns 0, the glyph fonts keep for missing characters, when the engine gives no index.
quint32 glyphOf(const QRawFont& raw, QChar c)
{
    const QList<quint32> g = raw.glyphIndexesForString(QString(c));
    return g.isEmpty() ? 0 : g.first();
}

} // namespace

// Methods ending in _data supply the rows for the test of the same name. Tests that write a named
// file do so in a QTemporaryDir of their own, so they share no files and can run alone. The class
// is declared in a .cpp, hence the .moc include at the end.
class PdfWriterTest : public QObject {
    Q_OBJECT
private slots:
    void goldenTinyDocument();
    void textReadsBack_data();
    void textReadsBack();
    void alignedTextStandsWhereTheLayoutPutIt_data();
    void alignedTextStandsWhereTheLayoutPutIt();
    void textWiderThanItsBoxPrintsWhole();
    void imagesAreDrawnInTheirBox();
    void fontsAreEmbeddedSubsets();
    void subsetKeepsUsedOutlinesAndTheirComponents();
    void samePageAsThePrinterPath_data();
    void samePageAsThePrinterPath();
    void glyphsFromAFallbackFont();
    void faceThatCannotBeEmbeddedIsDrawnAsOutlines();
    void documentWithoutPagesIsValid();
    void failedWriteThrows();
    void stoppedWriteLeavesNoFile();
};

void PdfWriterTest::goldenTinyDocument()
{
    const auto doc = tinyDocument();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Written to memory through PdfWriter itself, since the dump needs the bytes and no file.
    PdfWriter::write(*doc, buffer, QStringLiteral("Relatório"), {}, 0);
    const QString actual = readable(buffer.data());

    QFile golden(QFINDTESTDATA("golden/pdf_tiny.txt"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(golden.readAll());
    // QCOMPARE shortens long strings in its message, so the whole dump goes to the log first.
    // noquote() keeps its line breaks and backslashes as they are, ready to be set against the
    // golden file.
    if (actual != expected)
        qWarning().noquote() << "written:\n" << actual;
    QCOMPARE(actual, expected);
}

void PdfWriterTest::textReadsBack_data()
{
    QTest::addColumn<QString>("written");
    QTest::newRow("accented") << QStringLiteral("Estornos Consumo Próprio MARÇO Devolução");
    // Parentheses and backslashes delimit and escape strings in PDF, and % starts a comment there,
    // so a slip in how text is encoded would show here.
    QTest::newRow("symbols") << QStringLiteral("(parênteses) \\ barra 100% ºª");
    // Outside the engine's own table: shaped, and drawn from whichever font has the glyph.
    QTest::newRow("shaped") << QStringLiteral("Preço – 10 € • fim");
}

void PdfWriterTest::textReadsBack()
{
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("texto.pdf"));
    Document doc(mm(200), mm(50));
    const int font = doc.addFont(FontSpec(QStringLiteral("Arial"), 10));
    DisplayItem late = textItem(font, mm(10), mm(20), mm(180), mm(6), QString());
    late.late = LateValue::PageDescription;
    addPage(doc, {textItem(font, mm(10), mm(10), mm(180), mm(6), written), late});
    PageOutput::write(doc, file);

    // Checked before the text, so that a damaged file fails with poppler's own message rather than
    // with missing words.
    QCOMPARE(problemsOf(file), QString());
    const QString read = text(file);
    QVERIFY2(read.contains(written), qPrintable(read));
    QVERIFY2(read.contains(QStringLiteral("Página 1 de 1")), qPrintable(read));
}

void PdfWriterTest::alignedTextStandsWhereTheLayoutPutIt_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << int(Alignment::Left);
    QTest::newRow("right") << int(Alignment::Right);
    QTest::newRow("center") << int(Alignment::Center);
}

void PdfWriterTest::alignedTextStandsWhereTheLayoutPutIt()
{
    QFETCH(int, alignment);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("alinhado.pdf"));
    Document doc(mm(200), mm(50));
    const FontSpec described(QStringLiteral("Arial"), 12);
    const int font = doc.addFont(described);
    const QString word = QStringLiteral("Valor Contábil");
    const Coord x = mm(30);
    const Coord w = mm(120);
    addPage(doc, {textItem(font, x, mm(20), w, mm(6), word, Alignment(alignment))});
    PageOutput::write(doc, file);

    // Where the painter puts the text's ends, from the engine's own widths.
    const double width = TextMetrics::instance().of(described).width(word);
    // The box runs from 30 to 150 mm. A text 30 mm wide would start at 30 mm when left-aligned, at
    // 120 when right-aligned and at 75 when centred.
    double left = x;
    if (Alignment(alignment) == Alignment::Right)
        left = x + w - width;
    else if (Alignment(alignment) == Alignment::Center)
        left = x + (w - width) / 2;
    const QString bbox = text(file, {QStringLiteral("-bbox")});
    // Takes the left edge of the first word and the right edge of the word after it, so the two
    // captures are the ends of the whole text. -bbox gives them in points.
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>Valor</word>\\s*<word [^>]*xMax=\"([0-9.]+)\""));
    const auto m = re.match(bbox);
    QVERIFY2(m.hasMatch(), qPrintable(bbox));
    const double pointsToUnits = kUnitsPerInch / 72;
    // pdftotext rounds to hundredths of a point; 0.01 mm is well within a dot of a 1200 dpi printer.
    QVERIFY2(qAbs(m.captured(1).toDouble() * pointsToUnits - left) < 10,
             qPrintable(QStringLiteral("%1 %2").arg(m.captured(1).toDouble() * pointsToUnits).arg(left)));
    // The right end checks the width as well: glyph advances in the file that differ from the
    // engine's widths would move it even when the left end is right.
    QVERIFY2(qAbs(m.captured(2).toDouble() * pointsToUnits - (left + width)) < 10,
             qPrintable(QStringLiteral("%1 %2").arg(m.captured(2).toDouble() * pointsToUnits).arg(left + width)));
}

void PdfWriterTest::textWiderThanItsBoxPrintsWhole()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("inteiro.pdf"));
    Document doc(mm(150), mm(30));
    const int font = doc.addFont(FontSpec(QStringLiteral("Arial"), 14, true));
    // The letters need about three times the 30 mm of the box, and the page is wide enough to hold
    // them all.
    addPage(doc, {textItem(font, mm(10), mm(10), mm(30), mm(7), QStringLiteral("MMMMMMMMMMMMMMMMMMMMMM"))});
    PageOutput::write(doc, file);
    QCOMPARE(problemsOf(file), QString());

    constexpr int dpi = 200;
    const QImage shot = render(file, dpi);
    QVERIFY(!shot.isNull());
    const int top = toPixel(mm(10), dpi);
    const int bottom = toPixel(mm(17), dpi);
    // Both areas keep 2 pixels away from the box's right edge, so smoothed pixels on the edge
    // count for neither. At 200 dpi the edge at 40 mm is pixel 315: this area ends at 313 and the
    // next one starts at 317.
    const QRect inside(QPoint(toPixel(mm(10), dpi), top), QPoint(toPixel(mm(40), dpi) - 2, bottom));
    const QRect beyond(QPoint(toPixel(mm(40), dpi) + 2, 0), QPoint(shot.width() - 1, shot.height() - 1));
    QVERIFY(darkPixels(shot, inside) > 500);
    // Ink past the box shows that the text is not clipped; the ink inside shows that it was not
    // moved out either.
    QVERIFY(darkPixels(shot, beyond) > 500);
    QVERIFY(text(file).contains(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMM")));
}

void PdfWriterTest::imagesAreDrawnInTheirBox()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("imagem.pdf"));
    // Beside the tiny document's picture, one with transparent parts: it gets a soft mask.
    const auto doc = tinyDocument([](Document& d, Page& page) {
        QImage clear(4, 4, QImage::Format_ARGB32);
        clear.fill(qRgba(0, 0, 0, 0));
        // The one opaque pixel. Four pixels span 20 mm, so it covers 5 mm each way: 60 to 65 mm
        // across and 22 to 27 mm down.
        clear.setPixel(0, 0, qRgba(0, 128, 0, 255));
        DisplayItem overlay;
        overlay.kind = DisplayItem::Kind::Image;
        overlay.x = mm(60);
        overlay.y = mm(22);
        overlay.w = mm(20);
        overlay.h = mm(20);
        overlay.image = d.addImage(clear);
        page.items.push_back(overlay);
    });
    PageOutput::write(*doc, file);
    QCOMPARE(problemsOf(file), QString());

    const Run list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    // The columns are type, width, height, colour, components and bits. The 4x4 picture must be
    // listed twice, once as colour and once as its grey mask.
    QVERIFY2(list.out.contains(QRegularExpression(QStringLiteral("image\\s+2\\s+2\\s+rgb\\s+3\\s+8"))), qPrintable(list.out));
    QVERIFY2(list.out.contains(QRegularExpression(QStringLiteral("image\\s+4\\s+4\\s+rgb"))), qPrintable(list.out));
    QVERIFY2(list.out.contains(QRegularExpression(QStringLiteral("smask\\s+4\\s+4\\s+gray"))), qPrintable(list.out));

    constexpr int dpi = 300;
    const QImage shot = render(file, dpi);
    QVERIFY(!shot.isNull());
    // Gives the colour as text, so that a failed comparison prints both colours.
    auto at = [&](double xMm, double yMm) {
        const QRgb p = shot.pixel(toPixel(mm(xMm), dpi), toPixel(mm(yMm), dpi));
        return QStringLiteral("%1,%2,%3").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
    };
    // The 2x2 picture fills its 20 mm square, its first row at the top.
    QCOMPARE(at(33, 25), QStringLiteral("255,0,0"));
    // Each pixel of the picture fills a 10 mm square. The sample points lie 3 mm in from the
    // corners of the box, well away from the seams in the middle, where a renderer may blend
    // colours.
    QCOMPARE(at(47, 25), QStringLiteral("0,255,0"));
    QCOMPARE(at(33, 39), QStringLiteral("0,0,255"));
    QCOMPARE(at(47, 39), QStringLiteral("255,255,255"));
    // The transparent parts of the second one let the page show through.
    QCOMPARE(at(61.5, 23.5), QStringLiteral("0,128,0"));
    QCOMPARE(at(75, 35), QStringLiteral("255,255,255"));
    // The rectangle: grey inside, its blue outline inside its box, nothing outside.
    QCOMPARE(at(15, 27), QStringLiteral("215,215,215"));
    // The outline is 0.5 mm thick and starts at 5 mm, about pixels 59 to 65 at 300 dpi. This point
    // falls on pixel 62, the next one on 56.
    QCOMPARE(at(5.25, 27), QStringLiteral("0,0,128"));
    QCOMPARE(at(4.75, 27), QStringLiteral("255,255,255"));
}

void PdfWriterTest::fontsAreEmbeddedSubsets()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fontes.pdf"));
    PageOutput::write(*tinyDocument(), file);
    const Run fonts = run(QStringLiteral("pdffonts"), {file});
    // Drops the two heading lines of pdffonts.
    const QStringList lines = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QCOMPARE(lines.size(), 2); // regular and bold
    // Six capitals and a plus sign mark a subset font. The three times "yes" stand for embedded,
    // subset and having a Unicode map, which copying and searching text rely on.
    for (const QString& line : lines)
        QVERIFY2(line.contains(QRegularExpression(
                     QStringLiteral("^[A-Z]{6}\\+LiberationSans(-Bold)?\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes"))),
                 qPrintable(fonts.out));
}

void PdfWriterTest::subsetKeepsUsedOutlinesAndTheirComponents()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(100);
    const QRawFont raw = QRawFont::fromFont(f);
    // TrueTypeFont asks for its tables by tag through this function, so the same class can read an
    // installed font here and the bytes of the finished subset below.
    const TrueTypeFont font([&raw](const char* tag) { return raw.fontTable(tag); });
    QVERIFY(font.isValid());
    const auto aAcute = static_cast<int>(glyphOf(raw, QChar(0xe1)));
    const auto b = static_cast<int>(glyphOf(raw, QLatin1Char('B')));
    const std::vector<int> parts = font.components(aAcute);
    QVERIFY2(!parts.empty(), "á is built from the letter and the accent in this font");
    QVERIFY(!font.outline(b).isEmpty());

    // One flag per glyph of the full font. Just the accented letter is marked, so the letter and
    // accent it is built from must be added by subset() itself.
    std::vector<bool> used(static_cast<std::size_t>(font.glyphCount()), false);
    used[static_cast<std::size_t>(aAcute)] = true;
    const QByteArray program = font.subset(used);
    const TrueTypeFont subset([&program](const char* tag) { return tableOf(program, tag); });
    QVERIFY(subset.isValid());
    // Looked up under its index in the full font: the subset keeps the glyph numbers, and the
    // references inside the composite glyph depend on that.
    QCOMPARE(subset.outline(aAcute).isEmpty(), false);
    for (const int part : parts)
        QVERIFY(!subset.outline(part).isEmpty());
    // B was not marked, so its outline must be gone. The subset may hold fewer glyphs than the
    // font, and only below the accented letter is the index sure to be inside it.
    if (b < aAcute)
        QVERIFY(subset.outline(b).isEmpty());
    QVERIFY(subset.glyphCount() <= font.glyphCount());
    // Advance and em size must stay equal, or widths measured on the full font would no longer fit
    // the embedded one.
    QCOMPARE(subset.advance(aAcute), font.advance(aAcute));
    QCOMPARE(subset.unitsPerEm(), font.unitsPerEm());
    // No hinting is left behind to call into programs that are gone.
    QVERIFY(tableOf(program, "fpgm").isEmpty());
    const QByteArray simple = subset.outline(parts.front());
    // The outline starts with its number of contours, which is negative for a composite glyph; the
    // next check makes sure that the part is a simple one.
    const int contours = qFromBigEndian<qint16>(simple.constData());
    QVERIFY(contours > 0);
    // A simple glyph has a 10-byte header and 2 bytes per contour, then the length of its
    // instructions. With 2 contours that length stands at byte 14, and it must be 0.
    QCOMPARE(qFromBigEndian<quint16>(simple.constData() + 10 + 2 * contours), quint16(0));
}

void PdfWriterTest::samePageAsThePrinterPath_data()
{
    QTest::addColumn<bool>("listing");
    QTest::newRow("listing") << true;
    QTest::newRow("every kind of item") << false;
}

void PdfWriterTest::samePageAsThePrinterPath()
{
    // The same document through Qt's PDF engine (the path printers take) and through our writer:
    // rendered, the pages are the same but for the edges of glyphs.
    QFETCH(bool, listing);
    QTemporaryDir dir;
    ListingFixture f;
    for (int i = 1; i <= 12; ++i)
        f.addRow(1, i % 2, i, QString::number(1000 + i), QStringLiteral("Peça nº %1 de aço").arg(i), i * 1000.5);
    // The fixture's rows matter to the first case alone; the second uses the hand-made page.
    const auto doc = listing ? f.report->generate() : tinyDocument();
    const QString qt = dir.filePath(QStringLiteral("qt.pdf"));
    QVERIFY(writeWithQt(*doc, qt));
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    PageOutput::write(*doc, ours);
    QCOMPARE(problemsOf(ours), QString());

    for (int page = 1; page <= doc->pageCount(); ++page) {
        const QImage a = render(qt, 150, page);
        const QImage b = render(ours, 150, page);
        // Must hold before the pixel comparison, which walks one image by its own size.
        QCOMPARE(a.size(), b.size());
        const int ink = darkPixels(a, a.rect());
        // Two blank pages would match perfectly, so the page must hold some ink first.
        QVERIFY(ink > 500);
        // A pixel far from every pixel around it on the other page: something drawn elsewhere
        // (an edge that falls on the other side of a pixel boundary still finds its match).
        const int unmatched = unmatchedPixels(a, b) + unmatchedPixels(b, a);
        // The limit grows with the ink on the page: 10000 dark pixels allow at most 19 unmatched
        // ones, counted in both directions.
        QVERIFY2(unmatched < ink / 500,
                 qPrintable(QStringLiteral("page %1: %2 pixels unmatched of %3 inked").arg(page).arg(unmatched).arg(ink)));
    }
}

void PdfWriterTest::glyphsFromAFallbackFont()
{
    // A character the report's font lacks is drawn from a font that has it, which is embedded too.
    const QChar check(0x2713);
    // Only tells whether some installed font has the mark; the document below still asks for
    // Arial, and the fallback is left to the writer.
    QString fallback;
    for (const QString& family : QFontDatabase::families())
        if (QRawFont::fromFont(QFont(family)).supportsCharacter(check)) {
            fallback = family;
            break;
        }
    if (fallback.isEmpty())
        QSKIP("no installed font has the check mark");
    // If the report's font had the mark, no fallback would be needed and the test would show
    // nothing.
    QVERIFY(!QRawFont::fromFont(QFont(QStringLiteral("Arial"))).supportsCharacter(check));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("reserva.pdf"));
    Document doc(mm(100), mm(30));
    const int font = doc.addFont(FontSpec(QStringLiteral("Arial"), 12));
    addPage(doc, {textItem(font, mm(10), mm(10), mm(80), mm(6), QStringLiteral("Conferido ") + check, Alignment::Right)});
    PageOutput::write(doc, file);
    QCOMPARE(problemsOf(file), QString());
    QVERIFY2(text(file).contains(QStringLiteral("Conferido ") + check), qPrintable(text(file)));
    const Run fonts = run(QStringLiteral("pdffonts"), {file});
    // Two heading lines, then the report's font and the fallback font.
    QCOMPARE(fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2 + 2);
    // The mark stands at the right end of the box.
    constexpr int dpi = 300;
    const QImage shot = render(file, dpi);
    // The box ends at 90 mm, and the strip covers its last 3 mm. Ink there and none to the right
    // of it shows that the width of the fallback glyph was counted in the alignment.
    QVERIFY(darkPixels(shot, QRect(QPoint(toPixel(mm(87), dpi), toPixel(mm(10), dpi)),
                                   QPoint(toPixel(mm(90), dpi), toPixel(mm(16), dpi))))
            > 20);
    QCOMPARE(darkPixels(shot, QRect(QPoint(toPixel(mm(90), dpi) + 2, 0), QPoint(shot.width() - 1, shot.height() - 1))), 0);
}

void PdfWriterTest::faceThatCannotBeEmbeddedIsDrawnAsOutlines()
{
    // A copy of the report's font under another name, with a glyph table the writer will not
    // take apart (the last glyph's end past the table; the font engine still reads the others).
    const QRawFont raw = QRawFont::fromFont(QFont(QStringLiteral("Arial")));
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    // Tags are listed in byte order, capitals first, as the table directory built below has to be
    // sorted.
    for (const char* tag : {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"})
        tables.emplace_back(tag, raw.fontTable(tag));
    for (auto& [tag, data] : tables) {
        if (tag == "name") {
            // Names may be stored with two bytes per character or with one, hence the two
            // replacements. Both keep the length, so offsets inside the table stay valid. The
            // explicit 9 is needed because the literals contain zero bytes.
            data.replace(QByteArray("L\0i\0b\0e\0r", 9), QByteArray("L\0x\0b\0e\0r", 9));
            data.replace("Liber", "Lxber");
        } else if (tag == "loca") {
            // This field of "head" tells whether "loca" holds 4-byte offsets or 2-byte ones, which
            // are stored halved. In the short form an end of 1000 is stored as 500, and becomes
            // 532 once 64 is added.
            const bool longOffsets = qFromBigEndian<qint16>(raw.fontTable("head").constData() + 50) != 0;
            const qsizetype last = data.size() - (longOffsets ? 4 : 2);
            const quint32 end = longOffsets ? qFromBigEndian<quint32>(data.constData() + last)
                                            : 2u * qFromBigEndian<quint16>(data.constData() + last);
            if (longOffsets)
                qToBigEndian<quint32>(end + 64, data.data() + last);
            else
                qToBigEndian<quint16>(static_cast<quint16>((end + 64) / 2), data.data() + last);
        }
    }
    QByteArray font;
    const auto count = static_cast<quint16>(tables.size());
    font.resize(12 + 16 * count);
    qToBigEndian<quint32>(0x00010000, font.data());
    qToBigEndian<quint16>(count, font.data() + 4);
    // The three search values follow from the count: 8 is the largest power of two in 10 tables,
    // so 8 * 16 = 128, its exponent 3, and 160 - 128 = 32. They hold for 8 to 15 tables and must
    // change with a list outside that range.
    qToBigEndian<quint16>(128, font.data() + 6);
    qToBigEndian<quint16>(3, font.data() + 8);
    qToBigEndian<quint16>(static_cast<quint16>(count * 16 - 128), font.data() + 10);
    for (int i = 0; i < count; ++i) {
        // Taken anew for each table, because the append below may move the buffer. The record is
        // filled before that append, while the current size is still the offset at which the table
        // will start.
        char* record = font.data() + 12 + 16 * i;
        std::memcpy(record, tables[static_cast<std::size_t>(i)].first.constData(), 4);
        qToBigEndian<quint32>(0, record + 4);
        qToBigEndian<quint32>(static_cast<quint32>(font.size()), record + 8);
        qToBigEndian<quint32>(static_cast<quint32>(tables[static_cast<std::size_t>(i)].second.size()), record + 12);
        font.append(tables[static_cast<std::size_t>(i)].second);
        // Each table starts on a 4-byte boundary; the length in its record leaves the padding out.
        while (font.size() % 4)
            font.append('\0');
    }
    const int id = QFontDatabase::addApplicationFontFromData(font);
    QVERIFY(id >= 0);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QVERIFY2(families.contains(QStringLiteral("Lxberation Sans")), qPrintable(families.join(QLatin1Char(','))));
    const TrueTypeFont program([&font](const char* tag) { return tableOf(font, tag); });
    // The precondition of the test: the engine accepts the font while the writer's own reader
    // refuses it, which leaves the outlines as the way to draw the text.
    QVERIFY(!program.isValid());

    Document doc(mm(100), mm(30));
    doc.setPrintDateTime(QDateTime(QDate(2026, 3, 15), QTime(10, 30), QTimeZone::utc()));
    const int plain = doc.addFont(FontSpec(QStringLiteral("Lxberation Sans"), 12));
    addPage(doc, {textItem(plain, mm(10), mm(10), mm(80), mm(6), QStringLiteral("Contorno de aço"))});
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("contorno.pdf"));
    PageOutput::write(doc, ours);
    const QString qt = dir.filePath(QStringLiteral("qt.pdf"));
    QVERIFY(writeWithQt(doc, qt));
    // Both files need the font while they are written, so it goes after the second one. Later
    // tests then no longer see it.
    QFontDatabase::removeApplicationFont(id);

    QCOMPARE(problemsOf(ours), QString());
    // No font in the file: the glyphs are shapes, where Qt's engine puts the glyphs.
    QCOMPARE(run(QStringLiteral("pdffonts"), {ours}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    const QImage a = render(qt, 150);
    const QImage b = render(ours, 150);
    // Measured on our page, so a writer that left the glyphs out would fail here.
    const int ink = darkPixels(b, b.rect());
    QVERIFY(ink > 200);
    QVERIFY(unmatchedPixels(a, b) + unmatchedPixels(b, a) < ink / 100);
}

void PdfWriterTest::documentWithoutPagesIsValid()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vazio.pdf"));
    const Document doc(mm(210), mm(297));
    PageOutput::write(doc, file);
    QCOMPARE(problemsOf(file), QString());
    const Run info = run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info.out));
    // 210 by 297 mm is 595.28 by 841.89 points; whole points are expected in the file. The single
    // page has the size of the document, although no page was added.
    QVERIFY2(info.out.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(info.out));
}

void PdfWriterTest::failedWriteThrows()
{
    QFile full(QStringLiteral("/dev/full"));
    // This device opens normally and then refuses each write as if the disk were full. Unbuffered,
    // the error reaches the writer at once instead of waiting in QFile's buffer for a flush.
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full on this system");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, PdfWriter::write(*tinyDocument(), full, QString()));
}

// Told after every page, the caller may stop the writer by throwing; the file is then not made.
void PdfWriterTest::stoppedWriteLeavesNoFile()
{
    ListingFixture f;
    for (int i = 1; i <= 29; ++i)
        f.addRow(1, 0, i, QString::number(1000 + i), QStringLiteral("Peça %1").arg(i), i);
    const auto doc = f.report->generate();
    // Stopping after page 2 means something only if a page is left to write, so the count is fixed
    // here.
    QCOMPARE(doc->pageCount(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("parado.pdf"));
    QList<int> told;
    // The exception has to travel from the page callback through both the PDF writer and
    // safefile::write to get here.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, safefile::write(file, [&](QIODevice& device) {
                                 PdfWriter::write(*doc, device, QString(), [&](int written, int count) {
                                     told << written << count;
                                     if (written == 2)
                                         throw std::runtime_error("cancelado");
                                 });
                             }));
    // Pairs of pages written and page count: the callback saw pages 1 and 2 of 3, then nothing
    // more.
    QCOMPARE(told, (QList<int>{1, 3, 2, 3}));
    QVERIFY(!QFile::exists(file));
    // Hidden files are listed too, so a temporary file left in the directory would be caught under
    // any name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Not stopped, it is told of every page.
    told.clear();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PdfWriter::write(*doc, buffer, QString(), [&](int written, int count) { told << written << count; });
    QCOMPARE(told, (QList<int>{1, 3, 2, 3, 3, 3}));
}

// Fonts and painting need a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(PdfWriterTest)
#include "tst_pdf_writer.moc"
