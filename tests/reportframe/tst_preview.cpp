/*
 * Opens the preview window over a small report held in memory and works it as a user would, with
 * keys, clicks and focus changes. Each test hands run() a scenario, which the scripted dialogs
 * call once Execute shows the window; run() then deletes the window. init points the process-wide
 * hooks for dialogs, exceptions, beeps and printing at members of the test class, where the tests
 * read what happened, and cleanup takes them back. The last two tests also act from the report's
 * progress callback, while pages are still being laid out.
 */
#include "reportframe/TF_Preview.h"
#include "reportframe/TNumEdit.h"

#include "ScriptedDialogs.h"
#include "report/DBText.h"
#include "report/FormatSettings.h"
#include "report/Label.h"
#include "report/MemoryPipeline.h"
#include "report/PrinterDevice.h"
#include "report/Report.h"
#include "report/SystemVariable.h"
#include "report/Viewer.h"
#include "ui/Dialogs.h"
#include "ui/ModuleApp.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

using report::mm;

namespace {

// Tall pages (210 by 600 mm, so that a page scrolls in the window) of 22 rows of 25 mm:
// "Linha 1" ... "Linha 95" on five pages.
struct PagedReport {
    // The page count follows from the heights: 600 mm less 20 of margins, 20 of header and 10 of
    // footer leaves 550, or 22 rows of 25. The 95 rows fill four pages and put 7 on the fifth.
    // Changing a height or the row count changes the 5 that many tests expect.
    PagedReport()
    {
        pipeline.setFields({QStringLiteral("LINHA")});
        for (int i = 1; i <= 95; ++i)
            pipeline.addRow({QStringLiteral("Linha %1").arg(i)});
        report.setPaperSize(mm(210), mm(600));
        report.setMargins(mm(10), mm(10), mm(10), mm(10));
        report.setPipeline(&pipeline);
        report.pageHeader()->setHeight(mm(20));
        auto* title = report.pageHeader()->add<report::Label>(QStringLiteral("titulo"), QStringLiteral("Relatório"));
        title->setGeometry(0, 0, mm(80), mm(8));
        report.detail()->setHeight(mm(25));
        // The second argument must match the field name given to setFields, since it says which
        // column each row prints.
        auto* line = report.detail()->add<report::DBText>(QStringLiteral("linha"), QStringLiteral("LINHA"));
        line->setGeometry(0, 0, mm(80), mm(6));
        report.pageFooter()->setHeight(mm(10));
        // Prints the "Página 5 de 5" text that printButtonPrints looks for in the PDF.
        auto* page = report.pageFooter()->add<report::SystemVariable>(QStringLiteral("pagina"),
                                                                      report::SystemVariable::Kind::PageDescription);
        page->setGeometry(0, 0, mm(80), mm(6));
        // Counts every start of a generation, failed ones included. The failure counter goes down
        // before the throw, so a value of 1 fails the first run and lets the second succeed.
        report.setBeforePrint([this] {
            ++runs;
            if (failRuns > 0) {
                --failRuns;
                throw std::runtime_error("falha ao gerar");
            }
        });
        report.setDeviceType(report::Report::DeviceScreen);
    }
    // Declared before the report, which is given its address, so it is destroyed after the report.
    report::MemoryPipeline pipeline;
    report::Report report;
    int runs = 0;
    int failRuns = 0;
};

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensOnTheFirstPage();
    void arrowButtons();
    void pageBoxJumpsOnEnterAndOnExit();
    void keys_data();
    void keys();
    void zoomList_data();
    void zoomList();
    void zoomListMatchesExactText();
    void zoomItemsFitTheList();
    void escClosesTheOpenZoomListFirst();
    void shortcutsAnywhere_data();
    void shortcutsAnywhere();
    void viewerPageChangesShowInTheBox();
    void pageBoxHoldsTheLongestPage_data();
    void pageBoxHoldsTheLongestPage();
    void printButtonPrints();
    void nonIntegerPageReachesTheHandler();
    void generationFailureLeavesExecutedFalse();
    void keysWorkWhileThePagesAreLaidOut();
    void closingWhileThePagesAreLaidOutStopsTheRun();

private:
    // Runs `scenario` inside Execute of a new preview over `paged`.
    void run(const std::function<void(TF_Preview&)>& scenario);

