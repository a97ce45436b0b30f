/*
 * Sets up the reversal report dialog and shows it in one of two ways: modeless, where it outlives
 * the call, or modal, where the call ends by deleting it.
 */
#include "TF_REstornoConsumoProprio.h"

#include "frame/SessionFunctions.h"
#include "ui/Dialogs.h"

QPointer<TF_REstornoConsumoProprio> F_REstornoConsumoProprio;

TF_REstornoConsumoProprio::TF_REstornoConsumoProprio(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_REstornoConsumoProprio"));
    setWindowTitle(QStringLiteral("Relatório de Estornos"));
    resize(575, 234);
}

void TF_REstornoConsumoProprio::Exibir(bool modal)
{
    if (!modal) {
        show();
        return;
    }
    const QDateTime servidor = DataHoraServidor(); // a failure here reaches the caller; the window is not shown
    if (!RelogiosCompativeis(servidor, DataHoraLocal()))
        ui::Dialogs::warning(nullptr, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    else
        ui::Dialogs::current().execModal(this);
    // A modal call needs a window made with `new`, and the caller's pointer dangles afterwards.
    delete this;
}
