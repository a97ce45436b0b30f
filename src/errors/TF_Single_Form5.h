#pragma once
#include "TF_Global_Form5.h"

class QAction;
class QIcon;
class QKeyEvent;
class QMenu;
class QToolButton;

// Base of the single-grid windows: a sizeable window that sees every key before the focused
// control (Enter moves to the next control), an exit button "&Sair" and Esc to close.
// A concrete window calls RunFormCreate() at the end of its constructor, once its controls exist,
// so that the most derived FormCreate runs.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    ~TF_Single_Form5() override;

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    // A descendant's FormCreate calls this one first.
    virtual void FormCreate(QObject* Sender);
    // Returns true when the key was swallowed.
    virtual bool FormKeyPress(QObject* Sender, QKeyEvent* Key);
    void B_SairClick(QObject* Sender);
    void Sair1Click(QObject* Sender);

protected:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    // A flat tool button of the window's tool bar: navy bold caption under its glyph.
    QToolButton* novoBotao(const QString& nome, const QString& texto, const QString& dica, const QIcon& glifo);
    // Runs FormCreate; a failure in it is reported through the module's handler and the
    // creation goes on.
    void RunFormCreate();
    bool eventFilter(QObject* watched, QEvent* event) override;
};
