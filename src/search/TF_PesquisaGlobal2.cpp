/*
 * Supplies the settings that turn the shared WordSearchDialog into this variant of the lookup. The
 * constructor passes configuration() to the base, and Open() forwards its arguments to openWith(),
 * so the searching itself is done by the base class.
 */
#include "TF_PesquisaGlobal2.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

// Static because the constructor calls it while the base is still being built, before this object
// can be used.
search::WordSearchConfig TF_PesquisaGlobal2::configuration()
{
    search::WordSearchConfig c;
    c.formName = QStringLiteral("F_PesquisaGlobal2");
    c.clientSize = QSize(705, 440);
    c.stripHeight = 51;
    c.caseButtonsStacked = false;
    c.searchButtonName = QStringLiteral("B_Pesquisa");
    c.searchButtonCaption = QStringLiteral("&Pesquisar");
    c.searchButtonInToolBar = false;
    c.operators = QStringList{QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                              QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
                              QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
    c.pesquisar1Caption = QStringLiteral("&Pesquisar");
    c.localizar1Caption = QStringLiteral("&Localizar");
    c.localizarOnWordSearch = false;
    c.gridEnterAccepts = true;
    c.hideRowId = false;
    c.acceptSingleHit = false;
    c.orderFieldLine = false;
    c.focusByStyle = false;
    return c;
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : search::WordSearchDialog(configuration(), parent) {}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style)
{
    // This variant has no ordering argument, so it passes a default QString in that place.
    return openWith(SQL, ResultField, DefaultField, DefaultOperator, Style, QString());
}
