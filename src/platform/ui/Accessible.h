#pragma once
#include <QString>
#include <QWidget>

namespace ui {

// The caption a person reads: without the ampersand that marks the Alt letter ("&&" stays one).
inline QString readableCaption(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        out += caption.at(i);
    }
    return out.trimmed();
}

// What a screen reader says of a control: its name (the visible caption where it has one) and
// what it does, in the window's language.
inline void describe(QWidget* control, const QString& name, const QString& description)
{
    control->setAccessibleName(readableCaption(name));
    control->setAccessibleDescription(description);
}

} // namespace ui
