#pragma once
#include "estorno/layouts/EstornoLayouts.h"
#include "estorno/queries/Variante.h"
#include "reportframe/TF_Print_Form.h"

#include <QPointer>
#include <memory>

class LookupComboBox;
class RadioGroup;
class SpinEdit;
class QLabel;
class QToolButton;
namespace db {
class Query;
}
namespace estorno {
class ExecucaoRelatorio;
}

// "Relatório de Estornos": company, calendar year, month or all months, type and option; preview
// and print both run B_VisualizaClick, which picks one of four query-and-layout pairs.
class TF_REstornoConsumoProprio : public TF_Print_Form {
    Q_OBJECT
public:
    explicit TF_REstornoConsumoProprio(QWidget* parent = nullptr);
    ~TF_REstornoConsumoProprio() override;

    // Modeless: shows the window and returns. Modal: checks the server clock, runs the window
    // modally and frees it; clocks more than three hours apart free it unshown after a warning.
    void Exibir(bool modal);

    void FormShow() override;
    void B_VisualizaClick(QObject* Sender) override;

    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label7 = nullptr;
    LookupComboBox* DBLookupComboBox1 = nullptr;
    SpinEdit* SpnEdt_Ano_Calendario = nullptr;
    LookupComboBox* DBLkpC_MEs = nullptr;
    RadioGroup* RdG_Tipo = nullptr;
    RadioGroup* RdG_Opcoes = nullptr;
    // "EFD": the establishment's filing lines of the chosen month, after a preview of the record.
    QToolButton* B_Efd = nullptr;
    // "Resumo": the establishment's year in the EFD, per month and type.
    QToolButton* B_EfdResumo = nullptr;

    std::unique_ptr<db::Query> Q_Empresa;
    std::unique_ptr<db::Query> Qr_Mes;
    std::unique_ptr<db::Query> Qr_RelatorioSintetico;
    std::unique_ptr<db::Query> Qr_RelatorioAnalitico;
    std::unique_ptr<db::Query> Qr_RelatorioSinteticoEstornoCredito;
    std::unique_ptr<db::Query> Qr_RelatorioAnaliticoEstornoCredito;

    std::unique_ptr<report::Report> RB_RelatorioSintetico;
    std::unique_ptr<report::Report> RB_RelatorioAnaliticos;
    std::unique_ptr<report::Report> RB_RelatorioSinteticoEstornoCredito;
    std::unique_ptr<report::Report> RB_RelatorioAnaliticosEstornoCredito;

    // The query and layout of a variant.
    db::Query& consulta(estorno::Variante v) const;
    report::Report& layout(estorno::Variante v) const;
    // The title block as the window shows it now (the user is read as a run starts).
    TituloRelatorio titulo() const;

private:
    void describeFields();
    void criarComandoEfd();
    void criarComandoResumoEfd();
    // Each variant's run over its query and layout above.
    std::unique_ptr<estorno::ExecucaoRelatorio> m_execucoes[4];
};

// The newest report window; cleared when that window is freed.
extern QPointer<TF_REstornoConsumoProprio> F_REstornoConsumoProprio;
