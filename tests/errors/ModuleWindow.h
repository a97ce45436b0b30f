#pragma once
#include "ui/Guard.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <functional>

// A window of the module with one button whose click handler does `body`, bound through the
// module's exception guard like every handler of the module's windows.
class ModuleWindow : public QDialog {
public:
    explicit ModuleWindow(std::function<void()> body)
    {
        setObjectName(QStringLiteral("F_Teste"));
        button = new QPushButton(QStringLiteral("Executar"), this);
        ui::connectGuarded(button, &QPushButton::clicked, this, [body](bool) { body(); });
        show();
    }
    // The person clicks the button.
    void click() { QTest::mouseClick(button, Qt::LeftButton); }

    QPushButton* button;
};
