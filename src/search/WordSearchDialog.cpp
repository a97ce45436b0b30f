/*
 * Runs a modal lookup over a caller's SELECT and hands back one field of the accepted row. The
 * constructor builds the widgets once from the config; openWith then sets the wrapped statement,
 * opens Query, prepares the strip and blocks until the dialog closes. Meanwhile searches and title
 * clicks edit the lines held in Query and reopen it, so filter and ordering survive each other.
 * Buttons, menus and keys lead to Search, B_OKClick or B_CancelaClick, and Query must stay open on
 * the chosen row until its value is read.
 */
#include "WordSearchDialog.h"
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
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/SilentAbort.h"

#include <QAction>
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

namespace search {

namespace {

db::Backend backendOf(db::Query& q) { return q.database().connection().backend(); }

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

WordSearchDialog::WordSearchDialog(const WordSearchConfig& config, QWidget* parent) : SearchForm(parent), m_config(config)
{
    readQuotedTextsAsWritten(Query);
    build();
}

// Query is a member and is destroyed before the base class deletes the child widgets, so the grid
// has to let go of it first.
WordSearchDialog::~WordSearchDialog() { DBGrid1->setQuery(nullptr); }

void WordSearchDialog::build()
{
    setObjectName(m_config.formName);
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(m_config.clientSize);

    ToolBarStrip toolBar(this);
    Panel_ToolBar = toolBar.panel();
    B_OK = toolBar.ok();
    QFont bold = B_OK->font();
    bold.setBold(true);
    B_OK->setFont(bold);
    B_OK->setStyleSheet(QStringLiteral("color: navy;"));
    B_Cancela = toolBar.cancela();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setMinimumHeight(m_config.stripHeight);
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    const QString searchDescription = m_config.searchButtonHint.isEmpty()
                                          ? QStringLiteral("Pesquisa os registros pelo texto informado")
                                          : m_config.searchButtonHint;
    searchButton = m_config.searchButtonInToolBar
                       ? toolBar.add(m_config.searchButtonName, m_config.searchButtonCaption, searchDescription)
                       : toolBarButton(Panel1, m_config.searchButtonName, m_config.searchButtonCaption, searchDescription);
    searchButton->setToolTip(m_config.searchButtonHint);
    // Word_Search starts empty and textChanged fires only on a change, so the starting state is
    // set here by hand.
    if (m_config.searchButtonInToolBar)
        searchButton->setEnabled(false);
    B_Tabela = toolBar.end();

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(m_config.operators);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    describeFieldAndOperator(ComboBox1, ComboBox2);
    describeSearchText(Word_Search);
    const CaseButtons cases = caseButtons(Panel1, m_config.caseButtonsStacked);
    RadioMaiuscula = cases.maiuscula;
    RadioMinuscula = cases.minuscula;
    RadioIdentico = cases.identico;

    auto* lists = new QHBoxLayout;
    lists->addWidget(ComboBox1, 2);
    lists->addWidget(ComboBox2, 1);
    lists->addWidget(Word_Search, 3);
    if (!m_config.searchButtonInToolBar)
        lists->addWidget(searchButton);
    if (m_config.caseButtonsStacked) {
        auto* strip = new QHBoxLayout(Panel1);
        strip->setContentsMargins(6, 2, 6, 2);
        strip->addLayout(lists, 1);
        strip->addLayout(cases.layout);
    } else {
        auto* strip = new QVBoxLayout(Panel1);
        strip->setContentsMargins(6, 2, 6, 2);
        strip->addLayout(lists);
        strip->addLayout(cases.layout);
    }

    DBGrid1 = searchGrid(this, QStringLiteral("DBGrid1"), &Query);
    stackPage(this, {Panel_ToolBar, Panel1}, DBGrid1);

    QMenu* PopupMenu1 = commandMenu(
        Pesquisar1, m_config.pesquisar1Caption, [this] { Pesquisar1Click(); }, [this] { OK1Click(); },
        [this] { Cancela1Click(); });
    menus()->attach(this, PopupMenu1);
    menus()->attach(DBGrid1, PopupMenu1);
    QMenu* PopupMenu2 = popupMenu(QStringLiteral("PopupMenu2"));
    menuItem(PopupMenu2, QStringLiteral("Localizar1"), m_config.localizar1Caption, enterKeys(), [this] { Localizar1Click(); });
    menus()->attach(m_config.localizarOnWordSearch ? static_cast<QWidget*>(Word_Search) : Panel1, PopupMenu2);

    ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this](bool) { B_OKClick(); });
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](bool) { B_CancelaClick(); });
    ui::connectGuarded(searchButton, &QToolButton::clicked, this, [this](bool) { Search(); });
    ui::connectGuarded(DBGrid1, &grid::DataGrid::dblClicked, this, [this] { DBGrid1DblClick(); });
    ui::connectGuarded(DBGrid1, &grid::DataGrid::titleClicked, this,
                       [this](int column, const QString&) { DBGrid1TitleClick(column); });
    if (m_config.searchButtonInToolBar)
        ui::connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this](const QString&) { Word_SearchChange(); });
    // Tied to the opened signal rather than done once, so that ROWID is hidden again after a
    // search or title click reopens the query.
    if (m_config.hideRowId)
        ui::connectGuarded(DBGrid1->queryModel(), &grid::QueryModel::opened, this, [this] { QueryAfterOpen(); });
    DBGrid1->installEventFilter(this);
    Word_Search->installEventFilter(this);
}

