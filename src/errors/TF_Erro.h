#pragma once
#include <QDialog>
#include <QString>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The module's error window. Translate is the module's exception handler once DBSync installs
// it: an ordinary failure is shown in the server's wording, an online-accounting failure
// ("CTB_ONLINE" in its message) lists the inconsistencies it left instead.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    // The raw message of the last failure shown on the ordinary path: the server's or the engine's
    // own text where the module worded it for the user.
    QString sMensagemTecnica;

    // Shows `E` (only its message is read; Sender is not used). Failures of the handler's own
    // work leave it: the translation query's failure, or the inconsistency list's after the
    // package has been reset.
    void Translate(QObject* Sender, const std::exception& E);

    void SpeedButton1Click(QObject* Sender);            // ends the modal showing with OK
    void Copiarinformaestcnicas1Click(QObject* Sender); // shown and raw message to the clipboard

    // The five lines that the copy command puts on the clipboard, each ended by CR LF.
    QString InformacoesTecnicas() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void caminhoComum(const QString& mensagem, const QString& tecnica);
    void caminhoContabilizacaoOnline();
};

extern TF_Erro* F_Erro;
