/*
 * Supplies the settings that turn the shared WordSearchDialog into this variant of the lookup. The
 * constructor hands configuration() to the base, and Open() passes its arguments, the ordering
 * column among them, straight to openWith(). Changing how the dialog looks or reacts here means
 * changing a setting, not adding code.
 */
#include "TF_PesquisaGlobal5.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

search::WordSearchConfig TF_PesquisaGlobal5::configuration()
{
    search::WordSearchConfig c;
    c.formName = QStringLiteral("F_PesquisaGlobal5");
    c.clientSize = QSize(540, 438);
    c.stripHeight = 54;
    c.caseButtonsStacked = true;
    c.searchButtonName = QStringLiteral("B_Localiza");
    c.searchButtonCaption = QStringLiteral("&Localizar");
    c.searchButtonHint = QStringLiteral("Localiza um registro");
    c.searchButtonInToolBar = true;
    c.operators = QStringList{QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                              QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
                              QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    c.pesquisar1Caption = QStringLiteral("&Localizar");
    c.localizar1Caption = QStringLiteral("Localizar");
    c.localizarOnWordSearch = true;
    c.gridEnterAccepts = false;
    c.hideRowId = true;
    c.acceptSingleHit = true;
    c.orderFieldLine = true;
    c.focusByStyle = true;
    return c;
}

// configuration() is evaluated before the base constructor runs, so it must stay static and must
// not use members of the form.
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : search::WordSearchDialog(configuration(), parent) {}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                                  const QString& OrderField)
{
    // Arguments go through unchanged, so ResultField keeps its count from 1.
    return openWith(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField);
}
