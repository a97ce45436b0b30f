#pragma once
#include "SearchForm.h"

#include "db/Query.h"

#include <QVariant>
#include <QVector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace grid {
class DataGrid;
}

// Lookup over one complete SELECT. Protocol: set the statement of `Query` (with the string bind
// :WordSearch where the typed pattern is compared, when WordSearch is true), set ResultField and
// WordSearch, call Open(): the value of field ResultField (1-based) of the accepted row, or Null
// when cancelled; then GetResults(i) gives field i of the accepted row.
class TF_PesquisaGlobal : public search::SearchForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    db::Query Query;
    int ResultField = 0;
    bool WordSearch = false;

    QVariant Open();
    QVariant GetResults(int index) const;

    // Handlers
    void FormShow() override;
    void B_PesquisaClick();
    void B_OKClick();
    void B_CancelaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    void Pesquisar2Click();

private:
    QString pattern(); // refuses a value that cannot reach the server (a box, then a silent end)

    QFrame* Panel_ToolBar;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Tabela;
    QFrame* Panel1;
    QLabel* Label1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QLineEdit* Word_Search;
    QToolButton* B_Pesquisa;
    grid::DataGrid* DBGrid1;
    QAction* Pesquisar1;

    QVector<QVariant> Results;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
