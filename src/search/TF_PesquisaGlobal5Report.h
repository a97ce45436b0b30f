#pragma once
#include "SearchForm.h"
#include "TParametrosPesquisa.h"

#include "db/Query.h"
#include "grid/CellDraw.h"

#include <QStringList>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace grid {
class DataGrid;
}

// Lookup for report filters: one or several rows chosen (check-box column), optionally narrowed to
// active or inactive records. Protocol: fill parametrosPesquisa, call Open(): a new list (owned by
// the caller) with the chosen rows' values as text, or null when cancelled or when the window
// cannot be prepared. The parameters are reset before Open returns.
class TF_PesquisaGlobal5Report : public search::SearchForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;
    db::Query Query;

    std::unique_ptr<QStringList> Open();
    QString Predicado(const QString& operador, const QString& valor) const;

    // Handlers
    void FormCreate();
    void FormShow() override;
    void B_LocalizaClick();
    void chkAtivosClick();
    void chkInativosClick();
    void Word_SearchChange();
    void Word_SearchKeyDown(int key);
    void Localizar1Click();
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    void B_OKClick();
    void B_CancelaClick();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void cxGrid1DBTableView1CustomDrawCell(const grid::CellDrawInfo& cell, grid::CellColors& colors) const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LimparParametros();
    void MontarConsulta();
    void setSelection(const std::function<QVariant(const db::Query&)>& value);

    QFrame* Panel_ToolBar;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Localiza;
    QToolButton* B_Tabela;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QFrame* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QFrame* pnlMultiplasSelecao;
    QToolButton* b_SelecionarTodos;
    QToolButton* b_DesmarcarTodos;
    QToolButton* b_InverterSelecao;
    grid::DataGrid* cxGrid1;
    QAction* Pesquisar1;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