bool WordSearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == DBGrid1 && m_config.gridEnterAccepts)
            ui::guarded(this, [&] { DBGrid1KeyDown(key); });
        else if (watched == Word_Search)
            ui::guarded(this, [&] { Word_SearchKeyDown(key); });
    }
    // The key is not consumed here: after the handler it still goes to the base class, which
    // decides whether the widget sees it too.
    return SearchForm::eventFilter(watched, event);
}

QString WordSearchDialog::Predicado(const QString& operador, const QString& valor) const { return ::Predicado(operador, valor); }

QVariant WordSearchDialog::openWith(const QString& sql, int resultField, int defaultField, int defaultOperator, pgStyle style,
                                    const QString& orderField)
{
    Query.close();
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, wrapperCloseLine(backendOf(Query)), kFilterMarker, kOrderMarker};
    Query.setSql(lines);
    if (m_config.orderFieldLine && !trimBlanks(orderField).isEmpty()) {
        // The ordering names the column as the server knows it, which the rows tell.
        Query.open();
        // Goes behind kOrderMarker, where replaceOrdering later drops it in favour of a clicked
        // title.
        lines << QStringLiteral("ORDER BY ") + quotedColumn(Query, trimBlanks(orderField));
        Query.setSql(lines);
    }
    Query.open();

    if (style == pgWordSearch) {
        searchButton->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(Query.fieldNames());
        // Set while the list still holds every field, so defaultField counts ROWID too. With
        // ROWID, A, B and defaultField 2, index 1 selects A; removing ROWID then moves A to index
        // 0 and it stays selected. A defaultField of 0 gives -1, which selects nothing.
        ComboBox1->setCurrentIndex(defaultField - 1);
        ComboBox2->setCurrentIndex(defaultOperator - 1);
        if (m_config.hideRowId) {
            int rowId = -1;
            for (int i = 0; i < ComboBox1->count(); ++i)
                if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID"))
                    rowId = i;
            if (rowId >= 0)
                ComboBox1->removeItem(rowId);
        }
        // FormShow reads this tag, so it is set before execModal shows the window.
        if (m_config.focusByStyle)
            setTag(1);
    } else {
        searchButton->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        if (m_config.focusByStyle)
            setTag(0);
    }

    // Declared before the modal loop so that accept, cancel and an exception all close the query;
    // the refresh then lets the grid's model catch up.
    struct CloseAtEnd {
        WordSearchDialog* f;
        ~CloseAtEnd()
        {
            f->Query.close();
            f->DBGrid1->queryModel()->refresh();
        }
    } closeAtEnd{this};
    if (ui::Dialogs::current().execModal(this) != mrOk)
        return {};
    // resultField is 1-based, so 1 reads field 0 of the current row. The return value is built
    // before closeAtEnd's destructor runs, so the query is still open for the read.
    return Query.field(resultField - 1).value();
}