    ScriptedDialogs dialogs{ScriptedDialogs::Loop::None};
    std::unique_ptr<PagedReport> paged;
    // Messages of the exceptions that reached the application's handler, in order of arrival.
    QStringList errors;
    int beeps = 0;
    int prints = 0;
};

void PreviewTest::init()
{
    report::FormatSettings::setCurrent(report::FormatSettings::brazilian());
    ui::Dialogs::setCurrent(&dialogs);
    dialogs.clear();
    errors.clear();
    // Collects the message of an exception instead of letting it end the test, so a test can
    // compare the list or require it to be empty.
    ui::ModuleApp::instance().setExceptionHandler(
        [this](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    beeps = 0;
    TNumEdit::setBeepHook([this] { ++beeps; });
    prints = 0;
    // Stands in for the print dialog. It counts the call, sends the output to a PDF file instead
    // of a printer, and returns true as an accepted dialog would.
    report::PrinterDevice::setDialogRunner([this](QPrinter& printer, int, bool) {
        ++prints;
        printer.setOutputFormat(QPrinter::PdfFormat);
        // cleanup and printButtonPrints build this same path again, so a new name has to be
        // changed in all three places.
        printer.setOutputFileName(QDir::temp().filePath(QStringLiteral("preview-print-test.pdf")));
        return true;
    });
    paged = std::make_unique<PagedReport>();
}

// The hooks lead to this object and its members, so they are taken away after each row. Removing
// the PDF just returns false when nothing was printed.
void PreviewTest::cleanup()
{
    ui::Dialogs::setCurrent(nullptr);
    ui::ModuleApp::instance().resetExceptionHandler();
    TNumEdit::setBeepHook(nullptr);
    report::PrinterDevice::setDialogRunner(nullptr);
    QFile::remove(QDir::temp().filePath(QStringLiteral("preview-print-test.pdf")));
    paged.reset();
}

// A QVERIFY or QCOMPARE that fails inside a scenario returns from that lambda alone. Control still
// comes back here, so the window is deleted even after a failure.
void PreviewTest::run(const std::function<void(TF_Preview&)>& scenario)
{
    // The window goes into the shared pointer before Execute, because the progress callbacks of
    // the last two tests find it there.
    F_Preview = new TF_Preview();
    TF_Preview& preview = *F_Preview;
    // Holds references to the scenario and to a local of this method, so it is valid just for the
    // Execute call below.
    dialogs.act = [&](QDialog*) { scenario(preview); };
    preview.Execute(&paged->report);
    // The pointer clears itself when the window dies, as the next line checks. Progress callbacks
    // test it before they use the window.
    delete F_Preview.data();
    QVERIFY(F_Preview.isNull());
}

void PreviewTest::opensOnTheFirstPage()
{
    run([&](TF_Preview& p) {
        // No key pressed: the page box took the focus and the report was generated.
        QTRY_VERIFY(p.Executed);
        // The focus matters here because entering the page box is what starts the generation; the
        // rest of this test shows that a second entry does not repeat it.
        QVERIFY(p.NumEdit1->hasFocus());
        QCOMPARE(p.ppViewer1->pageCount(), 5);
        QCOMPARE(p.ppViewer1->absolutePageNo(), 1);
        QCOMPARE(p.NumEdit1->text(), QStringLiteral("1"));
        QCOMPARE(p.L_Status->text(), QStringLiteral("Página 1 de 5"));
        QCOMPARE(p.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        QCOMPARE(p.ppViewer1->zoomSetting(), report::Viewer::ZoomSetting::PageWidth);
        QVERIFY(p.windowState() & Qt::WindowMaximized);
        QVERIFY(p.isModal());
        QCOMPARE(p.windowTitle(), QStringLiteral("Visualização"));
        QCOMPARE(paged->runs, 1);
        // Entering the box again does not generate again.
        QTest::keyClick(p.NumEdit1, Qt::Key_Tab);
        QTRY_VERIFY(p.AdrockComboBox1->hasFocus());
        p.NumEdit1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(p.NumEdit1->hasFocus());
        QCOMPARE(paged->runs, 1);
    });
    // One dialog in all, the preview itself: no message box was shown on the way.
    QCOMPARE(dialogs.shown.size(), 1);
}

// The clicks go next, last, previous, first, so the page runs 1, 2, 5, 4, 1. Previous is pressed
// from the last page and next from the first, where each has room to move.
void PreviewTest::arrowButtons()
{
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        QTest::mouseClick(p.SpeedButton5, Qt::LeftButton);
        QCOMPARE(p.ppViewer1->absolutePageNo(), 2);
        QCOMPARE(p.NumEdit1->text(), QStringLiteral("2"));
        QCOMPARE(p.L_Status->text(), QStringLiteral("Página 2 de 5"));
        QTest::mouseClick(p.SpeedButton6, Qt::LeftButton);
        QCOMPARE(p.ppViewer1->absolutePageNo(), 5);
        QTest::mouseClick(p.SpeedButton4, Qt::LeftButton);
        QCOMPARE(p.ppViewer1->absolutePageNo(), 4);
        QTest::mouseClick(p.SpeedButton3, Qt::LeftButton);
        QCOMPARE(p.ppViewer1->absolutePageNo(), 1);
        QCOMPARE(p.NumEdit1->text(), QStringLiteral("1"));
        // The buttons never take the focus from the page box.
        QVERIFY(p.NumEdit1->hasFocus());
    });
}

void PreviewTest::pageBoxJumpsOnEnterAndOnExit()
{
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        // The number was selected on entry, so the 3 replaces the 1 instead of making 13.
        QTest::keyClick(p.NumEdit1, Qt::Key_3);
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
        QCOMPARE(p.ppViewer1->absolutePageNo(), 3);
        QVERIFY(p.NumEdit1->hasFocus());
        // The jump selects the number again. Without that, the 5 typed next would give 35.
        QCOMPARE(p.NumEdit1->selectedText(), QStringLiteral("3"));
        // Leaving the box also jumps.
        QTest::keyClick(p.NumEdit1, Qt::Key_5);
        QTest::keyClick(p.NumEdit1, Qt::Key_Tab);
        QTRY_VERIFY(p.AdrockComboBox1->hasFocus());
        QCOMPARE(p.ppViewer1->absolutePageNo(), 5);
        // A page beyond the report goes to its last page, and the box says so.
        p.NumEdit1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(p.NumEdit1->hasFocus());
        QTest::keyClicks(p.NumEdit1, QStringLiteral("99"));
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
        QCOMPARE(p.ppViewer1->absolutePageNo(), 5);
        // The box is rewritten from the page reached, not left at the 99 that was typed, and no
        // exception is raised for it.
        QCOMPARE(p.NumEdit1->text(), QStringLiteral("5"));
        QVERIFY(errors.isEmpty());
    });
}

