/*
 * Runs a modal lookup over a caller's statement and returns the accepted values as a list of
 * strings. The caller fills parametrosPesquisa and calls Open(), which opens the wrapped statement
 * to learn its fields, binds the grid columns and shows the window. The search controls and
 * FormShow() go through B_LocalizaClick(), which rebuilds the statement with the current filter
 * and accepts a single hit. With multiple selection the marks live in the SEL field of the rows,
 * and Open() reads them back. The parameters are reset when Open() ends, so they must be filled
 * again before each call.
 */
#include "TF_PesquisaGlobal5Report.h"
#include "SingleHit.h"

#include "ControlMenus.h"
#include "Predicado.h"
#include "SearchRun.h"
#include "SearchWidgets.h"
#include "SqlText.h"
#include "WaitCursor.h"
#include "WrapperStatement.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "grid/DataGrid.h"
#include "grid/QueryModel.h"
#include "ui/Accessible.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/SilentAbort.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// These positions follow the order in which gridColumns() appends its columns; moving a column
// there means changing them too.
constexpr int kCheckColumn = 0;
constexpr int kLastDataColumn = 9;
// Hidden column bound to the state field; the cell drawing reads it to colour the row.
constexpr int kActiveColumn = 10;
// Field that holds the mark of a row, 1 or 0. With multiple selection the statement must give it
// as its first field, because Open() binds field 0 to the check column, and the query must allow
// it to be edited.
const QString kSel = QStringLiteral("SEL");

