/*
 * Shows a caller's statement in a grid and hands back the row the user accepts. Open() runs the
 * window modally; FormShow() opens the query for the first time, and each later search binds a new
 * pattern and reopens it. Buttons, menu entries and the double click all end in the same few B_
 * handlers, which search or set the modal result. The accepted values are copied out before the
 * query closes, so GetResults() works after Open() has returned.
 */
#include "TF_PesquisaGlobal.h"

#include "ControlMenus.h"
#include "OrdenarGridPorColuna.h"
#include "SearchRun.h"
#include "SearchWidgets.h"
#include "SqlText.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/Dialect.h"

#include "grid/DataGrid.h"
#include "grid/QueryModel.h"
#include "ui/Accessible.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : search::SearchForm(parent)
{
    search::readQuotedTextsAsWritten(Query);
    using search::toolBarButton;
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(426, 336);

    search::ToolBarStrip toolBar(this);
    Panel_ToolBar = toolBar.panel();
    B_OK = toolBar.ok();
    B_Cancela = toolBar.cancela();
    B_Tabela = toolBar.end();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(62);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    // The initial mode is "contains"; the choice is not reset by FormShow(), so it carries over
    // when the same window is opened again.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = toolBarButton(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"),
                               QStringLiteral("Pesquisa os registros pelo texto informado"));
    search::describeSearchText(Word_Search);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        ui::describe(r, r->text(), r->toolTip());
    auto* modes = new QHBoxLayout;
    modes->addWidget(Label1);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch();
    auto* words = new QHBoxLayout;
    words->addWidget(Word_Search, 1);
    words->addWidget(B_Pesquisa);
    auto* strip = new QVBoxLayout(Panel1);
    strip->setContentsMargins(6, 4, 6, 4);
    strip->addLayout(modes);
    strip->addLayout(words);

    DBGrid1 = search::searchGrid(this, QStringLiteral("DBGrid1"), &Query);
    search::stackPage(this, {Panel_ToolBar, Panel1}, DBGrid1);
    setTabOrder(Word_Search, DBGrid1);

    // Pesquisar1 gets its action here, which FormShow() later enables or disables, so this must
    // come before the window is shown.
    QMenu* PopupMenu1 = commandMenu(
        Pesquisar1, QStringLiteral("&Pesquisar"), [this] { Pesquisar1Click(); }, [this] { OK1Click(); },
        [this] { Cancela1Click(); });
    menus()->attach(DBGrid1, PopupMenu1);
    QMenu* PopupMenu2 = popupMenu(QStringLiteral("PopupMenu2"));
    menuItem(PopupMenu2, QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"), enterKeys(), [this] { Pesquisar2Click(); });
    menus()->attach(Panel1, PopupMenu2);

    ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this](bool) { B_OKClick(); });
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](bool) { B_CancelaClick(); });
    ui::connectGuarded(B_Pesquisa, &QToolButton::clicked, this, [this](bool) { B_PesquisaClick(); });
    ui::connectGuarded(DBGrid1, &grid::DataGrid::dblClicked, this, [this] { DBGrid1DblClick(); });
    ui::connectGuarded(DBGrid1, &grid::DataGrid::titleClicked, this,
                       [this](int column, const QString&) { DBGrid1TitleClick(column); });
}

// Query is a member and dies before the child widgets, which the QWidget base deletes afterwards;
// the grid must let go of it first.
TF_PesquisaGlobal::~TF_PesquisaGlobal() { DBGrid1->setQuery(nullptr); }

// Turns the typed text into the LIKE pattern for the bind. With " ana " typed, the three modes
// give %ANA%, ANA% and %ANA before the dialect's own treatment. The text is upper-cased, so the
// caller's statement has to compare an upper-cased value to ignore case.
QString TF_PesquisaGlobal::pattern()
{
    // Checks the text as typed, before trimming and before anything is bound, so a refused value
    // leaves the query untouched.
    search::checkSearchValue(this, Word_Search->text());
    const QString t = search::trimBlanks(Word_Search->text().toUpper());
    QString p;
    if (RadioButton1->isChecked())
        p = QLatin1Char('%') + t + QLatin1Char('%');
    else if (RadioButton2->isChecked())
        p = t + QLatin1Char('%');
    else
        p = QLatin1Char('%') + t;
    // The caller's LIKE has no ESCAPE clause: a backslash typed stays a plain character there too.
    return Query.database().connection().dialect().plainLikePattern(p);
}

QVariant TF_PesquisaGlobal::Open()
{
    // Closes the query and empties the grid on every way out, cancel and exception included. The
    // destructor runs after the return value is built, so the values are read while the query is
    // still open.
    struct CloseAtEnd {
        TF_PesquisaGlobal* f;
        ~CloseAtEnd()
        {
            f->Query.close();
            f->DBGrid1->queryModel()->refresh();
        }
    } closeAtEnd{this};
    if (ui::Dialogs::current().execModal(this) != mrOk)
        return {};
    // ResultField counts from 1 and the query's fields from 0; the caller must set it, since its
    // initial 0 names no field.
    const QVariant result = Query.field(ResultField - 1).value();
    // Copies the whole row, because the query is closed by the time the caller asks for
    // GetResults(). A cancelled Open() does not touch the copy.
    Results.resize(Query.fieldCount());
    for (int i = 0; i < Query.fieldCount(); ++i)
        Results[i] = Query.field(i).value();
    return result;
}

// An index outside the row gives an invalid QVariant, not an error, because value() checks its
// range.
QVariant TF_PesquisaGlobal::GetResults(int index) const { return Results.value(index - 1); }

void TF_PesquisaGlobal::FormShow()
{
    Pesquisar1->setEnabled(WordSearch);
    // Cleared before pattern() reads it, so the first listing uses an empty text: %% in the
    // "contains" mode, which matches any value that is not null.
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        // The bind is set only for a word search, as only then does the statement have to contain
        // it.
        Query.setString(QStringLiteral("WordSearch"), pattern());
    } else {
        Panel1->hide();
        DBGrid1->setFocus();
    }
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    Query.setString(QStringLiteral("WordSearch"), pattern());
    // The query is closed and opened again so that it runs with the new bind value.
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::B_OKClick() { setModalResult(mrOk); }

void TF_PesquisaGlobal::B_CancelaClick() { setModalResult(mrCancel); }

void TF_PesquisaGlobal::DBGrid1DblClick() { B_OKClick(); }

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) { OrdenarGridPorColuna(*DBGrid1, column); }

void TF_PesquisaGlobal::Pesquisar1Click() { B_PesquisaClick(); }

void TF_PesquisaGlobal::OK1Click() { B_OKClick(); }

void TF_PesquisaGlobal::Cancela1Click() { B_CancelaClick(); }

void TF_PesquisaGlobal::Pesquisar2Click()
{
    B_PesquisaClick();
    // Reached only when the search went through; if pattern() refuses the text, the focus stays
    // where it was.
    DBGrid1->setFocus();
}
