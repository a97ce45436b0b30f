/*
 * Adds to the toolbar frame an exit button, a context menu with the Esc shortcut, and a look at
 * each key press before the focused control gets it. The button, the menu entry and Esc all end in
 * the same close() call. An application-wide event filter finds the key presses meant for this
 * window and offers them to FormKeyPress, which may swallow them. Derived windows start their own
 * FormCreate through RunFormCreate.
 */
#include "TF_Single_Form5.h"

#include "ToolbarGlyphs.h"

#include "ui/EnterNavigation.h"
#include "ui/Guard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // The base class sets white window text; this puts black back for the controls that inherit
    // the palette.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    B_Sair = novoBotao(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"), ToolbarGlyphs::sair());
    addToToolBar(B_Sair);
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(B_Sair); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only for an action attached to a widget of the window; being in the popup
    // menu alone would not serve while that menu is closed.
    addAction(Sair1);
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(Sair1); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { PopupMenu3->popup(mapToGlobal(pos)); });

    // Key preview: the window sees each key before the focused control.
    qApp->installEventFilter(this);
}

// Removed first, so events sent while the base classes are being destroyed no longer pass through
// this object.
TF_Single_Form5::~TF_Single_Form5() { qApp->removeEventFilter(this); }

// The button is returned without a parent, so the caller must hand it to addToToolBar or own it.
QToolButton* TF_Single_Form5::novoBotao(const QString& nome, const QString& texto, const QString& dica, const QIcon& glifo)
{
    auto* b = new QToolButton();
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setIcon(glifo);
    b->setIconSize(QSize(12, 12)); // glyph above the caption, inside the 26-pixel button
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true); // flat
    b->setFixedSize(65, 26);
    b->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; color: rgb(0,0,128); }"));
    QFont negrito = font();
    negrito.setBold(true);
    b->setFont(negrito);
    return b;
}

void TF_Single_Form5::RunFormCreate()
{
    ui::guarded(this, [this] { FormCreate(this); });
}

// Handlers of queued events can run in here, before a derived FormCreate has set its own state, so
// they must not depend on that state.
void TF_Single_Form5::FormCreate(QObject*)
{
    // Lets what is waiting (paints of the window that raised this one) happen before the window
    // goes on being built.
    QApplication::processEvents();
}

bool TF_Single_Form5::FormKeyPress(QObject*, QKeyEvent* Key) { return ui::enterAsNextControl(this, Key); }

void TF_Single_Form5::B_SairClick(QObject*)
{
    close(); // shown modally, that ends the showing with Cancel
}

// Goes through the button, so disabling B_Sair also stops the menu entry and Esc from closing the
// window.
void TF_Single_Form5::Sair1Click(QObject*) { B_Sair->click(); }

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sees the whole application, so keys of other windows are ruled out here. The
        // focus test also keeps a key that a child ignores, and Qt passes on to its parents, from
        // being handled twice.
        if (w && (w == this || isAncestorOf(w)) && w == QApplication::focusWidget()) {
            bool engolida = false;
            // If the handler fails, engolida stays false and the key goes on to the control.
            ui::guarded(this, [&] { engolida = FormKeyPress(this, static_cast<QKeyEvent*>(event)); });
            if (engolida)
                return true;
        }
    }
    return TF_Global_Form5::eventFilter(watched, event);
}
