#include "TF_REstornoConsumoProprio.h"

#include "AndamentoRelatorio.h"
#include "db/Interruption.h"

#include "ComandoEfd.h"
#include "ComandoResumoEfd.h"
#include "db/Query.h"
#include "estorno/ExecucaoRelatorio.h"
#include "estorno/FonteRelatorio.h"
#include "estorno/LayoutVariante.h"
#include "estorno/ListasRelatorio.h"
#include "estorno/RelatorioEmArquivo.h"
#include "estorno/queries/ParametrosRelatorio.h"
#include "frame/SessionFunctions.h"
#include "reportframe/TF_Preview.h"
#include "ui/Accessible.h"
#include "ui/Dialogs.h"
#include "ui/LookupComboBox.h"
#include "ui/RadioGroup.h"
#include "ui/SilentAbort.h"
#include "ui/SpinEdit.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>

using estorno::Variante;

QPointer<TF_REstornoConsumoProprio> F_REstornoConsumoProprio;

namespace {

// A caption left of its control, ending a few pixels before it whatever the font's width.
QLabel* rotulo(QWidget* parent, const char* name, const QString& caption, int controlLeft, int top)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int width = l->sizeHint().width();
    l->setGeometry(controlLeft - 4 - width, top - 2, width, l->sizeHint().height());
    return l;
}

int indice(Variante v) { return static_cast<int>(v); }

// The window's query and layout of each variant, in the enumeration's order.
struct Membros {
    std::unique_ptr<db::Query> TF_REstornoConsumoProprio::*consulta;
    std::unique_ptr<report::Report> TF_REstornoConsumoProprio::*layout;
};
const Membros kMembros[] = {
    {&TF_REstornoConsumoProprio::Qr_RelatorioSintetico, &TF_REstornoConsumoProprio::RB_RelatorioSintetico},
    {&TF_REstornoConsumoProprio::Qr_RelatorioAnalitico, &TF_REstornoConsumoProprio::RB_RelatorioAnaliticos},
    {&TF_REstornoConsumoProprio::Qr_RelatorioSinteticoEstornoCredito,
     &TF_REstornoConsumoProprio::RB_RelatorioSinteticoEstornoCredito},
    {&TF_REstornoConsumoProprio::Qr_RelatorioAnaliticoEstornoCredito,
     &TF_REstornoConsumoProprio::RB_RelatorioAnaliticosEstornoCredito},
};

} // namespace

