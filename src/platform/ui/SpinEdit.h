#pragma once
#include <QLineEdit>
#include <QSpinBox>

// A whole-number box with arrows and no limits; a text that is no number reads as 0.
class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);
    QString displayedText() const { return lineEdit()->text(); }
    int currentValue() const; // the text as it stands, 0 when it is no number

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;
};
