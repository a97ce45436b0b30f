#pragma once
#include <QDialog>
#include <QPointer>

// The reversal report window ("Relatório de Estornos").
class TF_REstornoConsumoProprio : public QDialog {
    Q_OBJECT
public:
    explicit TF_REstornoConsumoProprio(QWidget* parent = nullptr);
    // Modeless: shows the window and returns. Modal: checks the server clock, runs the window
    // modally and frees it; clocks more than three hours apart free it unshown after a warning.
    void Exibir(bool modal);
};

// The newest report window; cleared when that window is freed.
extern QPointer<TF_REstornoConsumoProprio> F_REstornoConsumoProprio;