void PreviewTest::keys_data()
{
    QTest::addColumn<int>("startPage");
    // Scroll positions are names, because their values depend on the window's size; keys() turns
    // them into numbers once the scroll bar exists.
    QTest::addColumn<QString>("startScroll"); // top, bottom, middle
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<QString>("expectedScroll"); // top, bottom, middle, middle+10, middle-10, middle+1, middle-1

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("page down scrolls ten steps") << 2 << "middle" << int(Qt::Key_PageDown) << none << 2 << "middle+10";
    // Page Down turns the page just when there is nothing left to scroll, and then starts at the
    // top; Page Up mirrors this and lands at the bottom.
    QTest::newRow("page down at the bottom: top of the next page")
        << 2 << "bottom" << int(Qt::Key_PageDown) << none << 3 << "top";
    QTest::newRow("page up scrolls ten steps") << 2 << "middle" << int(Qt::Key_PageUp) << none << 2 << "middle-10";
    QTest::newRow("page up at the top: bottom of the previous page")
        << 2 << "top" << int(Qt::Key_PageUp) << none << 1 << "bottom";
    QTest::newRow("ctrl+end: last page") << 2 << "middle" << int(Qt::Key_End) << ctrl << 5 << "top";
    QTest::newRow("end: bottom of the page") << 2 << "top" << int(Qt::Key_End) << none << 2 << "bottom";
    QTest::newRow("ctrl+home: first page") << 3 << "middle" << int(Qt::Key_Home) << ctrl << 1 << "top";
    QTest::newRow("home: top of the page") << 3 << "bottom" << int(Qt::Key_Home) << none << 3 << "top";
    // Jumping to another page needs Ctrl alone. With Shift added, Home and End act as they do
    // without modifiers and stay on page 3.
    QTest::newRow("ctrl+shift+home only scrolls")
        << 3 << "bottom" << int(Qt::Key_Home) << (ctrl | int(Qt::ShiftModifier)) << 3 << "top";
    QTest::newRow("ctrl+shift+end only scrolls")
        << 3 << "top" << int(Qt::Key_End) << (ctrl | int(Qt::ShiftModifier)) << 3 << "bottom";
    QTest::newRow("down one step") << 2 << "middle" << int(Qt::Key_Down) << none << 2 << "middle+1";
    QTest::newRow("up one step") << 2 << "middle" << int(Qt::Key_Up) << none << 2 << "middle-1";
    // Unlike Page Up, the arrow does not turn the page at the edge.
    QTest::newRow("up at the top stays") << 2 << "top" << int(Qt::Key_Up) << none << 2 << "top";
}

