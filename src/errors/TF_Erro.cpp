/*
 * Turns a caught exception into something the user can read: an ordinary failure appears as text
 * in a small frameless window, and one whose message holds the online tag leads to the list of
 * recorded inconsistencies. Translate chooses the path from the message first and the exception's
 * type second. The ordinary path keeps the raw text, has a database query supply the wording to
 * show, and then blocks in a modal call until the OK handler ends it. The copy command reads the
 * memo and the kept raw text while the window is up.
 */
#include "TF_Erro.h"

#include "ErrorPictures.h"
#include "ErrorRoutines.h"
#include "InconsistenciaContabil.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "db/DbError.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "frame/SessionFunctions.h"
#include "ui/Accessible.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/ModuleApp.h"
#include "ui/WindowLook.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

TF_Erro* F_Erro = nullptr;

namespace {
const QColor kNavy(0, 0, 128);
// Searched for anywhere in the message and with exact case: "x CTB_ONLINE y" matches, "ctb_online"
// does not.
const QString kEtiquetaOnline = QStringLiteral("CTB_ONLINE");
} // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFont(ui::windowFont());
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);
    setFixedSize(479, 208);

    // Created before the other children, so it lies at the bottom of the stacking order and they
    // are drawn over it.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(ErrorPictures::fundo());
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(ErrorPictures::icone());
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    QPalette texto = Memo1->palette();
    texto.setColor(QPalette::Text, kNavy);
    Memo1->setPalette(texto);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    ui::describe(Memo1, QStringLiteral("Mensagem"), QStringLiteral("O erro ocorrido, nas palavras do sistema"));

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setText(QStringLiteral("&OK"));
    ui::describe(SpeedButton1, SpeedButton1->text(), QStringLiteral("Fecha a janela de erro"));
    SpeedButton1->setAutoRaise(true);          // flat
    SpeedButton1->setFocusPolicy(Qt::NoFocus); // a speed button never takes the focus
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont negrito = font();
    negrito.setBold(true);
    SpeedButton1->setFont(negrito);
    QPalette botao = SpeedButton1->palette();
    botao.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(botao);
    // The button and the Fechar1 action share one handler, so a click, the menu entry and Enter
    // end the window in the same way.
    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(SpeedButton1); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Qt gives the main Enter key and the keypad's one separate codes, so both are listed.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Fechar1); // the shortcut works while the window is active, menu closed or not
    ui::connectGuarded(Copiarinformaestcnicas1, &QAction::triggered, this,
                       [this](bool) { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
    ui::connectGuarded(Fechar1, &QAction::triggered, this, [this](bool) { SpeedButton1Click(Fechar1); });
    // With this policy the memo emits a signal in place of opening its standard edit menu, which
    // leaves room for PopupMenu1.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(Memo1->mapToGlobal(p)); });

    // Focus given to the dialog itself goes on to the memo, the control meant to hold it since the
    // button takes none.
    setFocusProxy(Memo1);
}

TF_Erro::~TF_Erro() = default;

// The tag is tested before the type, so a DbError that carries it also goes to the inconsistency
// list. Otherwise a DbError supplies its own technical text, and for other exceptions the shown
// message doubles as the technical one. The pointer form of dynamic_cast gives null on a mismatch,
// so the last branch needs no handler.
void TF_Erro::Translate(QObject*, const std::exception& E)
{
    const QString mensagem = ui::messageOf(E);
    if (mensagem.contains(kEtiquetaOnline, Qt::CaseSensitive))
        caminhoContabilizacaoOnline();
    else if (const auto* falhaBanco = dynamic_cast<const db::DbError*>(&E))
        caminhoComum(mensagem, falhaBanco->technical());
    else
        caminhoComum(mensagem, mensagem);
}

void TF_Erro::caminhoComum(const QString& mensagem, const QString& tecnica)
{
    sMensagemTecnica = tecnica;
    {
        // The message reaches the server only as a bind value, never as statement text.
        db::Query q(QStringLiteral("Data_Base"));
        // The statement depends on the backend of the current dialect, while the parameter name
        // and the result column stay the same for each. The enclosing block destroys the query
        // before the modal call, so it does not live on while the user reads.
        q.setSql(sqlMensagemErro(DialetoDe().backend()));
        q.setString(QStringLiteral("1"), mensagem);
        q.open();
        Memo1->setPlainText(q.fieldByName(QStringLiteral("mensagem")).asString());
    }
    // A message longer than the memo is shown from its first line.
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->setFocus();
    ui::Dialogs::current().execModal(this);
}

// Records the inconsistencies, lists them in a modal window, then resets the package state. The
// order matters: the window's query must run after the recording, and the reset waits until the
// window has closed.
void TF_Erro::caminhoContabilizacaoOnline()
{
    InconsistenciaContabil::grava(); // a failure here leaves with nothing recorded

    // Holds a failure of the window or its query so that the release and the reset below still
    // run; it is rethrown only after them.
    std::exception_ptr falha;
    // Becomes null by itself if the window is destroyed during the modal loop, and stays null if
    // its constructor throws, so the release below must test it.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> janela;
    try {
        janela = new TF_ProcessarContabilizacaoInconsistencia();
        ui::ModuleApp::instance().adopt(janela);
        F_ProcessarContabilizacaoInconsistencia = janela;
        db::Query& lista = janela->Q_Inconsistencia;
        // The constructor has already opened this query; closing and opening it runs the statement
        // again just before the test for rows. With no rows the window is not shown, and the
        // method goes straight on to the release and the reset.
        lista.close();
        lista.open();
        if (!lista.isEmpty())
            ui::Dialogs::current().execModal(janela);
    } catch (...) {
        falha = std::current_exception();
    }
    if (janela)
        janela->deleteLater(); // released: destroyed once the message loop runs again
    InconsistenciaContabil::zera();
    if (falha)
        std::rethrow_exception(falha);
}

// Builds two headed sections separated by an empty line. A memo holding "A" and "B" on two lines
// comes out as "A", CR LF, "B"; the raw message is inserted with whatever line ends it has.
QString TF_Erro::InformacoesTecnicas() const
{
    const QString fimDeLinha = QStringLiteral("\r\n");
    // The memo's own lines, each kept whole, with the line ends a clipboard reader expects.
    const QString exibida = Memo1->toPlainText().split(QLatin1Char('\n')).join(fimDeLinha);
    return QStringLiteral("****** Mensagem Exibida ******") + fimDeLinha + exibida + fimDeLinha + fimDeLinha
           + QStringLiteral("****** Mensagem Técnica ******") + fimDeLinha + sMensagemTecnica + fimDeLinha;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) { QGuiApplication::clipboard()->setText(InformacoesTecnicas()); }

void TF_Erro::SpeedButton1Click(QObject*) { done(QDialog::Accepted); }

void TF_Erro::keyPressEvent(QKeyEvent* event)
{
    // The window closes only by OK, by its menu or by Enter; Esc does nothing here.
    if (event->key() == Qt::Key_Escape) {
        // Returning here keeps Esc from QDialog::keyPressEvent, which would reject the dialog, and
        // accepting the event stops it from travelling on to a parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
