/*
 * Reads the box's text leniently: blanks around it are ignored, and what does not parse as an int,
 * an empty or overflowing text included, counts as 0.
 */
#include "SpinEdit.h"

#include <QLineEdit>
#include <limits>

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent)
{
    // The lowest int is left out, so the range is symmetrical about 0.
    setRange(std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max());
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int SpinEdit::currentValue() const { return valueFromText(lineEdit()->text()); }

QValidator::State SpinEdit::validate(QString& input, int&) const
{
    // Anything may be typed; what is no number counts as 0.
    bool ok = false;
    input.trimmed().toInt(&ok);
    return ok ? QValidator::Acceptable : QValidator::Intermediate;
}

int SpinEdit::valueFromText(const QString& text) const
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// "abc" becomes "0".
void SpinEdit::fixup(QString& input) const { input = QString::number(valueFromText(input)); }
