#pragma once
#include "TF_Single_Form5.h"

#include "db/Query.h"
#include "report/Report.h"
#include "reportdb/QueryPipeline.h"

#include <QPointer>
#include <QString>

class GridFooter;

namespace grid {
class DataGrid;
}
namespace report {
class Label;
}

// The accounting inconsistencies that a failed online accounting left in
// KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO, in a grid with a row count, and their printed list.
// The list query opens while the window is created; a failure there fails the creation.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Company and period lines of the printed list, fixed at creation.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    QFrame* ToolButton1 = nullptr; // divider
    QToolButton* B_Imprime = nullptr;
    QWidget* cxGrid1 = nullptr;
    grid::DataGrid* cxGrid1DBTableView1 = nullptr;
    GridFooter* cxGrid1DBTableView1Footer = nullptr;

    db::Query Q_Inconsistencia;
    report::QueryPipeline Q_Relatorio{Q_Inconsistencia, QStringLiteral("Q_Relatorio")};
    report::Report Relatorio;

    void FormCreate(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint(QObject* Sender);

    // Columns of the grid, in order.
    static QStringList camposDaGrade();

private:
    report::Label* m_pplbEmpresa = nullptr;
    report::Label* m_pplbPeriodo = nullptr;
};

// The inconsistency window of the online-accounting failure being handled; cleared when it goes.
extern QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;