void PreviewTest::keys()
{
    QFETCH(int, startPage);
    QFETCH(QString, startScroll);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expectedPage);
    QFETCH(QString, expectedScroll);
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        QScrollBar* bar = p.ppViewer1->scrollBox()->verticalScrollBar();
        // Keeps the middle at least ten steps from both ends, so "middle+10" and "middle-10" are
        // not cut off by the scroll range.
        QTRY_VERIFY(bar->maximum() > 20 * bar->singleStep());
        p.ppViewer1->gotoPage(startPage);
        const int middle = bar->maximum() / 2;
        // A name that is not in this map reads as 0, the same as "top", so new rows must spell the
        // positions exactly.
        const QMap<QString, int> positions = {{QStringLiteral("top"), 0},
                                              {QStringLiteral("bottom"), bar->maximum()},
                                              {QStringLiteral("middle"), middle},
                                              {QStringLiteral("middle+10"), middle + 10 * bar->singleStep()},
                                              {QStringLiteral("middle-10"), middle - 10 * bar->singleStep()},
                                              {QStringLiteral("middle+1"), middle + bar->singleStep()},
                                              {QStringLiteral("middle-1"), middle - bar->singleStep()}};
        // Set after gotoPage, because a page change can move the scroll bar too.
        bar->setValue(positions.value(startScroll));
        QTest::keyClick(p.NumEdit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(p.ppViewer1->absolutePageNo(), expectedPage);
        QCOMPARE(p.NumEdit1->text(), QString::number(expectedPage));
        QCOMPARE(bar->value(), positions.value(expectedScroll));
        QVERIFY(p.NumEdit1->hasFocus());
    });
}

void PreviewTest::zoomList_data()
{
    // The index in the list, so the rows follow the order of its items. A percentage of 0 marks
    // the two settings that depend on the window, for which no fixed scale is checked.
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("percentage");
    const int pageWidth = int(report::Viewer::ZoomSetting::PageWidth);
    const int whole = int(report::Viewer::ZoomSetting::WholePage);
    const int pct = int(report::Viewer::ZoomSetting::Percentage);
    QTest::newRow("Largura da Página") << 0 << pageWidth << 0;
    QTest::newRow("Página Inteira") << 1 << whole << 0;
    // Has the same effect as the 100% item further down; the two differ just in text and index.
    QTest::newRow("Tamanho Normal") << 2 << pct << 100;
    QTest::newRow("10%") << 3 << pct << 10;
    QTest::newRow("25%") << 4 << pct << 25;
    QTest::newRow("50%") << 5 << pct << 50;
    QTest::newRow("75%") << 6 << pct << 75;
    QTest::newRow("100%") << 7 << pct << 100;
    QTest::newRow("150%") << 8 << pct << 150;
}

