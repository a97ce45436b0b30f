#pragma once
#include <QList>
#include <QString>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QRadioButton;
class QToolButton;
class QWidget;

namespace db {
class Query;
}
namespace grid {
class DataGrid;
}

// The widgets the search dialogs share, built in code the one way: each dialog lays out its own
// search strip between them.
namespace search {

// A tool-bar button of the search dialogs: named, captioned, never taking the focus; a screen
// reader says its caption and `description`.
QToolButton* toolBarButton(QWidget* parent, const QString& name, const QString& caption, const QString& description);

// The white strip at the top of a search dialog: `Panel_ToolBar` holding `ToolBar1` with OK,
// Cancela and a divider. A dialog adds its own buttons after the divider; end() puts the hidden
// Tabela button and the stretch after them.
class ToolBarStrip {
public:
    explicit ToolBarStrip(QWidget* dialog);
    QFrame* panel() const { return m_panel; }
    QWidget* bar() const { return m_bar; }
    QToolButton* ok() const { return m_ok; }
    QToolButton* cancela() const { return m_cancela; }
    QToolButton* add(const QString& name, const QString& caption, const QString& description);
    void add(QWidget* widget);
    // Returns the Tabela button.
    QToolButton* end();

private:
    QFrame* m_panel;
    QWidget* m_bar;
    QHBoxLayout* m_tools;
    QToolButton* m_ok;
    QToolButton* m_cancela;
};

// The case buttons of the word searches: Maiúsculas (checked), Minúsculas and Idêntico, one
// below the other or side by side.
struct CaseButtons {
    QRadioButton* maiuscula;
    QRadioButton* minuscula;
    QRadioButton* identico;
    QBoxLayout* layout;
};
CaseButtons caseButtons(QWidget* parent, bool stacked);

// Names the search text box, and the lists of the field and the comparison, for a screen reader.
void describeSearchText(QWidget* box);
void describeFieldAndOperator(QWidget* field, QWidget* comparison);
// The grid of a search dialog over its query, named for a screen reader.
grid::DataGrid* searchGrid(QWidget* dialog, const QString& name, db::Query* query);

// The dialog's page, top to bottom: the strips above the grid, the grid taking the room left,
// and any strips below it.
void stackPage(QWidget* dialog, const QList<QWidget*>& above, QWidget* grid, const QList<QWidget*>& below = {});

} // namespace search
