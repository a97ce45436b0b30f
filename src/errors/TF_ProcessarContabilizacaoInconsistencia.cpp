/*
 * Lists the recorded accounting inconsistencies in a grid and prints the same rows as a report.
 * One query feeds both: the grid reads it directly and the report through a pipeline built on it.
 * The constructor builds the controls, wires the report, opens the query, attaches the grid and
 * finally runs FormCreate, which fixes the company and period texts. Those texts reach the
 * report's labels only when a print starts, through the before-print callback.
 */
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "GridFooter.h"
#include "RelatorioInconsistencias.h"
#include "ToolbarGlyphs.h"

#include "frame/SessionFunctions.h"
#include "grid/DataGrid.h"
#include "grid/QueryModel.h"
#include "report/Label.h"
#include "ui/Guard.h"
#include "ui/ModuleApp.h"

#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

namespace {

struct ColunaGrade {
    const char* campo;
    const char* titulo;
    int largura; // 0: the rest of the grid
};

// The single source for the grid's columns and for camposDaGrade, so a change of order here
// changes both. The fixed widths add up to 491, which leaves the description roughly 394 of the
// initial 885 pixels, less borders and any scroll bar.
const ColunaGrade kColunas[] = {
    {"CODIGO_EMPRESA", "Empresa", 76}, {"DATA", "Data", 74},         {"CHAVE", "Chave", 69}, {"ESPECIE", "Espécie", 126},
    {"DOCUMENTO", "Documento", 146},   {"DESCRICAO", "Descrição", 0}};

} // namespace

QStringList TF_ProcessarContabilizacaoInconsistencia::camposDaGrade()
{
    QStringList campos;
    for (const ColunaGrade& c : kColunas)
        campos << QLatin1String(c.campo);
    return campos;
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), Q_Inconsistencia(QStringLiteral("Data_Base"))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    // Created without a parent because addToToolBar gives it one; the same holds for the button
    // below.
    ToolButton1 = new QFrame();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedSize(8, 26);
    addToToolBar(ToolButton1);
    B_Imprime = novoBotao(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
                          ToolbarGlyphs::imprime());
    addToToolBar(B_Imprime);
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(B_Imprime); });

    // The CASE keys sort before the columns themselves: a row with a date gets 0 and one without
    // gets 1, so undated rows end up last whatever the server's own rule for nulls. The kind is
    // treated the same way within equal dates. The alias descricao, cut to 250 characters, is the
    // field that the grid's last column reads.
    Q_Inconsistencia.setSql(QStringList{QStringLiteral("SELECT i.*, SUBSTR(i.descricao_erro, 1, 250) AS descricao"),
                                        QStringLiteral("  FROM kavro_fis.inconsistencia_contabilizacao i"),
                                        // Rows without a date or kind come last, as the ERP's server orders them.
                                        QStringLiteral(" ORDER BY CASE WHEN i.data IS NULL THEN 1 ELSE 0 END, i.data,"),
                                        QStringLiteral("          CASE WHEN i.especie IS NULL THEN 1 ELSE 0 END, i.especie")});

    cxGrid1 = new QWidget(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto* gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    cxGrid1DBTableView1 = new grid::DataGrid(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    QList<grid::GridColumn> colunas;
    for (const ColunaGrade& c : kColunas) {
        grid::GridColumn coluna;
        // The column's name is the view's name plus the field, for example
        // cxGrid1DBTableView1DATA.
        coluna.name = QStringLiteral("cxGrid1DBTableView1") + QLatin1String(c.campo);
        coluna.fieldName = QLatin1String(c.campo);
        // The titles hold accented letters in UTF-8, unlike the plain ASCII field names, so they
        // need this conversion.
        coluna.caption = QString::fromUtf8(c.titulo);
        coluna.width = c.largura;
        coluna.headerAlignment = Qt::AlignCenter;
        colunas << coluna;
    }
    cxGrid1DBTableView1->queryModel()->setColumns(colunas);
    cxGrid1DBTableView1->setAutoWidth(true); // the description, without a width, takes the rest
    gridLayout->addWidget(cxGrid1DBTableView1, 1);
    cxGrid1DBTableView1Footer = new GridFooter(cxGrid1DBTableView1, cxGrid1);
    cxGrid1DBTableView1Footer->setObjectName(QStringLiteral("cxGrid1DBTableView1Footer"));
    cxGrid1DBTableView1Footer->setAutoFillBackground(true);
    QPalette rodape = cxGrid1DBTableView1Footer->palette();
    rodape.setColor(QPalette::Window, cxGrid1DBTableView1->gridStyle().footer);
    rodape.setColor(QPalette::WindowText, Qt::black);
    cxGrid1DBTableView1Footer->setPalette(rodape);
    cxGrid1DBTableView1Footer->addCountSummary(0, QStringLiteral("Total:,0"),
                                               QStringLiteral("cxGrid1DBTableView1CODIGO_EMPRESAFooter"));
    gridLayout->addWidget(cxGrid1DBTableView1Footer);
    auto* clientLayout = new QVBoxLayout(clientArea());
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(cxGrid1);

    // The two labels are kept for the before-print callback, which uses them without a null test,
    // so montar has to supply both.
    const RelatorioInconsistencias::Cabecalho cabecalho = RelatorioInconsistencias::montar(Relatorio);
    m_pplbEmpresa = cabecalho.pplbEmpresa;
    m_pplbPeriodo = cabecalho.pplbPeriodo;
    Relatorio.setObjectName(QStringLiteral("Relatorio"));
    Relatorio.setPipeline(&Q_Relatorio);
    Relatorio.setBeforePrint([this] { RelatorioBeforePrint(&Relatorio); });

    // The list opens with the window; only then does the grid follow it, so that a failure here
    // leaves no grid holding the query.
    Q_Inconsistencia.open();
    cxGrid1DBTableView1->setQuery(&Q_Inconsistencia);

    // Runs last because FormCreate may rely on the finished controls, and because the virtual call
    // reaches this class's override only once its own constructor is running.
    RunFormCreate();
}

// Detaches the grid while the query still exists. Members such as Q_Inconsistencia are destroyed
// right after this body, but child widgets only later, in the QWidget base, so the grid would
// otherwise outlive the query it points to.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The grid goes with the widgets, after this window's own members.
    cxGrid1DBTableView1->setQuery(nullptr);
}

// Both ends of the period come from the current date, so with a dd/MM/yyyy format a window created
// on 5 March 2024 gets "05/03/2024 a 05/03/2024". The texts stay fixed from then on, however late
// the list is printed.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = NomeEmpresa(EmpresaCorrente());
    const QString formato = ui::ModuleApp::instance().shortDateFormat();
    const QString inicio = DataHoraServidor().toString(formato);
    const QString fim = DataHoraServidor().toString(formato); // a reading of its own
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    // The device is chosen before print(), which then triggers the callback that fills the header.
    Relatorio.setDeviceType(report::Report::DevicePrinter);
    Relatorio.print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*)
{
    m_pplbEmpresa->setCaption(sEmpresaContabil);
    m_pplbPeriodo->setCaption(sPeriodoContabil);
}