// With focusByStyle the tag left by openWith decides. Otherwise isVisibleTo(this) asks whether the
// field shows whenever the window does, so it is false once openWith has hidden Panel1, whether or
// not the window is on screen yet.
void WordSearchDialog::FormShow()
{
    if (m_config.focusByStyle) {
        if (Tag() == 1) {
            Word_Search->setFocus();
            Word_Search->selectAll();
        } else {
            DBGrid1->setFocus();
        }
    } else if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled()) {
        Word_Search->setFocus();
    } else {
        DBGrid1->setFocus();
    }
}

void WordSearchDialog::Search()
{
    const QString value = Word_Search->text();
    checkSearchValue(this, value);
    {
        WaitCursor wait;
        const QString column = ComboBox1->currentText();
        // Only the query's own columns are compared (the list is filled from them).
        if (Query.fieldIndex(column) < 0)
            throw db::DbError(QStringLiteral("Campo '%1' não encontrado.").arg(column));
        // Exact is the fallback when neither of the first two is checked, so RadioIdentico needs
        // no test.
        const CaseMode mode = RadioMaiuscula->isChecked()   ? CaseMode::Upper
                              : RadioMinuscula->isChecked() ? CaseMode::Lower
                                                            : CaseMode::Exact;
        // The edit goes to a copy, because openOrRestore takes the old lines as well as the new
        // ones.
        const QStringList previous = Query.sql();
        QStringList lines = previous;
        replaceFilter(lines, filterLine(mode, quotedColumn(Query, column), ComboBox2->currentText(), value, backendOf(Query)));
        openOrRestore(Query, lines, previous);
    }
    // The wait cursor's block has ended, so its override is gone before a single hit accepts the
    // dialog.
    if (!m_config.acceptSingleHit)
        return;
    if (exatamenteUmRegistro(Query, *DBGrid1))
        B_OKClick();
}

void WordSearchDialog::B_OKClick() { setModalResult(mrOk); }

void WordSearchDialog::B_CancelaClick() { setModalResult(mrCancel); }

void WordSearchDialog::DBGrid1DblClick() { B_OKClick(); }

// Maps the clicked column to its field name and replaces the text after kOrderMarker; the filter
// line lies before that marker and stays. A second click on the same title builds the same ORDER
// BY, so the direction does not flip.
void WordSearchDialog::DBGrid1TitleClick(int column)
{
    WaitCursor wait;
    const QStringList previous = Query.sql();
    QStringList lines = previous;
    replaceOrdering(lines, QStringLiteral("ORDER BY ") + quotedColumn(Query, DBGrid1->queryModel()->fieldNameOf(column)));
    openOrRestore(Query, lines, previous);
}

void WordSearchDialog::DBGrid1KeyDown(int key)
{
    if (isEnter(key))
        B_OKClick();
}

void WordSearchDialog::Word_SearchKeyDown(int key)
{
    if (isEnter(key))
        Search();
}

// Connected only when the search button is in the tool bar. Nothing is trimmed, so blanks alone
// enable the button.
void WordSearchDialog::Word_SearchChange() { searchButton->setEnabled(!Word_Search->text().isEmpty()); }

void WordSearchDialog::Pesquisar1Click() { Search(); }

void WordSearchDialog::OK1Click() { B_OKClick(); }

void WordSearchDialog::Cancela1Click() { B_CancelaClick(); }

// Focus moves to the grid only after Search returns; if it throws, the focus stays where it was.
void WordSearchDialog::Localizar1Click()
{
    Search();
    DBGrid1->setFocus();
}

// Names are compared in upper case, so rowid matches too. The column is hidden but stays in the
// result, where resultField can still read it.
void WordSearchDialog::QueryAfterOpen()
{
    grid::QueryModel* model = DBGrid1->queryModel();
    for (int i = 0; i < model->columnCount(); ++i)
        if (model->fieldNameOf(i).toUpper() == QLatin1String("ROWID"))
            model->setColumnVisible(i, false);
}

} // namespace search
