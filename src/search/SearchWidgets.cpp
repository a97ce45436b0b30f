/*
 * Builds the widgets that search dialogs have in common: the toolbar strip, the case buttons, the
 * result grid and the page that stacks them. The strip's constructor puts in OK, Cancela and a
 * divider; further tools go in through add(), and end() comes last because it closes the row with
 * a stretch. No click is connected here, so the buttons do nothing until the caller wires them.
 */
#include "SearchWidgets.h"

#include "grid/DataGrid.h"
#include "ui/Accessible.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace search {

QToolButton* toolBarButton(QWidget* parent, const QString& name, const QString& caption, const QString& description)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    ui::describe(b, caption, description);
    b->setAutoRaise(true);
    // A click leaves the focus in the control that had it, so the shortcuts of that control's menu
    // go on working.
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

ToolBarStrip::ToolBarStrip(QWidget* dialog)
{
    m_panel = new QFrame(dialog);
    m_panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    m_panel->setFixedHeight(37);
    m_panel->setAutoFillBackground(true);
    // The selector is the object name set above, which keeps the white background from cascading
    // to the buttons inside the panel.
    m_panel->setStyleSheet(QStringLiteral("#Panel_ToolBar { background: white; }"));
    m_bar = new QWidget(m_panel);
    m_bar->setObjectName(QStringLiteral("ToolBar1"));
    m_tools = new QHBoxLayout(m_bar);
    m_tools->setContentsMargins(2, 2, 2, 2);
    // add() uses both m_bar and m_tools, so the two must exist before the first tool.
    m_ok = add(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Escolhe o registro marcado e fecha a pesquisa"));
    m_cancela = add(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                    QStringLiteral("Fecha a pesquisa sem escolher um registro"));
    auto* divider = new QFrame(m_bar);
    divider->setFrameShape(QFrame::VLine);
    add(divider);
    auto* row = new QHBoxLayout(m_panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_bar);
}

QToolButton* ToolBarStrip::add(const QString& name, const QString& caption, const QString& description)
{
    QToolButton* b = toolBarButton(m_bar, name, caption, description);
    m_tools->addWidget(b);
    return b;
}

void ToolBarStrip::add(QWidget* widget)
{
    // The widget now belongs to the bar, which frees it; the divider already has this parent.
    widget->setParent(m_bar);
    m_tools->addWidget(widget);
}

QToolButton* ToolBarStrip::end()
{
    QToolButton* tabela = add(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QStringLiteral("Sem uso nesta pesquisa"));
    // A hidden widget takes no room in the layout, so the row looks as if it were not there until
    // a caller shows it.
    tabela->hide();
    // The stretch takes the spare width and packs the tools to the left; a tool added after it
    // would land at the right edge.
    m_tools->addStretch();
    return tabela;
}

// The buttons exclude one another only because they share a parent, so another radio button placed
// directly on `parent` would join their group. The layout comes back without a parent: the caller
// has to add it to one of its own, which then owns it.
CaseButtons caseButtons(QWidget* parent, bool stacked)
{
    CaseButtons c{};
    c.maiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), parent);
    c.maiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    c.maiuscula->setChecked(true);
    c.minuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), parent);
    c.minuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    c.identico = new QRadioButton(QStringLiteral("&Idêntico"), parent);
    c.identico->setObjectName(QStringLiteral("RadioIdentico"));
    ui::describe(c.maiuscula, c.maiuscula->text(), QStringLiteral("Compara o texto em letras maiúsculas"));
    ui::describe(c.minuscula, c.minuscula->text(), QStringLiteral("Compara o texto em letras minúsculas"));
    ui::describe(c.identico, c.identico->text(), QStringLiteral("Compara o texto exatamente como foi digitado"));
    // The cast gives both branches a common type, since the two layout classes do not convert to
    // each other.
    c.layout = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    c.layout->setSpacing(0);
    c.layout->addWidget(c.maiuscula);
    c.layout->addWidget(c.minuscula);
    c.layout->addWidget(c.identico);
    if (!stacked)
        c.layout->addStretch();
    return c;
}

grid::DataGrid* searchGrid(QWidget* dialog, const QString& name, db::Query* query)
{
    auto* g = new grid::DataGrid(dialog);
    g->setObjectName(name);
    ui::describe(g, QStringLiteral("Registros encontrados"),
                 QStringLiteral("Os registros da pesquisa; Enter ou um duplo clique escolhe o marcado"));
    g->setQuery(query);
    return g;
}

void describeSearchText(QWidget* box)
{
    ui::describe(box, QStringLiteral("Texto da pesquisa"), QStringLiteral("O texto que a pesquisa procura nos registros"));
}

void describeFieldAndOperator(QWidget* field, QWidget* comparison)
{
    ui::describe(field, QStringLiteral("Campo"), QStringLiteral("O campo em que a pesquisa procura"));
    ui::describe(comparison, QStringLiteral("Comparação"), QStringLiteral("Como o campo é comparado com o texto da pesquisa"));
}

// Installs the dialog's top-level layout, of which a widget has just one, so it is called once per
// dialog and before any other layout is set.
void stackPage(QWidget* dialog, const QList<QWidget*>& above, QWidget* grid, const QList<QWidget*>& below)
{
    auto* page = new QVBoxLayout(dialog);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    for (QWidget* w : above)
        page->addWidget(w);
    // Stretch 1 gives the grid the spare height while the others stay at 0. With only the 37-pixel
    // strip above and nothing below, a page 400 pixels high leaves 363 to the grid.
    page->addWidget(grid, 1);
    for (QWidget* w : below)
        page->addWidget(w);
}

} // namespace search
