#include "TF_Print_Form.h"

#include "frame/SessionFunctions.h"
#include "ui/Accessible.h"
#include "ui/EnterNavigation.h"
#include "ui/Guard.h"
#include "ui/OpenList.h"
#include "ui/SilentAbort.h"
#include "ui/WindowLook.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* toolButton(QWidget* bar, const char* name, const QString& caption, const QString& hint, int left)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    ui::describe(b, caption, hint);
    b->setAutoRaise(true); // flat
    b->setGeometry(left, 0, 80, 26);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Pressed by the mouse, their letter with Alt or the menu's shortcuts: Tab runs through the
    // fields only.
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = ui::windowFont();
    f.setBold(true);
    b->setFont(f);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128)); // navy
    b->setPalette(p);
    return b;
}

} // namespace

TF_Print_Form::TF_Print_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Print_Form"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(ui::windowFont());
    setFixedSize(467, 199);

    QFrame* toolbarPanel = ui::whitePanel(this, "Panel_ToolBar");
    toolbarPanel->setGeometry(0, 0, width(), 37);
    QFrame* top = ui::whitePanel(toolbarPanel, "Panel_TopToolBar");
    top->setGeometry(0, 0, width(), 5);
    QFrame* bar = ui::whitePanel(toolbarPanel, "ToolBar1");
    bar->setGeometry(0, 5, width(), 30);
    auto* bevel = new QFrame(toolbarPanel);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(0, 34, width(), 3);

    B_Visualiza = toolButton(bar, "B_Visualiza", QStringLiteral("&Visualiza"), QStringLiteral("Exibe o relatório no vídeo"), 0);
    B_Imprime = toolButton(bar, "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprime o relatório"), 80);
    auto* divider = new QFrame(bar);
    divider->setObjectName(QStringLiteral("ToolButton7"));
    divider->setGeometry(160, 0, 8, 26);
    B_Sair = toolButton(bar, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fecha a tela"), 168);

    m_fullWidth = {toolbarPanel, top, bar, bevel};
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_client->setGeometry(0, 37, width(), height() - 37);

    // The popup menu's items press the matching buttons, guard included.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto addItem = [this](const char* name, const QString& caption, const QKeySequence& key, QToolButton* button) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, button, [button] {
            if (button->isEnabled())
                button->click();
        });
    };
    addItem("Visualiza1", QStringLiteral("&Visualiza"), QKeySequence(Qt::CTRL | Qt::Key_L), B_Visualiza);
    addItem("Imprime1", QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P), B_Imprime);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    addItem("Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape), B_Sair);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    bindingVisualiza = [this](QObject* s) { B_VisualizaClick(s); };
    bindingImprime = [this](QObject* s) { B_ImprimeClick(s); };
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(B_Sair); });

    // Key preview: the window sees each key before the focused control.
    qApp->installEventFilter(this);
    // Esc closes an open list first; only an Esc with no list open reaches "Sair".
    ui::escClosesOpenListFirst(this);
}

TF_Print_Form::~TF_Print_Form() { qApp->removeEventFilter(this); }

void TF_Print_Form::FormCreate()
{
    ui::guarded(this, [this] {
        QApplication::processEvents();
        m_eventoVisualizaFilho = bindingVisualiza;
        m_eventoImprimeFilho = bindingImprime;
        connect(B_Visualiza, &QToolButton::clicked, this, [this](bool) { ExecutaVisualizaFilho(B_Visualiza); });
        connect(B_Imprime, &QToolButton::clicked, this, [this](bool) { ExecutaImprimeFilho(B_Imprime); });
        m_botaoClicado = false;
    });
}

void TF_Print_Form::ExecutaVisualizaFilho(QObject* Sender)
{
    ui::guarded(Sender, [&] { executaFilho(m_eventoVisualizaFilho, Sender); });
}

void TF_Print_Form::ExecutaImprimeFilho(QObject* Sender)
{
    ui::guarded(Sender, [&] { executaFilho(m_eventoImprimeFilho, Sender); });
}

void TF_Print_Form::executaComandoGuardado(QObject* Sender, const Evento& handler)
{
    ui::guarded(Sender, [&] { executaFilho(handler, Sender); });
}

void TF_Print_Form::executaFilho(const Evento& handler, QObject* Sender)
{
    // The control being edited gives up the focus first, so that it commits its value.
    const QPointer<QWidget> focused = focusWidget();
    if (focused)
        focused->clearFocus();
    if (m_botaoClicado)
        ui::abortSilently();
    m_botaoClicado = true;
    try {
        if (handler)
            handler(Sender);
    } catch (...) {
        m_botaoClicado = false;
        devolveFoco(focused);
        throw;
    }
    m_botaoClicado = false;
    devolveFoco(focused);
}

void TF_Print_Form::devolveFoco(QWidget* control)
{
    // After a preview, a print dialog or a message the keys reach this window again, in the
    // control that had them.
    if (!isVisible())
        return;
    activateWindow();
    if (control && control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

void TF_Print_Form::B_VisualizaClick(QObject*) {}
void TF_Print_Form::B_ImprimeClick(QObject*) {}

void TF_Print_Form::B_SairClick(QObject*) { reject(); }

void TF_Print_Form::B_ConfiguraClick(QObject*)
{
    QPrinter printer;
    QPrintDialog PrintDialog1(&printer, this);
    PrintDialog1.setObjectName(QStringLiteral("PrintDialog1"));
    PrintDialog1.setOption(QAbstractPrintDialog::PrintPageRange, true);
    PrintDialog1.exec();
}

void TF_Print_Form::FormShow()
{
    B_Imprime->setEnabled(TemPermissao(QStringLiteral("print"), objectName()));
    B_Visualiza->setEnabled(TemPermissao(QStringLiteral("print"), objectName()));
}

void TF_Print_Form::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A descendant sets its own client size; the toolbar goes across it.
    for (QWidget* w : m_fullWidth)
        w->resize(width(), w->height());
    m_client->setGeometry(0, 37, width(), height() - 37);
}

void TF_Print_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window opens for the keyboard, its focus frame on the first field. The styles draw that
    // frame only in a window marked as having had its focus moved by a key, a mark Qt takes off
    // every window it shows and puts on only for Tab or a shortcut, not for the focus a window's
    // activation gives; so it is set here, once the window is shown.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (!event->spontaneous())
        ui::guarded(this, [this] { FormShow(); });
}

bool TF_Print_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w)) && w == QApplication::focusWidget())
            return ui::enterAsNextControl(this, static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}
