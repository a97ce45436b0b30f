#include "RelatorioPdf.h"

#include "ListasRelatorio.h"
#include "db/Query.h"
#include "frame/SessionFunctions.h"
#include "layouts/EstornoLayouts.h"
#include "report/Document.h"
#include "reportdb/QueryPipeline.h"

#include <stdexcept>

namespace {

// The text a list shows for a key: the list field of the row whose key field matches, or nothing.
QString textoDaLista(const QString& sql, const QString& campoChave, const QString& chave, const QString& campoLista)
{
    db::Query q;
    q.setSql(sql);
    q.open();
    for (; !q.eof(); q.next())
        if (q.fieldByName(campoChave).asString() == chave)
            return q.fieldByName(campoLista).asString();
    return {};
}

} // namespace

int gerarRelatorioPdf(estorno::Variante v, const estorno::ParametrosRelatorio& p, const QString& arquivo,
                      const report::ProgressHandler& progresso)
{
    const TituloRelatorio titulo{
        textoDaLista(sqlEmpresas(DialetoDe()), QStringLiteral("CODIGO_EMPRESA"), QString::number(qRound64(p.codigoEmpresa)),
                     QStringLiteral("RAZAO_SOCIAL")),
        QString::number(qRound64(p.ano)),
        textoDaLista(sqlMeses(DialetoDe()), QStringLiteral("NUMERO"), p.mes, QStringLiteral("MES"))};

    db::Query q;
    q.setUnidirectional(estorno::analitica(v));
    estorno::prepararRelatorio(q, v, p);
    q.open();
    if (q.isEmpty())
        throw std::runtime_error("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!.");

    std::unique_ptr<report::Report> layout;
    const ComponentesTitulo* componentes = nullptr;
    switch (v) {
    case estorno::Variante::SinteticoConsumo: layout = criarRB_RelatorioSintetico(); componentes = &kTituloSintetico; break;
    case estorno::Variante::AnaliticoConsumo: layout = criarRB_RelatorioAnaliticos(); componentes = &kTituloAnaliticos; break;
    case estorno::Variante::SinteticoCredito:
        layout = criarRB_RelatorioSinteticoEstornoCredito();
        componentes = &kTituloSinteticoEstornoCredito;
        break;
    case estorno::Variante::AnaliticoCredito:
        layout = criarRB_RelatorioAnaliticosEstornoCredito();
        componentes = &kTituloAnaliticosEstornoCredito;
        break;
    }
    report::QueryPipeline pipeline(q);
    pipeline.setCloseDataSource(estorno::analitica(v));
    layout->setPipeline(&pipeline);
    report::Report& r = *layout;
    layout->setBeforePrint([&r, componentes, &titulo] { PreencherTitulo(r, *componentes, titulo); });
    layout->setProgress(progresso);
    layout->setDeviceType(report::Report::DevicePdf);
    layout->setPdfFileName(arquivo);
    layout->print();
    return layout->document() ? layout->document()->pageCount() : 0;
}
