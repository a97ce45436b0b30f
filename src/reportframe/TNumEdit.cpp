/*
 * Keeps a number as editable text and parses it back whenever the value is read. A key press
 * becomes a character that passes FilterKey, ToggleSign, PlaceDecimalSeparator and LimitDecimals
 * in that order; between them they may edit the text, rewrite the character or null it, and a
 * nulled character ends the handling. What survives goes to QLineEdit, which does the insertion.
 * Entering the box rewrites the text in plain form, leaving it checks the range, and an unfocused
 * box paints its formatted value without touching the text.
 */
#include "TNumEdit.h"

#include "decimal/Decimal.h"
#include "report/FormatSettings.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <charconv>
#include <string>

namespace {

// A function-local static is built on first use, and handing out a reference lets the setter and
// beep() share the one hook.
std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}

// Control characters as typed: Ctrl+C, backspace, Ctrl+V, Ctrl+X.
constexpr char16_t kCopy = 3;
constexpr char16_t kBackspace = 8;
constexpr char16_t kPaste = 22;
constexpr char16_t kCut = 24;

QString formatted(long double v, int decimals, bool grouped)
{
    const report::FormatSettings& fs = report::FormatSettings::current();
    // A value that came from a double (most do) is read as the double's shortest decimal text, so
    // 1.005 shows 1,01; any other value by its first 20 significant digits.
    const double asDouble = static_cast<double>(v);
    const decimal::Decimal exact = static_cast<long double>(asDouble) == v ? decimal::Decimal::fromDouble(asDouble)
                                                                           : decimal::Decimal::fromLongDouble(v, 20);
    const decimal::Decimal d = exact.rounded(decimals);
    const std::string integer = d.integerDigits();
    QString out = d.isNegative() ? QStringLiteral("-") : QString();
    const int n = static_cast<int>(integer.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes in wherever a multiple of three digits remains: 1234567 has n = 7, so
        // one precedes i = 1 and i = 4, giving 1.234.567 with a dot as separator.
        if (grouped && i > 0 && (n - i) % 3 == 0)
            out += fs.thousandSeparator;
        out += QLatin1Char(integer[static_cast<std::size_t>(i)]);
    }
    if (decimals > 0)
        out += fs.decimalSeparator + QString::fromStdString(d.fractionDigits());
    return out;
}

bool focusStaysInWindow(Qt::FocusReason reason)
{
    // The window lost or regained activation, or a menu opened: the box is still the window's
    // active control, so neither entry nor exit happens.
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

TNumEdit::TNumEdit(QWidget* owner) : QLineEdit(owner) { QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter); }

TNumEdit::~TNumEdit() = default;

void TNumEdit::setBeepHook(std::function<void()> hook) { beepHook() = std::move(hook); }

void TNumEdit::beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

QChar TNumEdit::decimalSeparator() { return report::FormatSettings::current().decimalSeparator; }

QString TNumEdit::plainText(long double v) const { return formatted(v, m_decimals, false); }

QString TNumEdit::separatedText(long double v) const { return formatted(v, m_decimals, true); }

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped so that the comparison below sees only the horizontal part;
    // vertical centring is added back when the base class is told.
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(quint8 decimals)
{
    // The text is the only store of the number, so fewer decimals round it for good: 1,26 at one
    // decimal becomes 1,3, and going back to two gives 1,30.
    const long double v = value();
    m_decimals = decimals;
    setText(plainText(v));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

long double TNumEdit::value() const
{
    // A box still showing its own object name counts as 0; parsed, a name such as NumEdit1 would
    // read as 1.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return ParseText(text());
}

void TNumEdit::setValue(long double v)
{
    // The value is rounded on the way in: with two decimals, setting 1.239 makes value() return
    // 1.24.
    setText(plainText(v));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::shownText() const
{
    if (hasFocus())
        return text();
    return m_showSeparator ? separatedText(value()) : plainText(value());
}

// Takes digits and the first decimal separator and skips everything else, so with a comma as
// separator "1.234,56" is collected as "01234.56". The leading 0 gives from_chars a digit to start
// on even for empty text or ",5". A number too large for the type leaves v at 0.
long double TNumEdit::ParseText(const QString& s)
{
    const QChar sep = decimalSeparator();
    std::string t = "0";
    bool hasSeparator = false;
    for (const QChar c : s) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            t.push_back(static_cast<char>(c.unicode()));
        } else if (c == sep && !hasSeparator) {
            t.push_back('.');
            hasSeparator = true;
        }
    }
    long double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    // A minus counts only as the first character. A lone "-" leaves t at "0" and is not negated,
    // so it reads as plain 0, not negative zero.
    if (t != "0" && s.startsWith(QLatin1Char('-')))
        v = -v;
    return v;
}