// Builds the check column at 0, nine data columns and the hidden state column at 10. No field is
// bound here, since the fields are known only once Open() has a statement.
QList<grid::GridColumn> gridColumns()
{
    QList<grid::GridColumn> columns;
    grid::GridColumn check;
    check.name = QStringLiteral("grdColunSelecionado");
    check.caption = QStringLiteral("Selecionado");
    check.checkBox = true;
    check.checkedValue = QStringLiteral("1");
    check.uncheckedValue = QStringLiteral("0");
    check.readOnly = false;
    check.width = 41;
    columns << check;
    // The number is part of the column name, not its position: Column2 stands at index 1 and
    // Column10 at index 9.
    for (int i = 2; i <= 10; ++i) {
        grid::GridColumn c;
        c.name = QStringLiteral("cxGrid1DBTableView1Column%1").arg(i);
        c.headerAlignment = Qt::AlignCenter;
        if (i == 2)
            c.minWidth = 50;
        columns << c;
    }
    grid::GridColumn active;
    active.name = QStringLiteral("grdAtivo");
    active.visible = false;
    columns << active;
    return columns;
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : search::SearchForm(parent)
{
    search::readQuotedTextsAsWritten(Query);
    using search::toolBarButton;
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(526, 380);

    search::ToolBarStrip toolBar(this);
    Panel_ToolBar = toolBar.panel();
    B_OK = toolBar.ok();
    B_Cancela = toolBar.cancela();
    B_Localiza = toolBar.add(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Starts disabled because the text box starts empty; Word_SearchChange() switches it from then
    // on. Enter and the menu entries search without regard to it.
    B_Localiza->setEnabled(false);
    B_Tabela = toolBar.end();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setMinimumHeight(57);
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // DefaultOperator is a position in this list counted from 1, so 3 means Contendo, and the
    // chosen text itself goes to filterLine(). Reordering or rewording the entries changes what
    // callers and the filter get.
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    const search::CaseButtons cases = search::caseButtons(Panel1, true);
    RadioMaiuscula = cases.maiuscula;
    RadioMinuscula = cases.minuscula;
    RadioIdentico = cases.identico;
    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    ui::describe(chkAtivos, chkAtivos->text(), QStringLiteral("Mostra os registros ativos"));
    ui::describe(chkInativos, chkInativos->text(), QStringLiteral("Mostra os registros inativos"));
    search::describeFieldAndOperator(ComboBox1, ComboBox2);
    search::describeSearchText(Word_Search);
    auto* states = new QHBoxLayout(pnlAtivo);
    states->setContentsMargins(0, 0, 0, 0);
    states->addWidget(chkAtivos);
    states->addWidget(chkInativos);
    states->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(ComboBox1, 2);
    lists->addWidget(ComboBox2, 1);
    lists->addWidget(Word_Search, 3);
    auto* left = new QVBoxLayout;
    left->addLayout(lists);
    left->addWidget(pnlAtivo);
    auto* strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(6, 2, 6, 2);
    strip->addLayout(left, 1);
    strip->addLayout(cases.layout);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    b_SelecionarTodos = toolBarButton(pnlMultiplasSelecao, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Todos"),
                                      QStringLiteral("Selecionar Todos"));
    b_SelecionarTodos->setToolTip(QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = toolBarButton(pnlMultiplasSelecao, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Nenhum"),
                                     QStringLiteral("Desmarcar Todos"));
    b_DesmarcarTodos->setToolTip(QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = toolBarButton(pnlMultiplasSelecao, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter"),
                                      QStringLiteral("Inverter Seleção"));
    b_InverterSelecao->setToolTip(QStringLiteral("Inverter Seleção"));
    auto* marks = new QHBoxLayout(pnlMultiplasSelecao);
    marks->setContentsMargins(2, 0, 2, 0);
    marks->addWidget(b_SelecionarTodos);
    marks->addWidget(b_DesmarcarTodos);
    marks->addWidget(b_InverterSelecao);
    marks->addStretch();

    cxGrid1 = new grid::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui::describe(cxGrid1, QStringLiteral("Registros encontrados"),
                 QStringLiteral("Os registros da pesquisa; a primeira coluna marca os escolhidos"));
    cxGrid1->queryModel()->setColumns(gridColumns());
    cxGrid1->setQuery(&Query);
    cxGrid1->setCellDrawHook(
        [this](const grid::CellDrawInfo& cell, grid::CellColors& colors) { cxGrid1DBTableView1CustomDrawCell(cell, colors); });

    search::stackPage(this, {Panel_ToolBar, Panel1}, cxGrid1, {pnlMultiplasSelecao});

    // Pesquisar1 gets its action here; Open() enables it before showing the window.
    QMenu* PopupMenu1 = commandMenu(
        Pesquisar1, QStringLiteral("&Localizar"), [this] { Pesquisar1Click(); }, [this] { OK1Click(); },
        [this] { Cancela1Click(); });
    menus()->attach(this, PopupMenu1);
    QMenu* PopupMenu2 = popupMenu(QStringLiteral("PopupMenu2"));
    menuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"), enterKeys(), [this] { Localizar1Click(); });
    menus()->attach(Word_Search, PopupMenu2);

    ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this](bool) { B_OKClick(); });
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](bool) { B_CancelaClick(); });
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this](bool) { B_LocalizaClick(); });
    // Connected to clicked, which setChecked() does not emit, so FormShow() can reset both boxes
    // without starting a search for each.
    ui::connectGuarded(chkAtivos, &QCheckBox::clicked, this, [this](bool) { chkAtivosClick(); });
    ui::connectGuarded(chkInativos, &QCheckBox::clicked, this, [this](bool) { chkInativosClick(); });
    ui::connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this](const QString&) { Word_SearchChange(); });
    ui::connectGuarded(b_SelecionarTodos, &QToolButton::clicked, this, [this](bool) { b_SelecionarTodosClick(); });
    ui::connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this, [this](bool) { b_DesmarcarTodosClick(); });
    ui::connectGuarded(b_InverterSelecao, &QToolButton::clicked, this, [this](bool) { b_InverterSelecaoClick(); });
    ui::connectGuarded(cxGrid1, &grid::DataGrid::dblClicked, this, [this] { cxGrid1DBTableView1DblClick(); });
    // Lets eventFilter() see the key presses of the box before the box handles them.
    Word_Search->installEventFilter(this);

    // Comes last and puts the defaults in place, so a caller's parameters must be set after
    // construction.
    ui::guarded(this, [this] { FormCreate(); });
}

