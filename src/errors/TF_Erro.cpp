#include "TF_Erro.h"

#include "ui/Dialogs.h"
#include "ui/ModuleApp.h"

TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
}

void TF_Erro::Translate(QObject*, const std::exception& E)
{
    // Until the error window's own presentation lands, a plain error box stands in for it.
    ui::Dialogs::error(nullptr, ui::messageOf(E));
}