void PreviewTest::zoomList()
{
    QFETCH(int, item);
    QFETCH(int, setting);
    QFETCH(int, percentage);
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        QCOMPARE(p.AdrockComboBox1->count(), 9);
        // Start from another zoom, then pick the item with the keyboard.
        p.ppViewer1->setZoomPercentage(item == 0 ? 50 : 200);
        QTest::keyClick(p.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(p.AdrockComboBox1->hasFocus());
        // The item is reached by one arrow key from its neighbour, because QComboBox emits
        // activated for a user's choice but not for setCurrentIndex. Item 0 has no neighbour above
        // it, so it is reached from item 1 with Up.
        if (item == 0) {
            p.AdrockComboBox1->setCurrentIndex(1);
            QTest::keyClick(p.AdrockComboBox1, Qt::Key_Up);
        } else {
            p.AdrockComboBox1->setCurrentIndex(item - 1);
            QTest::keyClick(p.AdrockComboBox1, Qt::Key_Down);
        }
        QCOMPARE(p.AdrockComboBox1->currentIndex(), item);
        QCOMPARE(int(p.ppViewer1->zoomSetting()), setting);
        if (percentage > 0) {
            QCOMPARE(p.ppViewer1->zoomPercentage(), percentage);
            // The viewer's own resolution enters the expected value, so the check does not depend
            // on one screen. At 96 dpi, 50% gives 0.5 * 96 / 25400, about 0.00189.
            QCOMPARE(p.ppViewer1->scale(), percentage / 100.0 * p.ppViewer1->logicalDpiX() / 25400.0);
        }
        // The focus is back in the page box, so the paging keys work at once.
        QTRY_VERIFY(p.NumEdit1->hasFocus());
        // Sent to the page box without a click in between, to prove that its keys work directly
        // after a zoom choice.
        QTest::keyClick(p.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(p.ppViewer1->absolutePageNo(), 5);
    });
}

void PreviewTest::zoomListMatchesExactText()
{
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        p.ppViewer1->setZoomPercentage(75);
        const double before = p.ppViewer1->scale();
        // Texts that are not exactly an item change nothing, even when they read as a zoom.
        p.AdrockComboBox1->addItem(QStringLiteral("200%"));
        p.AdrockComboBox1->addItem(QStringLiteral("página inteira"));
        // The list has nine items, 0 to 8, so the two added texts get 9 and 10. The second differs
        // from a real item in its capitals alone.
        for (int index : {9, 10}) {
            p.AdrockComboBox1->setFocus();
            // For index 9 this selects the real 150% item, yet 75 is still expected afterwards:
            // setting the index from code must not change the zoom.
            p.AdrockComboBox1->setCurrentIndex(index - 1);
            QTest::keyClick(p.AdrockComboBox1, Qt::Key_Down);
            QCOMPARE(p.AdrockComboBox1->currentIndex(), index);
            QCOMPARE(p.ppViewer1->zoomPercentage(), 75);
            QCOMPARE(p.ppViewer1->scale(), before);
            // The focus goes back to the page box even when the chosen text changes nothing.
            QTRY_VERIFY(p.NumEdit1->hasFocus());
        }
    });
}

void PreviewTest::zoomItemsFitTheList()
{
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        // The closed list shows its chosen item whole in its text field.
        QComboBox* list = p.AdrockComboBox1;
        // Asks the style for the text field of a closed, non-editable list. That is narrower than
        // the widget, since the arrow and the frame take their share.
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = false;
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(list->fontMetrics().horizontalAdvance(list->itemText(i)) <= field.width(),
                     qPrintable(QStringLiteral("%1 in %2 pixels").arg(list->itemText(i)).arg(field.width())));
        // And the list stays inside its zoom group.
        QVERIFY(p.Panel3->rect().contains(list->geometry()));
        QVERIFY(p.Panel4->rect().contains(p.Panel3->geometry()));
    });
}

// With the zoom list open, Esc closes the list and leaves the window open; the next Esc closes
// the window.
void PreviewTest::escClosesTheOpenZoomListFirst()
{
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        QComboBox* list = p.AdrockComboBox1;
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        // Alt+Down opens the list without choosing an item.
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(list->view()->isVisible());
        // The open list is a popup with its own focus, so the key goes to whichever widget has the
        // focus now, not to the combo box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!list->view()->isVisible());
        QVERIFY(p.isVisible());
        // The second Esc must wait for the focus to return to the closed list, or it could still
        // meet the popup.
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(list->currentText(), QStringLiteral("Largura da Página"));
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!p.isVisible());
    });
    // Shows that the scenario itself closed the window, not the end of the run; shortcutsAnywhere
    // uses the flag in the same way.
    QVERIFY(!dialogs.leftOpen);
}