// The grid is a child widget and is deleted only by the base destructor, so it has to let go of
// the query before that.
TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() { cxGrid1->setQuery(nullptr); }

bool TF_PesquisaGlobal5Report::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        ui::guarded(this, [&] { Word_SearchKeyDown(key); });
    }
    // The key press is not consumed by the search; the base class still decides what happens to
    // it.
    return SearchForm::eventFilter(watched, event);
}

// Restores the defaults: return field 1, search in field 2 with operator 3, Contendo, no state
// field and single selection. Both the field numbers and the operator count from 1.
void TF_PesquisaGlobal5Report::LimparParametros()
{
    parametrosPesquisa.Sql.clear();
    parametrosPesquisa.ResultField = 1;
    parametrosPesquisa.DefaultField = 2;
    parametrosPesquisa.DefaultOperator = 3;
    parametrosPesquisa.nomeCampoAtivo.clear();
    parametrosPesquisa.Style = pgWordSearch;
    parametrosPesquisa.utilizaMultiplasSelecao = false;
}

// Reopens the caller's statement without a filter, as the inner query T. Wrapping it lets a
// condition name the result columns whatever joins or WHERE the inner statement has. The marker
// lines keep the places for the filter and the order; B_LocalizaClick() has the first one
// replaced.
void TF_PesquisaGlobal5Report::MontarConsulta()
{
    Query.close();
    Query.setSql(QStringList{QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                             search::kFilterMarker, search::kOrderMarker});
    Query.open();
}

QString TF_PesquisaGlobal5Report::Predicado(const QString& operador, const QString& valor) const
{
    // The leading :: picks the free function; without it the name would find this method again and
    // recurse without end.
    return ::Predicado(operador, valor);
}

// A null pointer means the window was cancelled or failed before anything was accepted. After OK
// the list holds one value, or with multiple selection the value of each marked row, so it can be
// empty when several rows are listed and none is marked.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::unique_ptr<QStringList> list;
    TParametrosPesquisa& p = parametrosPesquisa;
    grid::QueryModel* model = cxGrid1->queryModel();
    try {
        const bool multi = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multi);
        model->setColumnVisible(kCheckColumn, multi);

        // A caller that names no state field still gets the state filter when its statement text
        // contains ATIVO in either case; the field is then taken to have that name.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
        if (!p.nomeCampoAtivo.isEmpty())
            model->bindColumn(kActiveColumn, p.nomeCampoAtivo);

        // Opened before the window is shown because the field list and the column bindings below
        // come from the query's field names.
        MontarConsulta();

        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);

        ComboBox1->clear();
        ComboBox1->addItems(Query.fieldNames());
        int activeEntry = -1;
        int selectionEntry = -1;
        // Binds each field to a grid column by position. With multiple selection field 0 goes to
        // the check column and field 1 to column 1; otherwise the check column is skipped and
        // field 0 goes to column 1.
        for (int i = 0; i < ComboBox1->count(); ++i) {
            const QString name = ComboBox1->itemText(i);
            // Only the query's name is upper-cased, so nomeCampoAtivo has to be given in upper
            // case to match.
            if (name.toUpper() == p.nomeCampoAtivo)
                activeEntry = i;
            if (multi) {
                if (name.toUpper() == kSel)
                    selectionEntry = i;
                model->bindColumn(i, name);
            } else {
                model->bindColumn(i + 1, name);
            }
        }

        // Off the list, the state field cannot be chosen as the column to search in; the two check
        // boxes filter on it instead.
        if (activeEntry >= 0)
            ComboBox1->removeItem(activeEntry);
        const int n = ComboBox1->count();
        // First data column without a field to show. Four plain fields give 5, so columns 1 to 4
        // stay visible; SEL plus three fields give 4, so 1 to 3 do.
        const int firstHidden = multi ? n : n + 1;
        // The columns of this call's fields are shown again: an earlier call with fewer fields
        // hid them.
        for (int c = kCheckColumn + 1; c <= kLastDataColumn; ++c)
            model->setColumnVisible(c, c < firstHidden);

        if (multi)
            model->setColumnCaption(kCheckColumn, QString());
        cxGrid1->setAutoWidth(n <= 3);

        // Removed only now, because n and the column count above still include the SEL entry.
        if (selectionEntry >= 0)
            ComboBox1->removeItem(selectionEntry);

        // The position counts from 1 among the names left after the removals above, so 2 selects
        // the second name the user sees.
        ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
        ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() - 1);

        // Tells FormShow() to put the focus in the text box instead of the grid.
        setTag(1);
        if (ui::Dialogs::current().execModal(this) == mrOk) {
            list = std::make_unique<QStringList>();
            if (multi) {
                const int resultField = p.ResultField.toInt();
                Query.first();
                // A single row is returned whether it is marked or not, so the user need not tick
                // the only choice.
                if (Query.recordCount() == 1) {
                    // No 1 is subtracted here, unlike in single selection: SEL takes index 0, so
                    // ResultField 1 means index 1, the first field after it.
                    list->append(Query.field(resultField).asString());
                } else {
                    Query.first();
                    while (!Query.eof()) {
                        if (Query.fieldByName(kSel).asInteger() == 1)
                            list->append(Query.field(resultField).asString());
                        Query.next();
                    }
                }
            } else {
                // Takes the row the cursor stands on when the window closes; ResultField 1 reads
                // index 0.
                list->append(Query.field(p.ResultField.toInt() - 1).asString());
            }
            // done() leaves the parameters alone on OK, because ResultField is still needed up to
            // this point.
            LimparParametros();
        }
        Query.close();
        // After the close, so the grid drops the rows it was showing.
        model->refresh();
    } catch (...) {
        // The window could not be prepared or read: the caller gets no list (or the list read so
        // far) and the parameters are reset, never an exception.
        LimparParametros();
        Query.close();
        model->refresh();
    }
    return list;
}

