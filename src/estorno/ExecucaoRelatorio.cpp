#include "ExecucaoRelatorio.h"

#include "FonteRelatorio.h"
#include "LayoutVariante.h"
#include "ListasRelatorio.h"
#include "PlanilhaRelatorio.h"
#include "db/Connection.h"
#include "db/Database.h"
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
    // A layout run again (a preview printed after its run was stopped) reads from the first part.
    m_pipeline->setParts([this] { abrir(); }, [this] { return proximaParte(); });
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

void ExecucaoRelatorio::preparar(const ParametrosRelatorio& p, Destino destino)
{
    // The last run's rows and connection go before this run chooses its own.
    m_consulta->close();
    m_fonte.reset();
    m_fonte = std::make_unique<FonteRelatorio>(m_basePrincipal);
    m_consulta->setDatabaseName(m_fonte->base());
    m_modo = Partes::Inteira;
    if (analitica(m_variante) && todosOsMeses(p.mes)) {
        m_mesDoAno = p.mes;
        // The embedded engine runs each month's statement in this thread, as the rows are read:
        // twelve statements cost what the year's one does. A server sorts a month while the rows
        // of the one before wait to be read, and its process cannot run ahead of them: twelve
        // statements would leave the reading idle twelve times, so after January it sends the
        // year's, whose January rows were read already; a file, which waits for no first page,
        // is spared January's statement.
        if (m_consulta->database().connection().backend() != db::Backend::Postgres)
            m_modo = Partes::PorMes;
        else if (destino == Destino::Tela)
            m_modo = Partes::JaneiroEAno;
    }
    prepararConsulta(*m_consulta, m_variante, p);
}

bool ExecucaoRelatorio::abrir()
{
    m_partes = m_modo;
    if (m_partes != Partes::Inteira) {
        m_consulta->setString(QStringLiteral("MES"), QStringLiteral("01"));
        m_proximoMes = 2;
    }
    m_consulta->open();
    while (m_consulta->isEmpty() && proximaParte()) {}
    return !m_consulta->isEmpty();
}

bool ExecucaoRelatorio::proximaParte()
{
    switch (m_partes) {
    case Partes::Inteira: return false;
    case Partes::PorMes:
        if (m_proximoMes > 12)
            return false;
        m_consulta->close();
        m_consulta->setString(QStringLiteral("MES"), QStringLiteral("%1").arg(m_proximoMes++, 2, 10, QLatin1Char('0')));
        m_consulta->open();
        return true;
    case Partes::JaneiroEAno: {
        m_partes = Partes::Inteira;
        m_consulta->close();
        m_consulta->setString(QStringLiteral("MES"), m_mesDoAno);
        m_consulta->open();
        // The listing comes in month order: its January rows lead, and were the first part.
        const int mes = m_consulta->fieldIndex(QStringLiteral("MES"));
        while (!m_consulta->eof() && m_consulta->field(mes).asString() == QLatin1String("01"))
            m_consulta->next();
        return true;
    }
    }
    return false;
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
    return CsvWriter::write(*m_consulta, out, linhasEscritas, [this] { return proximaParte(); });
}

qint64 ExecucaoRelatorio::paraPlanilha(const QString& caminho, const std::function<void(qint64)>& linhasEscritas)
{
    return gravarPlanilha(m_variante, *m_consulta, {m_titulo.empresa, m_titulo.ano, m_titulo.mes}, caminho, linhasEscritas,
                          [this] { return proximaParte(); });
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
