#include "ExecucaoRelatorio.h"

#include "FonteRelatorio.h"
#include "LayoutVariante.h"
#include "ListasRelatorio.h"
#include "PlanilhaRelatorio.h"
#include "db/Query.h"
#include "frame/SessionFunctions.h"
#include "queries/CsvWriter.h"
#include "queries/PrepararConsulta.h"
#include "report/Document.h"
#include "reportdb/QueryPipeline.h"

namespace estorno {

ExecucaoRelatorio::ExecucaoRelatorio(Variante v)
    : m_variante(v), m_consultaPropria(std::make_unique<db::Query>()), m_layoutProprio(layoutVariante(v).criar()),
      m_consulta(m_consultaPropria.get()), m_layout(m_layoutProprio.get()), m_basePrincipal(m_consulta->databaseName())
{
    ligar();
}

ExecucaoRelatorio::ExecucaoRelatorio(Variante v, db::Query& consulta, report::Report& layout)
    : m_variante(v), m_consulta(&consulta), m_layout(&layout), m_basePrincipal(consulta.databaseName())
{
    ligar();
}

ExecucaoRelatorio::~ExecucaoRelatorio()
{
    // The layout refers to the pipeline, which refers to the query.
    m_layout->setPipeline(nullptr);
    m_layout->setBeforePrint({});
    m_layoutProprio.reset();
}

void ExecucaoRelatorio::ligar()
{
    // The listings' pipelines close the query when they end: their rows are read forward, once.
    m_pipeline = std::make_unique<report::QueryPipeline>(*m_consulta, QLatin1String(descricao(m_variante).pipeline));
    m_pipeline->setCloseDataSource(descricao(m_variante).adiante);
    m_layout->setPipeline(m_pipeline.get());
    const ComponentesTitulo* componentes = layoutVariante(m_variante).titulo;
    m_layout->setBeforePrint([this, componentes] { PreencherTitulo(*m_layout, *componentes, m_titulo); });
}

void ExecucaoRelatorio::definirTitulo(const TituloRelatorio& titulo) { m_titulo = titulo; }

void ExecucaoRelatorio::carregarTitulo()
{
    CarregarLogotipo(*m_layout, *layoutVariante(m_variante).titulo);
    if (!m_titulo.usuario)
        m_titulo.usuario = UsuarioBanco();
}

void ExecucaoRelatorio::preparar(const ParametrosRelatorio& p)
{
    // The last run's rows and connection go before this run chooses its own.
    m_consulta->close();
    m_fonte.reset();
    m_fonte = std::make_unique<FonteRelatorio>(m_basePrincipal);
    m_consulta->setDatabaseName(m_fonte->base());
    prepararConsulta(*m_consulta, m_variante, p);
}

bool ExecucaoRelatorio::abrir()
{
    m_consulta->open();
    return !m_consulta->isEmpty();
}

void ExecucaoRelatorio::paraTela() { m_layout->setDeviceType(report::Report::DeviceScreen); }

void ExecucaoRelatorio::paraImpressora(bool permitirArquivo)
{
    m_layout->setAllowPrintToFile(permitirArquivo);
    m_layout->setDeviceType(report::Report::DevicePrinter);
    m_layout->print();
}

int ExecucaoRelatorio::paraPdf(const QString& arquivo, const report::ProgressHandler& progresso)
{
    m_layout->setProgress(progresso);
    m_layout->setDeviceType(report::Report::DevicePdf);
    m_layout->setPdfFileName(arquivo);
    m_layout->print();
    return m_layout->document() ? m_layout->document()->pageCount() : 0;
}

qint64 ExecucaoRelatorio::paraCsv(QIODevice& out, const std::function<void(qint64)>& linhasEscritas)
{
    return CsvWriter::write(*m_consulta, out, linhasEscritas);
}

qint64 ExecucaoRelatorio::paraPlanilha(const QString& caminho, const std::function<void(qint64)>& linhasEscritas)
{
    return gravarPlanilha(m_variante, *m_consulta, {m_titulo.empresa, m_titulo.ano, m_titulo.mes}, caminho, linhasEscritas);
}

TituloRelatorio tituloDoBanco(const ParametrosRelatorio& p)
{
    TituloRelatorio t;
    t.ano = QString::number(qRound64(p.ano));
    db::Query empresa;
    empresa.setSql(sqlEmpresa(DialetoDe()));
    empresa.setFloat(QStringLiteral("CODIGO_EMPRESA"), p.codigoEmpresa);
    empresa.open();
    if (!empresa.isEmpty())
        t.empresa = empresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    db::Query mes;
    mes.setSql(sqlMes(DialetoDe()));
    mes.setString(QStringLiteral("NUMERO"), p.mes.isEmpty() ? QStringLiteral("00") : p.mes);
    mes.open();
    if (!mes.isEmpty())
        t.mes = mes.fieldByName(QStringLiteral("MES")).asString();
    return t;
}

QString semDados()
{
    return QStringLiteral("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!.");
}

} // namespace estorno
