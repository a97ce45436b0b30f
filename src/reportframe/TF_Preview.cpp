/*
 * Shows a report page by page in a modal window, from which it can be printed or saved. The
 * constructor builds and connects the widgets, and Execute() attaches a report and opens the
 * window. When the page box takes the focus, NumEdit1Enter() has the report laid out, with
 * printing and saving off until that ends; Executed and m_generating keep a second run from
 * starting during the first or after it has finished. Paging, zoom and printing end in calls to
 * ppViewer1, whose signals bring the page number and the status back to the window.
 */
#include "TF_Preview.h"

#include "PreviewGlyphs.h"
#include "TNumEdit.h"

#include "decimal/Decimal.h"
#include "report/Document.h"
#include "report/FormatSettings.h"
#include "report/PageOutput.h"
#include "report/Report.h"
#include "report/Viewer.h"
#include "ui/Accessible.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/LongRun.h"
#include "ui/OpenList.h"
#include "ui/WindowLook.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <stdexcept>

// Becomes null by itself when the window it points to is deleted.
QPointer<TF_Preview> F_Preview;

namespace {

// The order matters: AdrockComboBox1Change() turns a text's position in this list into a zoom, so
// an item added or moved here needs its case changed there.
const QStringList kZoomItems = {QStringLiteral("Largura da Página"),
                                QStringLiteral("Página Inteira"),
                                QStringLiteral("Tamanho Normal"),
                                QStringLiteral("10%"),
                                QStringLiteral("25%"),
                                QStringLiteral("50%"),
                                QStringLiteral("75%"),
                                QStringLiteral("100%"),
                                QStringLiteral("150%")};

QFrame* panel(QWidget* parent, const QString& name, const QRect& geometry, bool lowered)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setGeometry(geometry);
    if (lowered)
        f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return f;
}

QLabel* navyLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->move(left, top);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    l->setPalette(pal);
    return l;
}

// Exactly Ctrl: no Shift, Alt or mouse button with it.
bool exactlyCtrl(Qt::KeyboardModifiers shift)
{
    // The keypad flag is masked out, so Ctrl with the Home or End of the numeric pad counts as
    // well.
    return (shift & ~Qt::KeypadModifier) == Qt::ControlModifier && QGuiApplication::mouseButtons() == Qt::NoButton;
}

} // namespace

