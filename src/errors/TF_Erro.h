#pragma once
#include <QDialog>
#include <exception>

// The module's error window; Translate is the module's exception handler once DBSync installs it.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    void Translate(QObject* Sender, const std::exception& E);
};

extern TF_Erro* F_Erro;
