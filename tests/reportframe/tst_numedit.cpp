/*
 * Puts a number entry box in a real window, sends it key, mouse and focus events, and checks the
 * text, parsed value, caret, signals and beeps that result. Each row starts from a new window with
 * the focus on a second field, so a test decides when the box is entered, which matters because
 * entry rewrites and selects the text. The tables feed the method of the same name without _data.
 * Number format and beep hook are process-wide: init sets both, and cleanup takes the hook away.
 * Expected texts use a decimal comma and a thousands point.
 */
#include "reportframe/TNumEdit.h"

#include "report/FormatSettings.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

// A window with the number box and one more field to take the focus away.
struct NumEditWindow {
    // The box is created before the plain field, so Tab from the box lands on the other one. The
    // range and exit tests rely on that order.
    NumEditWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        // The parsing table has a row with exactly this text and expects 0 for it in spite of the
        // digit 1. Keep the name and that row equal.
        edit->setObjectName(QStringLiteral("NumEdit1"));
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
    }
    // Owns both fields as child widgets and deletes them with itself, so the two pointers below
    // must not be deleted or used after it.
    QWidget window;
    TNumEdit* edit;
    QLineEdit* other;
};

class NumEditTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each data row, so no row inherits text, range or
    // focus from the one before.
    void init();
    void cleanup();

    void typing_data();
    void typing();
    void parsing_data();
    void parsing();
    void newBoxShowsZeroOnEntry();
    void textFormsFocusedAndUnfocused();
    void writingValueAndDecimals();
    void range_data();
    void range();
    void entryExitAndKeyDownReachTheirHandlers();
    void mouseEntrySelectsEverything();
    void windowShortcutsComeFirst();

private:
    // Returns false on a timeout instead of failing by itself; callers wrap it in QVERIFY so that
    // the failure ends the calling test.
    bool focusEdit();
    std::unique_ptr<NumEditWindow> w;
    // Counts calls of the beep hook since init, beeps during focus changes included.
    int beeps = 0;
};

void NumEditTest::init()
{
    report::FormatSettings::setCurrent(report::FormatSettings::brazilian());
    beeps = 0;
    TNumEdit::setBeepHook([this] { ++beeps; });
    w = std::make_unique<NumEditWindow>();
    // A widget reports hasFocus only in the active window, so the focus steps that follow would
    // time out without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&w->window));
    // The box took the focus as the first field; every case starts with it elsewhere.
    w->other->setFocus(Qt::TabFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return w->other->hasFocus(); }));
}

// The window is destroyed while the hook still leads to a live counter. The hook is then removed
// because it captures this object.
void NumEditTest::cleanup()
{
    w.reset();
    TNumEdit::setBeepHook(nullptr);
}

bool NumEditTest::focusEdit()
{
    // The Tab reason makes this a keyboard entry; entry by mouse has its own test.
    w->edit->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([&] { return w->edit->hasFocus(); });
}