TF_Preview::TF_Preview(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setModal(true);
    setFont(ui::windowFont());
    resize(979, 692);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Creates ToolBar1, NumEdit1 and the zoom list, which the lines below use.
    buildToolBar();
    layout->addWidget(ToolBar1);

    ppViewer1 = new report::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setDeadSpace(30);
    // The same zoom as the first item of the list, the one FormShow() selects; selecting it by
    // code does not set the zoom.
    ppViewer1->setZoomSetting(report::Viewer::ZoomSetting::PageWidth);
    ui::describe(ppViewer1, QStringLiteral("Páginas do relatório"),
                 QStringLiteral("As páginas do relatório como serão impressas; a roda do mouse e as setas as percorrem"));
    layout->addWidget(ppViewer1, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->move(11, 0);
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    // Panel1 has no layout to widen the label when its text changes, so room for a longer status
    // is kept from the start.
    L_Status->setMinimumWidth(400);
    layout->addWidget(Panel1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const QString& name, const QString& caption, const QKeySequence& shortcut) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(name);
        a->setShortcut(shortcut);
        // The shortcuts work wherever the focus is in the window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut's context is the widget that holds the action. Held by the menu alone, it
        // would not answer while the menu is closed, so the window holds it too.
        addAction(a);
        return a;
    };
    Imprime1 = item(QStringLiteral("Imprime1"), QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    Salvarcomo1 = item(QStringLiteral("Salvarcomo1"), QStringLiteral("Salvar como ..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = item(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = item(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = PopupMenu1->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    // Esc takes the same way as the exit button: Sair1Click() clicks B_Sair, whose handler closes
    // the window.
    Sair1 = item(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a point in the window's own coordinates, while popup() takes one of the
    // screen.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    // The toolbar's buttons refuse the focus, so Tab goes from the page box straight to the zoom
    // list.
    setTabOrder(NumEdit1, AdrockComboBox1);
    // Comes after the viewer, the toolbar and the menu, since it connects widgets and actions of
    // all three; what they signal while being set up reaches no handler.
    bindHandlers();
    // Esc closes an open zoom list first; only an Esc with no list open closes the window.
    ui::escClosesOpenListFirst(this);
}

TF_Preview::~TF_Preview() = default;

QToolButton* TF_Preview::speedButton(QWidget* parent, const QString& name, const QString& hint, int left, int top)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    // The description is built from the hint: "Primeira página" gives "Mostra a primeira página do
    // relatório". A new hint must fit that sentence, after the feminine article.
    ui::describe(b, hint, QStringLiteral("Mostra a %1 do relatório").arg(hint.toLower()));
    b->setAutoRaise(true);
    // A click leaves the focus where it is, so the page box goes on receiving the keys that scroll
    // and turn pages.
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(left, top, 25, 25);
    b->setIconSize(QSize(20, 20));
    return b;
}

void TF_Preview::buildToolBar()
{
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    // The selector names this one frame; a plain QFrame rule would draw the border on the panels
    // inside it as well.
    ToolBar1->setStyleSheet(QStringLiteral("QFrame#ToolBar1 { border-bottom: 1px solid palette(mid); }"));

    auto bigButton = [this](const QString& name, const QString& caption, const QString& hint, int left,
                            PreviewGlyphs::Glyph glyph) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        ui::describe(b, caption, hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(PreviewGlyphs::icon(glyph));
        b->setIconSize(QSize(24, 24));
        b->setGeometry(left, 2, 65, 50);
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));
        b->setPalette(pal);
        return b;
    };
    B_Sair = bigButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), 0,
                       PreviewGlyphs::Glyph::Exit);
    B_Imprime = bigButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), 65,
                          PreviewGlyphs::Glyph::Print);
    B_Salva = bigButton(QStringLiteral("B_Salva"), QStringLiteral("Sal&var"),
                        QStringLiteral("Salvar como PDF, planilha (XLSX) ou CSV"), 130, PreviewGlyphs::Glyph::Print);
    // Replaces the print glyph passed above, since PreviewGlyphs has no picture for saving.
    B_Salva->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    B_Salva->setAccessibleName(QStringLiteral("Salvar como"));
    B_Salva->setAccessibleDescription(B_Salva->toolTip());
    ToolButton7 = panel(ToolBar1, QStringLiteral("ToolButton7"), QRect(195, 2, 8, 50), false);

    // Each position is relative to the panel that holds the widget. These are starting positions:
    // ajustarCaixaPagina() moves what stands to the right of the page box.
    Panel4 = panel(ToolBar1, QStringLiteral("Panel4"), QRect(203, 2, 543, 50), false);
    Panel2 = panel(Panel4, QStringLiteral("Panel2"), QRect(0, 0, 155, 49), true);
    Label2 = navyLabel(Panel2, QStringLiteral("Label2"), QStringLiteral("Paginação"), 50, 2);
    SpeedButton3 = speedButton(Panel2, QStringLiteral("SpeedButton3"), QStringLiteral("Primeira página"), 7, 19);
    SpeedButton3->setIcon(PreviewGlyphs::icon(PreviewGlyphs::Glyph::First));
    SpeedButton4 = speedButton(Panel2, QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"), 33, 19);
    SpeedButton4->setIcon(PreviewGlyphs::icon(PreviewGlyphs::Glyph::Prior));
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(61, 19, 34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    ui::describe(NumEdit1, QStringLiteral("Página"),
                 QStringLiteral("Número da página mostrada; digite outro e tecle Enter para ir a ela"));
    NumEdit1->setAlignment(Qt::AlignHCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    // The font must be set before ajustarCaixaPagina() runs, because the width of the box is
    // measured from its digits.
    QFont boxFont = NumEdit1->font();
    boxFont.setPixelSize(13);
    boxFont.setBold(true);
    NumEdit1->setFont(boxFont);
    SpeedButton5 = speedButton(Panel2, QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"), 97, 19);
    SpeedButton5->setIcon(PreviewGlyphs::icon(PreviewGlyphs::Glyph::Next));
    SpeedButton6 = speedButton(Panel2, QStringLiteral("SpeedButton6"), QStringLiteral("Última página"), 123, 19);
    SpeedButton6->setIcon(PreviewGlyphs::icon(PreviewGlyphs::Glyph::Last));

    Panel3 = panel(Panel4, QStringLiteral("Panel3"), QRect(158, 0, 138, 49), true);
    Label3 = navyLabel(Panel3, QStringLiteral("Label3"), QStringLiteral("Zoom"), 54, 2);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    ui::describe(AdrockComboBox1, Label3->text(), QStringLiteral("Tamanho das páginas na tela"));
    AdrockComboBox1->addItems(kZoomItems);
    // At least the designed 124 pixels, and as wide as its longest item needs in this font, so
    // that "Largura da Página" shows whole; the zoom group grows with it.
    AdrockComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int listWidth = std::max(124, AdrockComboBox1->sizeHint().width());
    AdrockComboBox1->setGeometry(7, 19, listWidth, 24);
    // 7 pixels on each side of the list: at the least width, 124, the panel keeps the 138 it was
    // created with.
    Panel3->resize(listWidth + 14, Panel3->height());
    Label3->move((Panel3->width() - Label3->sizeHint().width()) / 2, Label3->y());
    // Called once Panel3 has its final width, because Panel4 is stretched to Panel3's right edge.
    // One page is enough to reserve the five-digit minimum.
    ajustarCaixaPagina(1);
}

void TF_Preview::ajustarCaixaPagina(int paginas)
{
    // Room for the longest page number the report can reach, at least five digits (a year's
    // listing has some twenty thousand pages), each drawn as the widest digit of the box's font;
    // the buttons and the zoom group to its right move along.
    int digitos = 5;
    // 99999 pages leave the count at 5; 100000 passes once and gives 6, and 1234567 passes twice
    // and gives 7.
    for (int n = paginas; n >= 100000; n /= 10)
        ++digitos;
    // The box grows and does not shrink. A count with no more digits than it already has room for
    // ends here, before any font is measured.
    if (digitos <= m_digitosCaixa)
        return;
    m_digitosCaixa = digitos;
    const QFontMetrics metrics(NumEdit1->font());
    int larga = 0;
    // Looks for the widest digit. A tie keeps the earlier one, so larga stays 0 when no digit is
    // wider than 0.
    for (int d = 1; d <= 9; ++d)
        if (metrics.horizontalAdvance(QChar(u'0' + d)) > metrics.horizontalAdvance(QChar(u'0' + larga)))
            larga = d;
    // Six digits with 8 as the widest give 888888. A row of zeros would come to the number 0, a
    // single digit, which is why 8 is used when larga is 0.
    long double modelo = 0; // as wide as the widest number of that many digits
    for (int i = 0; i < digitos; ++i)
        modelo = modelo * 10 + (larga ? larga : 8); // 0 is the widest only where all are equal
    // Measured with the thousands separators, since the box shows them, and not below the 34
    // pixels it was created with.
    const int largura = std::max(34, NumEdit1->widthToShow(NumEdit1->separatedText(modelo)));
    const int delta = largura - NumEdit1->width();
    if (delta <= 0)
        return;
    NumEdit1->resize(largura, NumEdit1->height());
    // With a delta of 20, SpeedButton5 goes from 97 to 117 and Panel3 from 158 to 178, while
    // Panel2 grows by the same 20, so the 3 pixels between the panels stay.
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton5), static_cast<QWidget*>(SpeedButton6), static_cast<QWidget*>(Panel3)})
        w->move(w->x() + delta, w->y());
    Panel2->resize(Panel2->width() + delta, Panel2->height());
    Label2->move((Panel2->width() - Label2->sizeHint().width()) / 2, Label2->y());
    // A child is cut off at its parent's edge, so Panel4 must reach the end of Panel3. QRect's
    // right() is the last pixel inside, hence the 1 added.
    Panel4->resize(std::max(Panel4->width(), Panel3->geometry().right() + 1), Panel4->height());
}