void TF_PesquisaGlobal5Report::FormCreate() { LimparParametros(); }

// Searches as soon as the window appears, with whatever text the box still holds, so a single hit
// can accept the window before the user types anything.
void TF_PesquisaGlobal5Report::FormShow()
{
    if (Tag() == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        cxGrid1->setFocus();
    }
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    B_LocalizaClick();
}

// Runs one search: check the input, reopen the bare statement, put the filter in, reopen, then
// apply the single-hit rule. Invalid input is turned away before the query is touched, so the rows
// on screen and their marks stay.
void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    // isHidden() tells whether the panel itself was hidden by Open(); isVisible() would also be
    // false while the window around it is not yet on screen.
    const bool states = !pnlAtivo->isHidden();
    if (states && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::Dialogs::information(this, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    const QString value = Word_Search->text();
    search::checkSearchValue(this, value);
    // Taken before MontarConsulta() replaces the text, as it is what a failed search goes back to.
    const QStringList previous = Query.sql();
    // Reopened without the filter so that the column lookups below work on the fields of the bare
    // statement.
    MontarConsulta();
    {
        search::WaitCursor wait;
        const QString column = ComboBox1->currentText();
        // Only the query's own columns are compared (the list is filled from them).
        if (Query.fieldIndex(column) < 0)
            throw db::DbError(QStringLiteral("Campo '%1' não encontrado.").arg(column));
        const search::CaseMode mode = RadioMaiuscula->isChecked()   ? search::CaseMode::Upper
                                      : RadioMinuscula->isChecked() ? search::CaseMode::Lower
                                                                    : search::CaseMode::Exact;
        QStringList lines = Query.sql();
        search::replaceFilter(lines, search::filterLine(mode, search::quotedColumn(Query, column), ComboBox2->currentText(),
                                                        value, Query.database().connection().backend()));
        // Adds a condition only when exactly one box is ticked: Ativos alone gives AND flag = 1,
        // Inativos alone AND flag = 0. With both ticked an empty line is added and rows of either
        // state stay. The AND needs the condition that the filter line puts before it.
        if (states) {
            const QString flag = search::quotedColumn(Query, parametrosPesquisa.nomeCampoAtivo);
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                lines << QStringLiteral("AND ") + flag + QStringLiteral(" = 1");
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                lines << QStringLiteral("AND ") + flag + QStringLiteral(" = 0");
            else
                lines << QString();
        }
        // A search that fails leaves the list as it was before it.
        search::openOrRestore(Query, lines, previous.isEmpty() ? Query.sql() : previous);
    }
    // Outside the block above, so the wait cursor object is gone before the window closes or the
    // action is ended. No hit gives false and leaves the window open; several hits end the action
    // inside the call.
    if (exatamenteUmRegistro(Query, *cxGrid1))
        B_OKClick();
}

void TF_PesquisaGlobal5Report::chkAtivosClick() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::chkInativosClick() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::Word_SearchChange() { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

void TF_PesquisaGlobal5Report::Word_SearchKeyDown(int key)
{
    // Qt reports the main key as Key_Return and the keypad one as Key_Enter, so both are tested.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::Localizar1Click()
{
    B_LocalizaClick();
    cxGrid1->setFocus();
}

void TF_PesquisaGlobal5Report::Pesquisar1Click() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::OK1Click() { B_OKClick(); }

void TF_PesquisaGlobal5Report::Cancela1Click() { B_CancelaClick(); }

// Only sets the result; Open() reads the chosen rows after the modal run returns, while the query
// is still open.
void TF_PesquisaGlobal5Report::B_OKClick() { setModalResult(mrOk); }

void TF_PesquisaGlobal5Report::B_CancelaClick() { setModalResult(mrCancel); }

void TF_PesquisaGlobal5Report::done(int result)
{
    // Closing is never refused; anything but OK forgets the caller's inputs.
    if (result != mrOk)
        LimparParametros();
    SearchForm::done(result);
}

// Accepts the row under the cursor. With multiple selection it is marked first, since Open()
// collects marked rows and would otherwise leave it out when several are listed; rows marked
// earlier are returned along with it.
void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick()
{
    if (Query.isEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        Query.edit();
        Query.setFieldValue(kSel, 1);
        Query.post();
        // Only the one changed row is redrawn, unlike setSelection(), which refreshes the whole
        // grid.
        cxGrid1->queryModel()->refreshRow(Query.recNo());
    }
    B_OKClick();
}

// Writes SEL in each row of the result, asking `value` for the new mark while the cursor stands on
// that row, so the function may read the row's present fields. An empty result is left alone.
void TF_PesquisaGlobal5Report::setSelection(const std::function<QVariant(const db::Query&)>& value)
{
    if (Query.isEmpty())
        return;
    // The loop ends past the last row; the bookmark brings the user back to the row they were on.
    const db::Query::Bookmark current = Query.bookmark();
    Query.first();
    while (!Query.eof()) {
        if (!Query.isOpen())
            Query.open();
        Query.edit();
        Query.setFieldValue(kSel, value(Query));
        Query.post();
        Query.next();
    }
    Query.gotoBookmark(current);
    cxGrid1->queryModel()->refresh();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    setSelection([](const db::Query&) { return QVariant(1); });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    setSelection([](const db::Query&) { return QVariant(0); });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    // Reads the old mark of the row about to be changed: 0 becomes 1, and any other number becomes
    // 0.
    setSelection([](const db::Query& q) { return QVariant(q.fieldByName(kSel).asInteger() == 0 ? 1 : 0); });
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(const grid::CellDrawInfo& cell, grid::CellColors& colors) const
{
    // Selected cells return early, so a selected inactive row shows white text and not red.
    if (cell.selected) {
        colors.text = Qt::white;
        colors.background = QColor(10, 36, 106);
        return;
    }
    // Without a state field the panel is hidden and all rows count as active. Otherwise the text
    // of the hidden state column decides: "1" is drawn black and anything else red.
    const bool active = pnlAtivo->isHidden() || cell.model->displayText(cell.row, kActiveColumn) == QLatin1String("1");
    colors.text = active ? QColor(Qt::black) : QColor(Qt::red);
}