// Each row gives a start text and caret, the keys, and the result. Carets count the characters to
// their left: "1,23" with caret 3 stands before the 3, so typing 9 there overwrites it, giving
// "1,29" and caret 4.
void NumEditTest::typing_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret"); // -1: the whole text selected
    // BS, DEL, ENTER and CTRL+Z are names that typing() translates; other entries are sent as
    // their first character, so they must not be empty.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");
    QTest::addColumn<int>("expectedBeeps");

    QTest::newRow("a point types the comma") << 2 << "12" << 2 << QStringList{"."} << "12," << 3 << 0;
    QTest::newRow("no decimals: comma refused") << 0 << "12" << 2 << QStringList{","} << "12" << 2 << 1;
    QTest::newRow("no decimals: point refused") << 0 << "12" << 2 << QStringList{"."} << "12" << 2 << 1;
    // The sign goes to the front whatever the caret position, and the caret moves with its digit,
    // from 1 to 2.
    QTest::newRow("minus on 12 keeps the caret by its digit") << 2 << "12" << 1 << QStringList{"-"} << "-12" << 2 << 0;
    QTest::newRow("minus on -12 makes it 12") << 2 << "-12" << 3 << QStringList{"-"} << "12" << 2 << 0;
    // The key is accepted without effect, hence no beep, unlike a refused key.
    QTest::newRow("minus on 0 leaves 0") << 2 << "0" << 1 << QStringList{"-"} << "0" << 1 << 0;
    QTest::newRow("minus over the selected text replaces it") << 2 << "123" << -1 << QStringList{"-"} << "-" << 1 << 0;
    QTest::newRow("nothing in front of the minus") << 2 << "-5" << 0 << QStringList{"3"} << "-5" << 0 << 1;
    // Taking the sign away would move the caret one to the left; at 0 it stays at 0.
    QTest::newRow("minus allowed in front of the minus") << 2 << "-5" << 0 << QStringList{"-"} << "5" << 0 << 0;
    QTest::newRow("full decimals, caret at the end: refused") << 2 << "1,23" << 4 << QStringList{"4"} << "1,23" << 4 << 1;
    QTest::newRow("full decimals, caret inside: overwrites") << 2 << "1,23" << 3 << QStringList{"9"} << "1,29" << 4 << 0;
    QTest::newRow("full decimals, integer part still grows") << 2 << "1,23" << 1 << QStringList{"5"} << "15,23" << 2 << 0;
    // Full decimals limit what is inserted, not what is deleted.
    QTest::newRow("backspace at the end of full decimals") << 2 << "1,23" << 4 << QStringList{"BS"} << "1,2" << 3 << 0;
    QTest::newRow("second separator moves the caret") << 2 << "1,5" << 1 << QStringList{","} << "1,5" << 2 << 0;
    // The comma after the 1 would give "1,2345"; with two decimals the 4 and 5 are dropped.
    QTest::newRow("separator keeps at most the decimals after it") << 2 << "12345" << 1 << QStringList{","} << "1,23" << 2 << 0;
    QTest::newRow("separator over the selected text") << 2 << "77" << -1 << QStringList{"."} << "," << 1 << 0;
    QTest::newRow("letters refused") << 2 << "1" << 1 << QStringList{"a", "x"} << "1" << 1 << 2;
    QTest::newRow("blank refused") << 2 << "1" << 1 << QStringList{" "} << "1" << 1 << 1;
    QTest::newRow("enter is a refused character") << 0 << "7" << 1 << QStringList{"ENTER"} << "7" << 1 << 1;
    // No action in this window claims Ctrl+Z, so it reaches the box. windowShortcutsComeFirst
    // covers the other case.
    QTest::newRow("undo is a refused character") << 2 << "7" << 1 << QStringList{"CTRL+Z"} << "7" << 1 << 1;
    QTest::newRow("digits typed in") << 2 << "" << 0 << QStringList{"4", "2", ",", "5"} << "42,5" << 4 << 0;
    QTest::newRow("delete key edits freely") << 2 << "123" << 0 << QStringList{"DEL"} << "23" << 0 << 0;
}

void NumEditTest::typing()
{
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);
    QFETCH(int, expectedBeeps);

    TNumEdit* e = w->edit;
    e->setDecimals(static_cast<quint8>(decimals));
    QVERIFY(focusEdit());
    // Set after the focus has arrived, because entry changes the content: an empty box would
    // become "0,00". The caret follows, since setText moves it to the end.
    e->setText(text);
    if (caret < 0)
        e->selectAll();
    else
        e->setCursorPosition(caret);
    for (const QString& key : keys) {
        if (key == QLatin1String("BS"))
            QTest::keyClick(e, Qt::Key_Backspace);
        else if (key == QLatin1String("DEL"))
            QTest::keyClick(e, Qt::Key_Delete);
        else if (key == QLatin1String("ENTER"))
            QTest::keyClick(e, Qt::Key_Return);
        else if (key == QLatin1String("CTRL+Z"))
            QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        else
            QTest::keyClick(e, key.at(0).toLatin1());
    }
    QCOMPARE(e->text(), expected);
    QCOMPARE(e->cursorPosition(), expectedCaret);
    QCOMPARE(beeps, expectedBeeps);
}

// Digits are collected, points skipped, and the first comma starts the decimals: "1.234,56" gives
// 1234.56 and "1,2,3" gives 1.23. A minus counts at the front and is ignored elsewhere, so "12-3"
// gives 123.
void NumEditTest::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("pasted with separators") << "1.234,56" << 1234.56;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("minus inside") << "12-3" << 123.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("lone minus") << "-" << 0.0;
    QTest::newRow("negative fraction") << "-0,5" << -0.5;
    QTest::newRow("second separator skipped") << "1,2,3" << 1.23;
    QTest::newRow("minus zero") << "-0" << 0.0;
    QTest::newRow("the box's own name") << "NumEdit1" << 0.0;
}