void TF_Preview::bindHandlers()
{
    using ui::connectGuarded;
    connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this](bool) { SpeedButton3Click(SpeedButton3); });
    connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this](bool) { SpeedButton4Click(SpeedButton4); });
    connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this](bool) { SpeedButton5Click(SpeedButton5); });
    connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this](bool) { SpeedButton6Click(SpeedButton6); });
    // This signal, and not the showing of the window, is what starts the laying out of the report.
    connectGuarded(NumEdit1, &TNumEdit::entered, this, [this] { NumEdit1Enter(NumEdit1); });
    connectGuarded(NumEdit1, &TNumEdit::exited, this, [this] { NumEdit1Exit(NumEdit1); });
    connectGuarded(NumEdit1, &TNumEdit::keyDown, this,
                   [this](int key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(NumEdit1, key, shift); });
    // A choice of the user only: a selection made by code does not run the handler.
    connectGuarded(AdrockComboBox1, &QComboBox::activated, this, [this](int) { AdrockComboBox1Change(AdrockComboBox1); });
    // The page count is read again at each status change, and the box is resized only when the
    // count has gained a digit it has no room for.
    connect(ppViewer1, &report::Viewer::statusChanged, this, [this] { ajustarCaixaPagina(ppViewer1->pageCount()); });
    connectGuarded(ppViewer1, &report::Viewer::pageChanged, this, [this] { ppViewer1PageChange(ppViewer1); });
    connectGuarded(ppViewer1, &report::Viewer::statusChanged, this, [this] { ppViewer1StatusChange(ppViewer1); });
    connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(B_Imprime); });
    connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(B_Sair); });
    connectGuarded(Imprime1, &QAction::triggered, this, [this](bool) { Imprime1Click(Imprime1); });
    connectGuarded(B_Salva, &QToolButton::clicked, this, [this](bool) { B_SalvaClick(B_Salva); });
    // Goes through the button, because click() does nothing on a disabled one: the menu item and
    // its shortcut then obey the same lock.
    connectGuarded(Salvarcomo1, &QAction::triggered, this, [this](bool) { B_Salva->click(); });
    connectGuarded(Irparapgina1, &QAction::triggered, this, [this](bool) { Irparapgina1Click(Irparapgina1); });
    connectGuarded(Zoom1, &QAction::triggered, this, [this](bool) { Zoom1Click(Zoom1); });
    connectGuarded(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(Sair1); });
}

