#pragma once
#include <QLineEdit>
#include <functional>

class QKeyEvent;

// A single-line edit box for one number. Focused, it shows the number in plain fixed-point form
// and filters the keys typed into it; unfocused, it paints the number itself, aligned as set and,
// if asked, with thousands separators. The number lives only in the text and is parsed from it on
// every read. With a range set, the focus stays in the box while the value lies outside it.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(QObject* Sender)>;

    explicit TNumEdit(QWidget* owner = nullptr);
    ~TNumEdit() override;

    // Left, right (the default) or centred (Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter).
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    quint8 decimals() const { return m_decimals; }
    void setDecimals(quint8 decimals);
    long double maxValue() const { return m_maxValue; }
    void setMaxValue(long double v) { m_maxValue = v; }
    long double minValue() const { return m_minValue; }
    void setMinValue(long double v) { m_minValue = v; }
    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);
    long double value() const;
    void setValue(long double v);
    const NotifyEvent& onOutOfRange() const { return m_onOutOfRange; }
    void setOnOutOfRange(NotifyEvent handler) { m_onOutOfRange = std::move(handler); }

    // What the box shows now: the text being edited while it has the focus, otherwise the
    // painted form of the value.
    QString shownText() const;
    // The two text forms of a number with the current format settings.
    QString plainText(long double v) const;
    QString separatedText(long double v) const;
    // The width at which the box shows `text` whole in its font and frame, focused or not.
    int widthToShow(const QString& text) const;

    // The sound of a refused key; tests replace it to count refusals.
    static void setBeepHook(std::function<void()> hook);
    static void beep();

signals:
    void entered();                                         // focus came to the box
    void exited();                                          // focus left it, range passed
    void keyDown(int key, Qt::KeyboardModifiers modifiers); // before the box handles the key

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    static long double ParseText(const QString& s);
    void FilterKey(QChar& key) const;
    void ToggleSign(QChar& key);
    void PlaceDecimalSeparator(QChar& key);
    void LimitDecimals(QChar& key);
    bool CheckRange();
    QPoint TextMargins() const;

    static void refuse(QChar& key);
    int selStart() const;
    int selLength() const;
    bool wholeTextSelected() const { return selLength() == text().size(); }
    static QChar typedChar(const QKeyEvent* e);
    static QChar decimalSeparator();

    Qt::Alignment m_alignment = Qt::AlignRight;
    quint8 m_decimals = 2;
    long double m_maxValue = 0;
    long double m_minValue = 0;
    bool m_showSeparator = true;
    NotifyEvent m_onOutOfRange;
    bool m_isActiveControl = false;
    bool m_selectAfterMouse = false;
};