void NumEditTest::parsing()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    w->edit->setText(text);
    QCOMPARE(static_cast<double>(w->edit->value()), value);
}

void NumEditTest::newBoxShowsZeroOnEntry()
{
    const TNumEdit fresh;
    QCOMPARE(static_cast<double>(fresh.value()), 0.0);
    QCOMPARE(fresh.text(), QString());
    QCOMPARE(fresh.decimals(), quint8(2));
    QCOMPARE(fresh.alignment(), Qt::Alignment(Qt::AlignRight));
    QVERIFY(fresh.showSeparator());
    // Entry, not construction, fills in the zero: the new box above has an empty text although its
    // value is 0.
    w->edit->setText(QString());
    QVERIFY(focusEdit());
    QCOMPARE(w->edit->text(), QStringLiteral("0,00"));
    QCOMPARE(w->edit->selectedText(), QStringLiteral("0,00"));
}

// text() is the plain form for editing, without thousands points; shownText() adds them while the
// focus is elsewhere and the separator is on.
void NumEditTest::textFormsFocusedAndUnfocused()
{
    TNumEdit* e = w->edit;
    e->setValue(1234.5);
    QVERIFY(!e->hasFocus());
    QCOMPARE(e->shownText(), QStringLiteral("1.234,50"));
    e->setShowSeparator(false);
    QCOMPARE(e->shownText(), QStringLiteral("1234,50"));
    e->setShowSeparator(true);
    QVERIFY(focusEdit());
    QCOMPARE(e->shownText(), QStringLiteral("1234,50"));
    QCOMPARE(e->text(), QStringLiteral("1234,50"));
    e->setValue(-1234567.891);
    QCOMPARE(e->text(), QStringLiteral("-1234567,89"));
    QCOMPARE(e->selectedText(), e->text());
    w->other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!e->hasFocus());
    QCOMPARE(e->shownText(), QStringLiteral("-1.234.567,89"));
    // The unfocused painting is the box's own: it differs from the line edit's text.
    const QImage unfocused = e->grab().toImage();
    // Turning the separator off takes the points out of "-1.234.567,89", so an unchanged picture
    // would mean that the painting ignores them.
    e->setShowSeparator(false);
    QVERIFY(e->grab().toImage() != unfocused);
}

void NumEditTest::writingValueAndDecimals()
{
    TNumEdit* e = w->edit;
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1,00. The expected 1,01 needs rounding on the decimal digits.
    e->setValue(1.005);
    QCOMPARE(e->text(), QStringLiteral("1,01"));
    e->setValue(-1234.567);
    QCOMPARE(e->text(), QStringLiteral("-1234,57"));
    e->setDecimals(0);
    QCOMPARE(e->text(), QStringLiteral("-1235"));
    // Digits lost by fewer decimals do not come back: -1234,57 became -1235, and three decimals
    // make it -1235,000.
    e->setDecimals(3);
    QCOMPARE(e->text(), QStringLiteral("-1235,000"));
    // Rounds to zero at three decimals, and a zero must not keep the minus.
    e->setValue(-0.0001);
    QCOMPARE(e->text(), QStringLiteral("0,000"));
    e->setAlignment(Qt::AlignHCenter);
    QCOMPARE(e->alignment(), Qt::Alignment(Qt::AlignHCenter));
}

// A limit pair of 0 and 0 switches the check off. In the last row the minimum exceeds the maximum,
// so the check is on and no number can pass: 7 is above 5 but also above 0.
void NumEditTest::range_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("1 to 10, 11 stays") << 1.0 << 10.0 << "11" << true << false;
    QTest::newRow("1 to 10, 10 leaves") << 1.0 << 10.0 << "10" << true << true;
    QTest::newRow("1 to 10, 0,5 stays") << 1.0 << 10.0 << "0,5" << true << false;
    QTest::newRow("no handler: a beep") << 1.0 << 10.0 << "11" << false << false;
    QTest::newRow("0 to 0 is no range") << 0.0 << 0.0 << "999" << true << true;
    QTest::newRow("5 to 0 refuses all") << 5.0 << 0.0 << "7" << true << false;
}