// Without a selection Qt reports a start of -1, so the caret stands in for it and callers get a
// usable position.
int TNumEdit::selStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

int TNumEdit::selLength() const { return hasSelectedText() ? static_cast<int>(selectedText().size()) : 0; }

// The null character is the signal to keyPressEvent that nothing is left to insert.
void TNumEdit::refuse(QChar& key)
{
    beep();
    key = QChar();
}

void TNumEdit::FilterKey(QChar& key) const
{
    const QChar sep = decimalSeparator();
    // Comma and dot both become the configured separator, so either key works; the later steps
    // compare against that separator and depend on this running first.
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = sep;
    const char16_t k = key.unicode();
    const bool allowed = k == kCopy || k == kBackspace || k == kPaste || k == kCut || k == u',' || k == u'-' || k == u'.'
                         || (k >= u'0' && k <= u'9');
    if (!allowed) {
        refuse(key);
        return;
    }
    // Nothing may be typed in front of the minus sign.
    if (value() < 0 && selStart() == 0 && selLength() == 0 && key != QLatin1Char('-')) {
        refuse(key);
        return;
    }
    if (key == sep && m_decimals == 0)
        refuse(key);
}

void TNumEdit::ToggleSign(QChar& key)
{
    // An empty box also counts as wholly selected (0 equals 0), so there the minus is typed as an
    // ordinary character.
    if (wholeTextSelected())
        return; // the "-" replaces the text as typed
    const int caret = selStart();
    const int length = static_cast<int>(text().size());
    const long double v = value();
    QString t = text();
    // A value of 0 takes neither branch: the text stays as it is and the key is still swallowed.
    if (v > 0)
        t.prepend(QLatin1Char('-'));
    else if (v < 0)
        t.remove(0, 1);
    setText(t);
    // setText sends the caret to the end, so it is put back, shifted by the change in length:
    // "12,50" with the caret at 2 becomes "-12,50" with the caret at 3.
    setCursorPosition(caret + static_cast<int>(t.size()) - length);
    key = QChar();
}

void TNumEdit::PlaceDecimalSeparator(QChar& key)
{
    const QString t = text();
    const int length = static_cast<int>(t.size());
    const int separatorPos = static_cast<int>(t.indexOf(decimalSeparator())) + 1; // 1-based, 0 for none
    if (wholeTextSelected())
        return; // the separator replaces the text
    // The 1-based position of the separator is also the caret position just behind it, so in
    // "12,50" the caret jumps to 3 and no second separator is typed.
    if (separatorPos > 0) {
        setCursorPosition(separatorPos);
        key = QChar();
        return;
    }
    const int caret = selStart();
    // Leaves at most m_decimals characters behind the caret before the separator goes in. With two
    // decimals, "123456" and the caret at 2, the text is cut to "1234" and the insertion then
    // gives "12,34".
    if (caret + m_decimals < length) {
        setText(t.left(caret + m_decimals));
        setCursorPosition(caret);
    }
}

void TNumEdit::LimitDecimals(QChar& key)
{
    // Only digits: the control keys pass untouched whatever the caret's place.
    if (!key.isDigit())
        return;
    const QString t = text();
    const int length = static_cast<int>(t.size());
    const int separatorPos = static_cast<int>(t.indexOf(decimalSeparator())) + 1;
    const int caret = selStart();
    // Applies only behind the separator, with the decimals full and nothing selected; a selection
    // would be replaced by the digit and make room. With two decimals, "12,34" has separatorPos 3
    // and 5 - 3 = 2, so it is full.
    if (separatorPos > 0 && caret >= separatorPos && length - separatorPos >= m_decimals && selLength() == 0) {
        if (caret < length) {
            // Typing overwrites inside a full decimal part.
            setText(t.left(length - 1));
            setCursorPosition(caret);
        } else {
            refuse(key);
        }
    }
}

bool TNumEdit::CheckRange()
{
    // Both limits at 0, their initial state, mean no range, so a range of exactly 0 to 0 cannot be
    // expressed. Otherwise both limits are inclusive.
    if (m_maxValue == 0 && m_minValue == 0)
        return true;
    const long double v = value();
    if (m_minValue <= v && v <= m_maxValue)
        return true;
    // A handler takes the place of the beep; the focus is pulled back either way.
    if (m_onOutOfRange)
        m_onOutOfRange(this);
    else
        beep();
    selectAll();
    setFocus(Qt::OtherFocusReason);
    return false;
}