void PreviewTest::shortcutsAnywhere_data()
{
    QTest::addColumn<QString>("focus"); // where the focus is when the key comes
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");
    const int ctrl = Qt::ControlModifier;
    // Two focus places times four keys make eight rows: a shortcut has to work from the zoom list
    // as well as from the page box.
    for (const QString& focus : {QStringLiteral("box"), QStringLiteral("zoom")}) {
        QTest::newRow(qPrintable(focus + " ctrl+p")) << focus << int(Qt::Key_P) << ctrl << "print";
        QTest::newRow(qPrintable(focus + " ctrl+g")) << focus << int(Qt::Key_G) << ctrl << "box";
        QTest::newRow(qPrintable(focus + " ctrl+z")) << focus << int(Qt::Key_Z) << ctrl << "zoom";
        QTest::newRow(qPrintable(focus + " esc")) << focus << int(Qt::Key_Escape) << int(Qt::NoModifier) << "close";
    }
}

void PreviewTest::shortcutsAnywhere()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        // The cast gives both branches of the conditional one pointer type; the two widget classes
        // have none in common without it.
        QWidget* target = focus == QLatin1String("box") ? static_cast<QWidget*>(p.NumEdit1) : p.AdrockComboBox1;
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (effect == QLatin1String("print"))
            QCOMPARE(prints, 1);
        else if (effect == QLatin1String("box"))
            QTRY_VERIFY(p.NumEdit1->hasFocus());
        else if (effect == QLatin1String("zoom"))
            QTRY_VERIFY(p.AdrockComboBox1->hasFocus());
        else
            QTRY_VERIFY(!p.isVisible());
        // A Ctrl key that reached the number box as a character would be refused with a beep. None
        // here means that the window took the shortcut first.
        QCOMPARE(beeps, 0);
        if (effect != QLatin1String("print"))
            QCOMPARE(prints, 0);
    });
    // Checked after run(), because the flag is settled when the dialog has ended. It must be clear
    // for the closing key and set for the others.
    QCOMPARE(!dialogs.leftOpen, effect == QLatin1String("close"));
}

void PreviewTest::viewerPageChangesShowInTheBox()
{
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        p.ppViewer1->gotoPage(4);
        QCOMPARE(p.NumEdit1->text(), QStringLiteral("4"));
        QCOMPARE(p.L_Status->text(), QStringLiteral("Página 4 de 5"));
        // Leaving the box jumps to the page in it, here 4, the current one, so the next step leads
        // to 5.
        p.AdrockComboBox1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!p.NumEdit1->hasFocus());
        p.ppViewer1->nextPage();
        // Without the focus the box paints its own text, so shownText() is compared instead of
        // text().
        QCOMPARE(p.NumEdit1->shownText(), QStringLiteral("5"));
    });
}

// The same number in its two forms: plain while typing, and with the thousands point, which needs
// more room, when the focus is elsewhere.
void PreviewTest::pageBoxHoldsTheLongestPage_data()
{
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("shown");
    QTest::newRow("page 19838, typed") << true << QStringLiteral("19838");
    QTest::newRow("page 19838, shown") << false << QStringLiteral("19.838");
}

