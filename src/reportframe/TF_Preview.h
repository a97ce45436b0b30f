#pragma once
#include <QDialog>
#include <QPointer>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class TNumEdit;

namespace report {
class Report;
class Viewer;
} // namespace report

// The report preview: one report in the engine's viewer, paged through with the arrow buttons,
// the page box and its keys, zoomed with the zoom list, printed or closed. Modal and maximised;
// the report is generated the first time the page box takes the focus, which happens as the
// window opens because the box is first in the tab order.
class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* owner = nullptr);
    ~TF_Preview() override;

    // Attaches `Report` to the viewer and shows the window modally; returns when it closes.
    void Execute(report::Report* Report);

    // What "Salvar como" writes: the shown pages as PDF, or the report's rows again as a spreadsheet
    // or as CSV, which only the window that ran the report can give.
    enum class Formato { Pdf, Xlsx, Csv };
    using Exportador = std::function<void(Formato formato, const QString& arquivo)>;
    // With an exporter the save offers XLSX and CSV beside PDF; without one, PDF alone.
    void setExportador(Exportador exportador) { m_exportador = std::move(exportador); }
    // The format a file name asks for by its ending; PDF for any other.
    static Formato formatoDoArquivo(const QString& arquivo);

    // The attached report has been generated into the viewer during this showing.
    bool Executed = false;
    // Its pages are being laid out (the first ones may already be shown).
    bool generating() const { return m_generating; }

    QFrame* ToolBar1 = nullptr;
    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Salva = nullptr;
    QFrame* ToolButton7 = nullptr;
    QFrame* Panel4 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    TNumEdit* NumEdit1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* AdrockComboBox1 = nullptr;
    report::Viewer* ppViewer1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* L_Status = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* Salvarcomo1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Irparapgina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* N3 = nullptr;
    QAction* Sair1 = nullptr;

    void FormShow(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void NumEdit1Enter(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    void AdrockComboBox1Change(QObject* Sender);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void B_SalvaClick(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Irparapgina1Click(QObject* Sender);
    void Zoom1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

    // The page number text of a value, as the page box hands it over ("2,5" for 2.5).
    static QString FloatToStr(long double value);
    // Whole number of `text`; raises when it is not a whole number in the integer range.
    static int StrToInt(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void habilitaImpressao(bool habilitada);
    void buildToolBar();
    void ajustarCaixaPagina(int paginas);
    void bindHandlers();
    QToolButton* speedButton(QWidget* parent, const QString& name, const QString& hint, int left, int top);

    Exportador m_exportador;
    bool m_generating = false;
    int m_digitosCaixa = 0; // how many digits the page box has room for
};

// The preview window most recently created by a report window.
extern QPointer<TF_Preview> F_Preview;