int TNumEdit::widthToShow(const QString& text) const
{
    // The line edit's own 2 pixels each side and its cursor while editing, the painted form's
    // margins otherwise: the larger of the two, inside the style's frame.
    const QPoint margin = TextMargins();
    // With a frame and no text margins the painted margin is 2 a side, so the choice is between 5
    // and 4 and the editing form's 5 wins.
    const int inner = fontMetrics().horizontalAdvance(text) + textMargins().left() + textMargins().right()
                      + std::max(2 * 2 + 1, 2 * margin.x()) + 2;
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, fontMetrics().height()), this).width();
}

QPoint TNumEdit::TextMargins() const
{
    // Where the line edit itself starts its text, so that the number does not jump when the box
    // gains or loses the focus.
    const int border = hasFrame() ? 1 : 0;
    return QPoint(textMargins().left() + 1 + border, textMargins().top() + border);
}

QChar TNumEdit::typedChar(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int k = e->key();
    if (k == Qt::Key_Backspace)
        return QChar(kBackspace);
    // Enter and Escape get characters here, which FilterKey then refuses with a beep instead of
    // leaving them to the base class.
    if (k == Qt::Key_Return || k == Qt::Key_Enter)
        return QChar(u'\r');
    if (k == Qt::Key_Escape)
        return QChar(27);
    // Ctrl together with Alt is left out because AltGr arrives that way on some platforms; such
    // keys are read from the event's text below. Ctrl+C gives 3, matching kCopy.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && k >= Qt::Key_A && k <= Qt::Key_Z)
        return QChar(static_cast<char16_t>(k - Qt::Key_A + 1)); // Ctrl+A is 1 ... Ctrl+Z is 26
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).isPrint())
        return text.at(0);
    return QChar();
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    emit keyDown(e->key(), e->modifiers());
    QChar key = typedChar(e);
    if (key.isNull()) {
        // Keys that type nothing (arrows, Home, End, Delete): the edit box's own handling.
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (!key.isNull())
        FilterKey(key);
    if (key == QLatin1Char('-'))
        ToggleSign(key);
    if (!key.isNull() && key == decimalSeparator())
        PlaceDecimalSeparator(key);
    if (!key.isNull())
        LimitDecimals(key);
    // Accepted even when refused, so the key does not travel on to the parent widget.
    e->accept();
    if (key.isNull())
        return;
    const char16_t k = key.unicode();
    // These go on as the original event, since QLineEdit recognises them by key and modifiers, not
    // by text.
    if (k == kCopy || k == kBackspace || k == kPaste || k == kCut) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // A new event carries the filtered character: the original would still insert a typed dot
    // where FilterKey had made it a comma.
    QKeyEvent typed(QEvent::KeyPress, 0, e->modifiers() & Qt::ShiftModifier, QString(key));
    QLineEdit::keyPressEvent(&typed);
}

bool TNumEdit::event(QEvent* e)
{
    // The window's shortcuts come first, as menu shortcuts do: the box claims no key for itself.
    if (e->type() == QEvent::ShortcutOverride)
        return QWidget::event(e);
    return QLineEdit::event(e);
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    if (m_isActiveControl && focusStaysInWindow(e->reason())) {
        QLineEdit::focusInEvent(e);
        return;
    }
    m_isActiveControl = true;
    // Rewriting through the value tidies whatever the text held, so "1234,5" opens for editing as
    // "1234,50" with two decimals.
    setText(plainText(value()));
    QLineEdit::focusInEvent(e);
    emit entered();
    selectAll();
    // The press that brought the focus is still to come and would place the caret, undoing the
    // selection; mousePressEvent selects again when this is set.
    m_selectAfterMouse = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    if (focusStaysInWindow(e->reason())) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    // On failure the base class is not told of the loss, exited() is not emitted and the box stays
    // marked as the active control.
    if (!CheckRange())
        return;
    m_isActiveControl = false;
    QLineEdit::focusOutEvent(e);
    update();
    emit exited();
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    QLineEdit::mousePressEvent(e);
    if (m_selectAfterMouse && e->button() == Qt::LeftButton) {
        // Cleared after one use, so the first click selects the number and the next one places the
        // caret.
        m_selectAfterMouse = false;
        selectAll();
    }
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QString text = shownText();
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    const QPoint margin = TextMargins();
    int left = r.left() + margin.x();
    // QRect::right() is the last pixel inside: with right 97, a text 30 wide and margin 2, the
    // text starts at 64 and ends at 93, short of the margin.
    if (m_alignment & Qt::AlignRight)
        left = r.right() - textWidth - margin.x() - 1;
    else if (m_alignment & Qt::AlignHCenter)
        left = (r.left() + r.right() - textWidth) / 2;
    // A right-aligned number wider than the box starts left of r; the clip keeps it from running
    // over the frame.
    painter.setClipRect(r);
    painter.drawText(QRect(left, r.top(), textWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}