TF_REstornoConsumoProprio::TF_REstornoConsumoProprio(QWidget* parent) : TF_Print_Form(parent)
{
    setObjectName(QStringLiteral("F_REstornoConsumoProprio"));
    setWindowTitle(QStringLiteral("Relatório de Estornos"));
    setFixedSize(575, 234);

    Label2 = rotulo(this, "Label2", QStringLiteral("Empresa"), 121, 65);
    Label3 = rotulo(this, "Label3", QStringLiteral("Ano Calendário"), 121, 90);
    Label6 = rotulo(this, "Label6", QStringLiteral("Mês"), 121, 117);
    Label1 = rotulo(this, "Label1", QStringLiteral("Tipo"), 113, 141);
    Label7 = rotulo(this, "Label7", QStringLiteral("Opções"), 113, 182);

    DBLookupComboBox1 = new LookupComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setGeometry(121, 62, 338, 21);
    SpnEdt_Ano_Calendario = new SpinEdit(this);
    SpnEdt_Ano_Calendario->setObjectName(QStringLiteral("SpnEdt_Ano_Calendario"));
    SpnEdt_Ano_Calendario->setGeometry(121, 87, 70, 22);
    DBLkpC_MEs = new LookupComboBox(this);
    DBLkpC_MEs->setObjectName(QStringLiteral("DBLkpC_MEs"));
    DBLkpC_MEs->setGeometry(121, 114, 127, 21);
    RdG_Tipo = new RadioGroup(
        {QStringLiteral("Estornos Consumo Próprio"), QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas")},
        1, this);
    RdG_Tipo->setObjectName(QStringLiteral("RdG_Tipo"));
    RdG_Tipo->setGeometry(113, 139, 450, 37); // wide enough for the long item in this platform's font
    RdG_Tipo->setItemIndex(0);
    RdG_Opcoes = new RadioGroup({QStringLiteral("Analítico"), QStringLiteral("Sintético")}, 3, this);
    RdG_Opcoes->setObjectName(QStringLiteral("RdG_Opcoes"));
    RdG_Opcoes->setGeometry(113, 177, 202, 26);
    RdG_Opcoes->setItemIndex(1);
    describeFields();
    setTabOrder(DBLookupComboBox1, SpnEdt_Ano_Calendario);
    setTabOrder(SpnEdt_Ano_Calendario, DBLkpC_MEs);
    setTabOrder(DBLkpC_MEs, RdG_Tipo);
    setTabOrder(RdG_Tipo, RdG_Opcoes);
    DBLookupComboBox1->setFocus(); // the window opens on "Empresa"

    Q_Empresa = std::make_unique<db::Query>();
    Qr_Mes = std::make_unique<db::Query>();
    DBLookupComboBox1->setListSource(Q_Empresa.get(), QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
    DBLkpC_MEs->setListSource(Qr_Mes.get(), QStringLiteral("NUMERO"), QStringLiteral("MES"));

    // Each variant's query, layout and the run over them.
    for (const Variante v : estorno::todasVariantes()) {
        this->*kMembros[indice(v)].consulta = std::make_unique<db::Query>();
        this->*kMembros[indice(v)].layout = estorno::layoutVariante(v).criar();
        m_execucoes[indice(v)] = std::make_unique<estorno::ExecucaoRelatorio>(v, consulta(v), layout(v));
    }

    // What a run says of where it read (a lagging standby, the fall back to the primary): a box
    // over the window in front, before the pages.
    estorno::FonteRelatorio::definirOuvinte(
        [](const QString& aviso) { ui::Dialogs::information(QApplication::activeWindow(), aviso); });

    // Both toolbar commands run this window's handler.
    bindingImprime = [this](QObject* s) { B_VisualizaClick(s); };
    FormCreate();
    criarComandoEfd();
    criarComandoResumoEfd();
}

void TF_REstornoConsumoProprio::describeFields()
{
    // A screen reader names each field by its caption and says what it chooses.
    ui::describe(DBLookupComboBox1, Label2->text(), QStringLiteral("Empresa cujos estornos o relatório mostra"));
    ui::describe(SpnEdt_Ano_Calendario, Label3->text(), QStringLiteral("Ano calendário do relatório"));
    ui::describe(DBLkpC_MEs, Label6->text(), QStringLiteral("Mês do relatório; <Todos> para o ano inteiro"));
    for (auto [label, control] :
         {std::pair{Label2, static_cast<QWidget*>(DBLookupComboBox1)},
          std::pair{Label3, static_cast<QWidget*>(SpnEdt_Ano_Calendario)}, std::pair{Label6, static_cast<QWidget*>(DBLkpC_MEs)}})
        label->setBuddy(control);
    RdG_Tipo->describe(Label1->text(), QStringLiteral("Tipo de estorno do relatório"));
    RdG_Opcoes->describe(Label7->text(), QStringLiteral("Relatório analítico (a listagem) ou sintético (os totais do mês)"));
}

void TF_REstornoConsumoProprio::criarComandoEfd()
{
    // Beside preview and print, in their style; exit moves one place to the right.
    B_Efd = new QToolButton(B_Visualiza->parentWidget());
    B_Efd->setObjectName(QStringLiteral("B_Efd"));
    B_Efd->setText(QStringLiteral("&EFD"));
    B_Efd->setToolTip(QStringLiteral("Memória de cálculo e linhas da EFD do mês"));
    ui::describe(B_Efd, B_Efd->text(), B_Efd->toolTip());
    B_Efd->setAutoRaise(true);
    B_Efd->setFocusPolicy(Qt::NoFocus); // a toolbar command, like Visualiza and Imprime
    B_Efd->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Efd->setFont(B_Visualiza->font());
    B_Efd->setPalette(B_Visualiza->palette());
    B_Efd->setGeometry(B_Imprime->geometry().translated(B_Imprime->width(), 0));
    for (QWidget* w : {static_cast<QWidget*>(B_Sair), B_Sair->parentWidget()->findChild<QWidget*>(QStringLiteral("ToolButton7"))})
        if (w)
            w->move(w->x() + B_Efd->width(), w->y());
    connect(B_Efd, &QToolButton::clicked, this,
            [this](bool) { executaComandoGuardado(B_Efd, [this](QObject*) { ExecutaComandoEfd(*this); }); });
}

void TF_REstornoConsumoProprio::criarComandoResumoEfd()
{
    // Beside "EFD", in its style; exit moves one place further.
    B_EfdResumo = new QToolButton(B_Efd->parentWidget());
    B_EfdResumo->setObjectName(QStringLiteral("B_EfdResumo"));
    B_EfdResumo->setText(QStringLiteral("Res&umo"));
    B_EfdResumo->setToolTip(QStringLiteral("Resumo do ano na EFD: valor, fechamento, movimento e conferência por mês"));
    ui::describe(B_EfdResumo, B_EfdResumo->text(), B_EfdResumo->toolTip());
    B_EfdResumo->setAutoRaise(true);
    B_EfdResumo->setFocusPolicy(Qt::NoFocus);
    B_EfdResumo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_EfdResumo->setFont(B_Efd->font());
    B_EfdResumo->setPalette(B_Efd->palette());
    B_EfdResumo->setGeometry(B_Efd->geometry().translated(B_Efd->width(), 0));
    for (QWidget* w : {static_cast<QWidget*>(B_Sair), B_Sair->parentWidget()->findChild<QWidget*>(QStringLiteral("ToolButton7"))})
        if (w)
            w->move(w->x() + B_EfdResumo->width(), w->y());
    connect(B_EfdResumo, &QToolButton::clicked, this,
            [this](bool) { executaComandoGuardado(B_EfdResumo, [this](QObject*) { ExecutaComandoResumoEfd(*this); }); });
}

TF_REstornoConsumoProprio::~TF_REstornoConsumoProprio()
{
    // The runs first, then the layouts: a run refers to its layout and query, a layout to its
    // run's pipeline.
    for (auto& execucao : m_execucoes)
        execucao.reset();
    RB_RelatorioSintetico.reset();
    RB_RelatorioAnaliticos.reset();
    RB_RelatorioSinteticoEstornoCredito.reset();
    RB_RelatorioAnaliticosEstornoCredito.reset();
}

db::Query& TF_REstornoConsumoProprio::consulta(Variante v) const { return *(this->*kMembros[indice(v)].consulta); }

report::Report& TF_REstornoConsumoProprio::layout(Variante v) const { return *(this->*kMembros[indice(v)].layout); }

TituloRelatorio TF_REstornoConsumoProprio::titulo() const
{
    return {DBLookupComboBox1->displayText(), SpnEdt_Ano_Calendario->displayedText(), DBLkpC_MEs->displayText()};
}

void TF_REstornoConsumoProprio::Exibir(bool modal)
{
    if (!modal) {
        show();
        return;
    }
    // Freed before returning on every path: shown, refused by the clocks, or failed (a clock that
    // cannot be read reaches the caller, and the window goes with it, unshown).
    const std::unique_ptr<TF_REstornoConsumoProprio> liberar(this);
    const QDateTime servidor = DataHoraServidor();
    if (!RelogiosCompativeis(servidor, DataHoraLocal()))
        ui::Dialogs::warning(nullptr, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    else
        ui::Dialogs::current().execModal(this);
}

void TF_REstornoConsumoProprio::FormShow()
{
    TF_Print_Form::FormShow();
    const int ano = DataHoraServidor().date().year();
    Q_Empresa->close();
    Q_Empresa->setSql(sqlEmpresas(DialetoDe()));
    Q_Empresa->open();
    DBLookupComboBox1->refresh();
    DBLookupComboBox1->setKeyValue(EmpresaCorrente());
    SpnEdt_Ano_Calendario->setValue(ano);
    Qr_Mes->close();
    Qr_Mes->setSql(sqlMeses(DialetoDe()));
    Qr_Mes->open();
    DBLkpC_MEs->refresh();
    DBLkpC_MEs->setKeyValue(QStringLiteral("00"));
    B_Efd->setEnabled(B_Visualiza->isEnabled());
    B_EfdResumo->setEnabled(B_Visualiza->isEnabled());
}

void TF_REstornoConsumoProprio::B_VisualizaClick(QObject* Sender)
{
    TF_Print_Form::B_VisualizaClick(Sender);
    const Variante v = estorno::varianteDasOpcoes(RdG_Opcoes->itemIndex(), RdG_Tipo->itemIndex());
    estorno::ExecucaoRelatorio& execucao = *m_execucoes[indice(v)];
    estorno::ParametrosRelatorio p;
    p.codigoEmpresa = DBLookupComboBox1->keyValue().toDouble();
    p.ano = SpnEdt_Ano_Calendario->currentValue();
    p.mes = DBLkpC_MEs->keyValue().toString();
    // A long run keeps the window alive: its phase and counts in a small window with a Cancel that
    // stops the statement or the pages, and leaves this window as it was.
    AndamentoRelatorio andamento(this);
    execucao.definirTitulo(titulo());
    execucao.carregarTitulo();
    bool temDados = false;
    try {
        execucao.preparar(p);
        andamento.consulta();
        temDados = execucao.abrir();
    } catch (const db::Interrupted&) {
        execucao.consulta().close();
        ui::abortSilently();
    }
    if (!temDados) {
        andamento.encerra();
        ui::Dialogs::information(this, estorno::semDados());
        ui::abortSilently();
    }
    if (Sender == static_cast<QObject*>(B_Imprime)) {
        andamento.acompanha(execucao.layout());
        try {
            execucao.paraImpressora();
        } catch (...) {
            execucao.consulta().close(); // a stopped or failed run lets go of the rows still coming
            if (andamento.cancelado())
                ui::abortSilently();
            throw;
        }
        return;
    }
    andamento.encerra(); // the preview shows its pages as they come
    execucao.paraTela();
    auto* preview = new TF_Preview(this);
    F_Preview = preview;
    struct Liberar {
        TF_Preview* w;
        ~Liberar() { delete w; }
    } liberar{preview};
    // "Salvar como" writes a spreadsheet or CSV from the variant's rows, read again for the same
    // parameters: the preview holds only the laid-out pages.
    preview->setExportador([v, p](TF_Preview::Formato formato, const QString& arquivo) {
        if (formato == TF_Preview::Formato::Xlsx)
            estorno::gerarRelatorioXlsx(v, p, arquivo);
        else
            estorno::gerarRelatorioCsv(v, p, arquivo);
    });
    preview->Execute(&execucao.layout());
}