void TF_Preview::Execute(report::Report* Report)
{
    // The report has to be attached before the window opens, since NumEdit1Enter() throws when it
    // finds none.
    ppViewer1->setReport(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    ui::Dialogs::current().execModal(this);
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored. They must not clear Executed, or the next entry into the page box would lay the
    // whole report out again.
    if (!event->spontaneous())
        ui::guarded(this, [this] { FormShow(this); });
}

void TF_Preview::FormShow(QObject*)
{
    // Cleared at each showing, so a window used again lays out the report attached for that
    // showing.
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::SpeedButton3Click(QObject*) { ppViewer1->firstPage(); }
void TF_Preview::SpeedButton4Click(QObject*) { ppViewer1->priorPage(); }
void TF_Preview::SpeedButton5Click(QObject*) { ppViewer1->nextPage(); }
void TF_Preview::SpeedButton6Click(QObject*) { ppViewer1->lastPage(); }

void TF_Preview::NumEdit1Enter(QObject*)
{
    // The focus can come back to the box many times, even while the run below is handling events;
    // neither case may start another run.
    if (Executed || m_generating)
        return;
    report::Report* attached = ppViewer1->report();
    if (!attached)
        throw std::runtime_error("Nenhum relatório foi associado à visualização.");
    // The first page shows as soon as it is laid out, and the window takes its keys while the
    // rest is laid out; printing waits for the last page, and closing the window stops the run.
    ui::LongRun run(this, ui::LongRun::Style::Silent);
    // A copy, because the handler is about to be replaced: the new one calls it first at each
    // step, and Fim puts it back at the end.
    const report::ProgressHandler before = attached->progress();
    attached->setProgress([this, &run, before](const report::RunProgress& p) {
        if (before)
            before(p);
        // Closing hides the window while this method is still on the stack, so a window no longer
        // visible means that the user has left.
        if (!isVisible())
            run.cancel();
        run.checkpoint();
    });
    // Set before the run begins, since the events handled during it may bring the focus here again
    // or ask for a save; B_SalvaClick() looks at this flag too.
    m_generating = true;
    habilitaImpressao(false);
    // Undoes the changes above on every way out, also when printToDevices() throws. The progress
    // handler refers to the local `run`, so it must be gone before `run` is; `fim` is declared
    // later and is therefore destroyed first.
    struct Fim {
        TF_Preview* w;
        report::Report* r;
        report::ProgressHandler before;
        ~Fim()
        {
            r->setProgress(before);
            w->m_generating = false;
            w->habilitaImpressao(true);
        }
    } fim{this, attached, before};
    attached->printToDevices();
    // Reached only when the run returns normally. After an exception Executed stays false, and the
    // next entry into the box begins a new run.
    Executed = true;
}

void TF_Preview::habilitaImpressao(bool habilitada)
{
    // The menu actions change together with the buttons, because their shortcuts work without the
    // toolbar and would otherwise stay open during a run.
    B_Imprime->setEnabled(habilitada);
    Imprime1->setEnabled(habilitada);
    // The PDF is written from every page: the save waits for the last one, as printing does.
    B_Salva->setEnabled(habilitada);
    Salvarcomo1->setEnabled(habilitada);
}

QString TF_Preview::FloatToStr(long double value)
{
    const double asDouble = static_cast<double>(value);
    // Going to double and back tells the cases apart: a page number such as 12 returns unchanged
    // and takes fromDouble(), while a value with more bits than a double holds takes
    // fromLongDouble().
    const decimal::Decimal d = static_cast<long double>(asDouble) == value
                                   ? decimal::Decimal::fromDouble(asDouble)
                                   : decimal::Decimal::fromLongDouble(value, 15).trimmed(0);
    QString text = QString::fromStdString(d.toString());
    // With a comma as separator, "1.5" becomes "1,5"; a whole number has no point and stays as it
    // is.
    text.replace(QLatin1Char('.'), report::FormatSettings::current().decimalSeparator);
    return text;
}

int TF_Preview::StrToInt(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // Read as 64 bits, so that a number too large for an int is still recognized: 3000000000
    // parses and is then refused by the range check, while one beyond 64 bits fails in `ok`.
    const long long v = trimmed.toLongLong(&ok);
    if (!ok || v < INT_MIN || v > INT_MAX)
        throw std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido.").arg(text).toStdString());
    return static_cast<int>(v);
}

// Going through text makes a value with a fraction end in StrToInt()'s error, where a plain cast
// would cut it to a page nobody typed.
void TF_Preview::NumEdit1Exit(QObject*) { ppViewer1->gotoPage(StrToInt(FloatToStr(NumEdit1->value()))); }

void TF_Preview::NumEdit1KeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift)
{
    // The focus stays in the page box while the user reads, so the scrolling keys arrive here and
    // are applied to the viewer's scroll bars.
    QScrollArea* box = ppViewer1->scrollBox();
    QScrollBar* vert = box->verticalScrollBar();
    QScrollBar* horz = box->horizontalScrollBar();
    // The scroll box's range is the whole height of what it scrolls; the bottom position leaves
    // its client height of it in view.
    auto bottom = [&] { return vert->maximum() + vert->pageStep() - box->viewport()->height(); };
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: NumEdit1Exit(Sender); break;
    case Qt::Key_PageUp:
        if (vert->value() != 0) {
            // The bar keeps the value within its range, so a last step longer than what is left
            // stops at the top, and the next press turns the page.
            vert->setValue(vert->value() - 10 * vert->singleStep());
        } else {
            ppViewer1->priorPage();
            // The previous page is entered at its bottom, so that reading upwards goes on from
            // where it was.
            vert->setValue(bottom());
        }
        break;
    case Qt::Key_PageDown:
        // With a maximum of 600 and a page step and viewport of 400 each, bottom() is 600. A page
        // that fits in view has a maximum of 0, so value and bottom are both 0 and the key turns
        // the page at once.
        if (vert->value() == bottom()) {
            ppViewer1->nextPage();
            vert->setValue(0);
        } else {
            vert->setValue(vert->value() + 10 * vert->singleStep());
        }
        break;
    case Qt::Key_End:
        // Ctrl together with Shift, or with a mouse button held down, only scrolls within the
        // page.
        if (exactlyCtrl(Shift))
            ppViewer1->lastPage();
        else
            vert->setValue(bottom());
        break;
    case Qt::Key_Home:
        if (exactlyCtrl(Shift))
            ppViewer1->firstPage();
        else
            vert->setValue(0);
        break;
    case Qt::Key_Left: horz->setValue(horz->value() - horz->singleStep()); break;
    case Qt::Key_Up: vert->setValue(vert->value() - vert->singleStep()); break;
    case Qt::Key_Right: horz->setValue(horz->value() + horz->singleStep()); break;
    case Qt::Key_Down: vert->setValue(vert->value() + vert->singleStep()); break;
    default: break;
    }
}