// A year's listing has some twenty thousand pages: the box shows such a number whole, its ink
// clear of the box's edges, and the buttons beside it clear of the box.
void PreviewTest::pageBoxHoldsTheLongestPage()
{
    QFETCH(bool, focused);
    QFETCH(QString, shown);
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        TNumEdit* box = p.NumEdit1;
        if (!focused) {
            p.AdrockComboBox1->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(!box->hasFocus());
        }
        // Written straight into the box, so its width can be tested without a report of that many
        // pages.
        box->setValue(19838);
        QCOMPARE(box->shownText(), shown);

        QStyleOptionFrame option;
        option.initFrom(box);
        // initFrom does not fill in the frame width. Left out, the contents rectangle below would
        // ignore the frame and come out too wide.
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        const int textWidth = QFontMetrics(box->font()).horizontalAdvance(shown);
        // The 4 pixels leave 2 free on each side, the same distance that the scan for ink uses
        // below.
        QVERIFY2(textWidth + 4 <= contents.width(),
                 qPrintable(QStringLiteral("%1 px of text in %2 px").arg(textWidth).arg(contents.width())));
        // right() is the last pixel inside a rectangle, so a strictly greater x means that the two
        // do not overlap.
        QVERIFY(p.SpeedButton5->x() > box->geometry().right());
        QVERIFY(p.SpeedButton6->x() > p.SpeedButton5->geometry().right());
        QVERIFY(p.Panel3->x() > p.Panel2->geometry().right());

        // The ink of the number: the near-black pixels of the rows between the frame's corners,
        // from 2 px inside the frame on each side; cut by the box, it would reach that bound.
        box->deselect(); // typed text shows selected, white on the highlight
        const QImage image = box->grab().toImage();
        image.save(QDir::temp().filePath(QStringLiteral("preview-page-box-%1.png").arg(focused ? 1 : 0)));
        const qreal ratio = image.devicePixelRatio();
        // The picture is in device pixels and the rectangle in logical ones. With a left edge of 3
        // and a ratio of 2, the scan starts at (3 + 2) * 2 = 10.
        const int lowest = int((contents.left() + 2) * ratio);
        const int highest = int((contents.right() - 2) * ratio);
        // Both start outside the picture on the wrong side, so the first dark pixel sets both, and
        // a right edge still at -1 means that nothing was drawn.
        int left = image.width();
        int right = -1;
        for (int y = int((contents.top() + 4) * ratio); y <= int((contents.bottom() - 4) * ratio); ++y)
            for (int x = lowest; x <= highest; ++x)
                if (qGray(image.pixel(x, y)) < 80) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(right >= 0, "no number drawn");
        const int inkWidth = int((right - left + 1) / ratio);
        // Strict on both sides: ink in the first or last scanned column counts as cut off.
        QVERIFY2(left > lowest && right < highest,
                 qPrintable(QStringLiteral("ink from %1 to %2 within %3..%4").arg(left).arg(right).arg(lowest).arg(highest)));
        // Catches a number that stays clear of the edges because digits are missing. For 40 px of
        // text at least 30 px of ink are needed.
        QVERIFY2(inkWidth >= textWidth * 3 / 4, qPrintable(QStringLiteral("%1 of %2 px").arg(inkWidth).arg(textWidth)));
    });
}

void PreviewTest::printButtonPrints()
{
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        QTest::mouseClick(p.B_Imprime, Qt::LeftButton);
        QCOMPARE(prints, 1);
    });
    QProcess pdf;
    // Needs the pdftotext program on the path; if it cannot start, the wait below returns false
    // and the test fails. The final "-" sends the text to standard output.
    pdf.start(QStringLiteral("pdftotext"),
              {QStringLiteral("-layout"), QDir::temp().filePath(QStringLiteral("preview-print-test.pdf")), QStringLiteral("-")});
    QVERIFY(pdf.waitForFinished());
    const QString text = QString::fromUtf8(pdf.readAllStandardOutput());
    // The last row and the footer of the last page prove that the whole report was printed, not
    // just the page on view.
    QVERIFY2(text.contains(QStringLiteral("Linha 95")), qPrintable(text.left(300)));
    QVERIFY(text.contains(QStringLiteral("Página 5 de 5")));
}

void PreviewTest::nonIntegerPageReachesTheHandler()
{
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        p.ppViewer1->gotoPage(2);
        QGuiApplication::clipboard()->setText(QStringLiteral("2,5"));
        p.NumEdit1->selectAll();
        // Pasting brings in a comma that could not be typed into a box without decimals, as the
        // number box tests show.
        QTest::keyClick(p.NumEdit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(p.NumEdit1->text(), QStringLiteral("2,5"));
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
        // Compares the whole list, so the message must arrive exactly once.
        QCOMPARE(errors, QStringList{QStringLiteral("'2,5' não é um valor inteiro válido.")});
        QCOMPARE(p.ppViewer1->absolutePageNo(), 2);
        QVERIFY(p.isVisible());
    });
}