void NumEditTest::range()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QString, typed);
    QFETCH(bool, handler);
    QFETCH(bool, leaves);
    TNumEdit* e = w->edit;
    e->setMinValue(minimum);
    e->setMaxValue(maximum);
    int outOfRange = 0;
    QObject* sender = nullptr;
    if (handler)
        e->setOnOutOfRange([&](QObject* s) {
            ++outOfRange;
            sender = s;
        });
    QSignalSpy exits(e, &TNumEdit::exited);
    QVERIFY(focusEdit());
    // Entry has selected the old text, so the first key replaces it and the box holds just the
    // typed number.
    QTest::keyClicks(e, typed);
    QTest::keyClick(e, Qt::Key_Tab);
    QTRY_COMPARE(w->other->hasFocus(), leaves);
    QCOMPARE(e->hasFocus(), !leaves);
    // One attempt has exactly one outcome: the exit signal, the handler call, or a beep when no
    // handler is set.
    QCOMPARE(exits.count(), leaves ? 1 : 0);
    QCOMPARE(outOfRange, (!leaves && handler) ? 1 : 0);
    QCOMPARE(beeps, (!leaves && !handler) ? 1 : 0);
    if (!leaves) {
        if (handler)
            QCOMPARE(sender, e);
        QCOMPARE(e->selectedText(), e->text());
        // Every attempt to leave is refused again.
        QTest::keyClick(e, Qt::Key_Tab);
        QVERIFY(e->hasFocus());
        // The sum covers both kinds of row, since either the handler or the beep accounts for both
        // attempts.
        QCOMPARE(outOfRange + beeps, 2);
    }
}

void NumEditTest::entryExitAndKeyDownReachTheirHandlers()
{
    TNumEdit* e = w->edit;
    QSignalSpy enters(e, &TNumEdit::entered);
    QSignalSpy exits(e, &TNumEdit::exited);
    QSignalSpy keys(e, &TNumEdit::keyDown);
    QVERIFY(focusEdit());
    QCOMPARE(enters.count(), 1);
    QTest::keyClick(e, Qt::Key_PageDown);
    QTest::keyClick(e, Qt::Key_Home, Qt::ControlModifier); // the Ctrl key itself comes down first
    QCOMPARE(keys.count(), 3);
    QCOMPARE(keys.at(0).at(0).toInt(), int(Qt::Key_PageDown));
    QCOMPARE(keys.at(1).at(0).toInt(), int(Qt::Key_Control));
    QCOMPARE(keys.at(2).at(0).toInt(), int(Qt::Key_Home));
    QCOMPARE(keys.at(2).at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ControlModifier));
    QTest::keyClick(e, Qt::Key_Tab);
    QTRY_VERIFY(w->other->hasFocus());
    QCOMPARE(exits.count(), 1);
    // The window losing and regaining activation is neither an exit nor an entry.
    QVERIFY(focusEdit());
    QCOMPARE(enters.count(), 2);
    // A second top-level window takes the activation and gives it back. Qt then restores the focus
    // to the box, which must leave both counts as they were.
    QWidget popup;
    popup.show();
    popup.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&popup));
    popup.close();
    w->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w->window));
    QTRY_VERIFY(e->hasFocus());
    QCOMPARE(enters.count(), 2);
    QCOMPARE(exits.count(), 1);
}

void NumEditTest::mouseEntrySelectsEverything()
{
    TNumEdit* e = w->edit;
    e->setValue(42);
    QVERIFY(!e->hasFocus());
    // The press would normally place the caret and clear a selection, yet after a mouse entry the
    // whole text must be selected.
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(3, e->height() / 2));
    QTRY_VERIFY(e->hasFocus());
    QCOMPARE(e->text(), QStringLiteral("42,00"));
    QCOMPARE(e->selectedText(), QStringLiteral("42,00"));
    // A click in the focused box only places the caret.
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 3, e->height() / 2));
    QVERIFY(!e->hasSelectedText());
}

void NumEditTest::windowShortcutsComeFirst()
{
    // Declared on the stack with the window as parent: it is destroyed first and leaves the
    // parent's child list, so it is not deleted twice.
    QAction zoom(&w->window);
    zoom.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    zoom.setShortcutContext(Qt::WidgetWithChildrenShortcut);
    w->window.addAction(&zoom);
    QSignalSpy triggered(&zoom, &QAction::triggered);
    QVERIFY(focusEdit());
    QTest::keyClick(w->edit, Qt::Key_Z, Qt::ControlModifier);
    // The same key gives a beep in the typing table; here the window's action takes it before the
    // box sees a character.
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(beeps, 0);
}

QTEST_MAIN(NumEditTest)
#include "tst_numedit.moc"
