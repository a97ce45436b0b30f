#pragma once
#include <QDialog>
#include <functional>

class QAction;
class QFrame;
class QMenu;
class QToolButton;

// Base window of the report parameter screens: a white toolbar with preview, print and exit,
// a click guard on preview and print, Enter as a move to the next field, and the two commands
// enabled at show time by the window-command rights.
class TF_Print_Form : public QDialog {
    Q_OBJECT
public:
    explicit TF_Print_Form(QWidget* parent = nullptr);
    ~TF_Print_Form() override;

    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;

    bool BotaoClicado() const { return m_botaoClicado; }

    // Handlers published for descendants; the base's do nothing.
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void B_ConfiguraClick(QObject* Sender);

protected:
    using Evento = std::function<void(QObject* Sender)>;
    // The click bindings of the two buttons as the form definitions set them: by default each
    // button's own handler; a descendant may bind both to one handler before FormCreate.
    Evento bindingVisualiza;
    Evento bindingImprime;

    // Runs once the form definitions are applied: a concrete window calls it at the end of its
    // constructor. Stores the bindings in force and puts the click guard in front of them.
    void FormCreate();
    // Runs a descendant's further toolbar command behind the same click guard as preview and print.
    void executaComandoGuardado(QObject* Sender, const Evento& handler);
    virtual void FormShow();
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* clientArea() const { return m_client; }

private:
    void ExecutaVisualizaFilho(QObject* Sender);
    void ExecutaImprimeFilho(QObject* Sender);
    void executaFilho(const Evento& handler, QObject* Sender);
    void devolveFoco(QWidget* control);

    bool m_botaoClicado = false;
    Evento m_eventoVisualizaFilho;
    Evento m_eventoImprimeFilho;
    QWidget* m_client = nullptr;
    QList<QWidget*> m_fullWidth; // toolbar strips that span the window
};