void PreviewTest::generationFailureLeavesExecutedFalse()
{
    // Set before the window opens, since the first generation starts when the page box gets the
    // focus.
    paged->failRuns = 1;
    run([&](TF_Preview& p) {
        QTRY_COMPARE(errors, QStringList{QStringLiteral("falha ao gerar")});
        QVERIFY(!p.Executed);
        QCOMPARE(p.ppViewer1->pageCount(), 0);
        // The next entry into the page box tries again.
        p.AdrockComboBox1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(p.AdrockComboBox1->hasFocus());
        // Ctrl+G moves the focus into the page box, and that entry starts the second generation.
        QTest::keyClick(p.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        QTRY_VERIFY(p.Executed);
        // One failed run and one good one; a retry without a new entry would make it more.
        QCOMPARE(paged->runs, 2);
        QCOMPARE(p.ppViewer1->pageCount(), 5);
    });
}

// The first page shows as soon as it is laid out and the window's keys work meanwhile: Ctrl+End goes to
// the last page so far and follows the pages to come; printing waits for the last page. Each page
// takes a moment to lay out here, as a long report's would.
void PreviewTest::keysWorkWhileThePagesAreLaidOut()
{
    // The callback stores what it sees, and the scenario compares it later: a failed check inside
    // the callback would just return from the callback and let the generation go on.
    QStringList seen;
    bool ended = false;
    paged->report.setProgress([&](const report::RunProgress& r) {
        if (r.phase != report::RunProgress::Phase::Layout || !F_Preview)
            return;
        TF_Preview& p = *F_Preview;
        // Runs the event loop in the middle of the layout, so the window can paint and handle
        // events between two pages.
        QTest::qWait(60);
        // Progress can be reported more than once with the same page count; the flag makes the key
        // press happen once.
        if (r.pages == 2 && !ended) {
            seen << p.L_Status->text() << QString::number(p.ppViewer1->absolutePageNo())
                 << QString::number(p.B_Imprime->isEnabled());
            QTest::keyClick(p.NumEdit1, Qt::Key_End, Qt::ControlModifier);
            seen << QString::number(p.ppViewer1->absolutePageNo());
            ended = true;
        }
    });
    run([&](TF_Preview& p) {
        QTRY_VERIFY(p.Executed);
        // With two pages laid out the status names no total, the view is on page 1 and printing is
        // disabled. Ctrl+End then reaches page 2, the last one so far.
        QCOMPARE(seen, (QStringList{"Página 1", "1", "0", "2"}));
        QCOMPARE(p.ppViewer1->absolutePageNo(), 5); // followed to the last
        QCOMPARE(p.L_Status->text(), QStringLiteral("Página 5 de 5"));
        QVERIFY(p.B_Imprime->isEnabled());
    });
    // The callback refers to locals of this test, while the report lives on until cleanup.
    paged->report.setProgress({});
}

// Closing the window while its pages are still being laid out stops the run: the rest is not
// read, no pages are kept, and no error is shown.
void PreviewTest::closingWhileThePagesAreLaidOutStopsTheRun()
{
    qint64 rows = 0;
    paged->report.setProgress([&](const report::RunProgress& r) {
        if (r.phase != report::RunProgress::Phase::Layout || !F_Preview)
            return;
        // Keeps the row count of the latest report, so after the stop it tells how far the reading
        // went.
        rows = r.rows;
        if (r.pages == 2)
            F_Preview->B_Sair->click();
    });
    run([&](TF_Preview& p) {
        // Checked without waiting: the window was closed during the layout, so it is already gone
        // from view when this runs.
        QVERIFY(!p.isVisible());
        QVERIFY(!p.Executed);
    });
    paged->report.setProgress({});
    // Above 0 shows that the layout had begun, and below 95 that it was cut short. With 22 rows a
    // page, two pages take about 44.
    QVERIFY2(rows > 0 && rows < 95, qPrintable(QString::number(rows)));
    QVERIFY(!paged->report.document());
    QVERIFY(errors.isEmpty());
}

QTEST_MAIN(PreviewTest)
#include "tst_preview.moc"