void TF_Preview::AdrockComboBox1Change(QObject*)
{
    const QString text = AdrockComboBox1->currentText();
    const int match = static_cast<int>(kZoomItems.indexOf(text));
    switch (match) {
    case 0: ppViewer1->setZoomSetting(report::Viewer::ZoomSetting::PageWidth); break;
    case 1: ppViewer1->setZoomSetting(report::Viewer::ZoomSetting::WholePage); break;
    // "Tamanho Normal" and "100%" are two items for the same zoom.
    case 2: ppViewer1->setZoomPercentage(100); break;
    case 3: ppViewer1->setZoomPercentage(10); break;
    case 4: ppViewer1->setZoomPercentage(25); break;
    case 5: ppViewer1->setZoomPercentage(50); break;
    case 6: ppViewer1->setZoomPercentage(75); break;
    case 7: ppViewer1->setZoomPercentage(100); break;
    case 8: ppViewer1->setZoomPercentage(150); break;
    default: break; // any other text: no change
    }
    // Hands the keys back to the page box after a choice. This also enters the box, where Executed
    // or m_generating stops a second run.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// Runs however the page was reached, by button, key or typed number, so the box agrees with the
// page in view.
void TF_Preview::ppViewer1PageChange(QObject*) { NumEdit1->setValue(ppViewer1->absolutePageNo()); }

void TF_Preview::ppViewer1StatusChange(QObject*) { L_Status->setText(ppViewer1->status()); }

void TF_Preview::B_ImprimeClick(QObject*) { ppViewer1->print(); }

void TF_Preview::B_SairClick(QObject*) { close(); }

void TF_Preview::Imprime1Click(QObject*) { B_Imprime->click(); }

// Only moves the focus to the box; the page changes when a number is confirmed there.
void TF_Preview::Irparapgina1Click(QObject*) { NumEdit1->setFocus(Qt::ShortcutFocusReason); }

void TF_Preview::Zoom1Click(QObject*) { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }

void TF_Preview::Sair1Click(QObject*) { B_Sair->click(); }

TF_Preview::Formato TF_Preview::formatoDoArquivo(const QString& arquivo)
{
    // The extension decides, in capitals or not: "vendas.XLSX" is a spreadsheet. Any other name,
    // "vendas" or "vendas.txt", counts as PDF, and B_SalvaClick() then adds ".pdf" to it.
    if (arquivo.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return Formato::Xlsx;
    if (arquivo.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return Formato::Csv;
    return Formato::Pdf;
}

void TF_Preview::B_SalvaClick(QObject*)
{
    report::Report* attached = ppViewer1->report();
    // The document is dereferenced below, and during a run it does not have all its pages yet.
    if (!attached || !attached->document() || m_generating)
        return;
    QString filtros = QStringLiteral("PDF (*.pdf)");
    // Spreadsheet and CSV are written by m_exportador, so they are offered only when one is set.
    if (m_exportador)
        filtros += QStringLiteral(";;Planilha XLSX (*.xlsx);;CSV (*.csv)");
    QString arquivo = ui::Dialogs::current().saveFileName(this, QStringLiteral("Salvar como"),
                                                          attached->documentName() + QStringLiteral(".pdf"), filtros);
    if (arquivo.isEmpty())
        return;
    Formato formato = formatoDoArquivo(arquivo);
    // The name can be typed freely, whatever the filters offer. Without an exporter "vendas.xlsx"
    // falls back to PDF and becomes "vendas.xlsx.pdf" below, so the extension agrees with the
    // content.
    if (!m_exportador && formato != Formato::Pdf)
        formato = Formato::Pdf;
    if (formato == Formato::Pdf && !arquivo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        arquivo += QStringLiteral(".pdf");
    if (formato == Formato::Pdf)
        report::PageOutput::write(*attached->document(), arquivo, attached->documentName());
    else
        m_exportador(formato, arquivo);
}
