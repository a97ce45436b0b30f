#pragma once
#include "SearchForm.h"
#include "WordSearchConfig.h"
#include "pgStyle.h"

#include "db/Query.h"

#include <QVariant>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace grid {
class DataGrid;
}

namespace search {

// The word-search lookup dialog: the caller's SELECT wrapped in an outer statement whose filter
// and ordering lines a search or a title click replace; the user picks a column, an operator, a
// case mode and a value, and accepts one row. The members of the family differ only by their
// WordSearchConfig.
class WordSearchDialog : public SearchForm {
    Q_OBJECT
public:
    ~WordSearchDialog() override;

    db::Query Query;

    QString Predicado(const QString& operador, const QString& valor) const;
    const WordSearchConfig& config() const { return m_config; }

    // Handlers
    void FormShow() override;
    void Search(); // the search button's click
    void B_OKClick();
    void B_CancelaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void DBGrid1KeyDown(int key);
    void Word_SearchKeyDown(int key);
    void Word_SearchChange();
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    void Localizar1Click();
    void QueryAfterOpen();

protected:
    WordSearchDialog(const WordSearchConfig& config, QWidget* parent);
    QVariant openWith(const QString& sql, int resultField, int defaultField, int defaultOperator, pgStyle style,
                      const QString& orderField);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();

    WordSearchConfig m_config;
    QFrame* Panel_ToolBar = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Tabela = nullptr;
    QToolButton* searchButton = nullptr;
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    grid::DataGrid* DBGrid1 = nullptr;
    QAction* Pesquisar1 = nullptr;
};

} // namespace search
