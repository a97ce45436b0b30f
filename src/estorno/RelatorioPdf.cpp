/*
 * Turns a variant and its parameters into a PDF, a spreadsheet or a CSV by running the variant's
 * statement and handing the open query to the matching writer. The PDF and the spreadsheet first
 * look up the title block's texts with queries of their own, while the CSV carries no title. The
 * PDF goes through a layout fed by a pipeline over the query, and the other two read the query
 * directly.
 */
#include "RelatorioPdf.h"

#include "LayoutVariante.h"
#include "ListasRelatorio.h"
#include "PlanilhaRelatorio.h"
#include "db/Query.h"
#include "frame/SessionFunctions.h"
#include "layouts/EstornoLayouts.h"
#include "queries/CsvWriter.h"
#include "report/Document.h"
#include "report/SafeFile.h"
#include "reportdb/QueryPipeline.h"

#include <stdexcept>

namespace {

// The text a list shows for a key: the list field of the row whose key field matches, or nothing.
QString textoDaLista(const QString& sql, const QString& campoChave, const QString& chave, const QString& campoLista)
{
    db::Query q;
    q.setSql(sql);
    q.open();
    // Keys are compared as text and the first match ends the search, so the caller has to format
    // the key exactly as the list's field reads.
    for (; !q.eof(); q.next())
        if (q.fieldByName(campoChave).asString() == chave)
            return q.fieldByName(campoLista).asString();
    return {};
}

} // namespace

TituloRelatorio tituloRelatorio(const estorno::ParametrosRelatorio& p)
{
    // Rounding to a whole number first gives the plain digits the key comparison needs: 12.0 is
    // looked up as "12".
    return {textoDaLista(sqlEmpresas(DialetoDe()), QStringLiteral("CODIGO_EMPRESA"), QString::number(qRound64(p.codigoEmpresa)),
                         QStringLiteral("RAZAO_SOCIAL")),
            QString::number(qRound64(p.ano)),
            textoDaLista(sqlMeses(DialetoDe()), QStringLiteral("NUMERO"), p.mes, QStringLiteral("MES")), UsuarioBanco()};
}

qint64 gerarRelatorioXlsx(estorno::Variante v, const estorno::ParametrosRelatorio& p, const QString& arquivo,
                          const std::function<void(qint64)>& linhas)
{
    const TituloRelatorio t = tituloRelatorio(p);
    db::Query q;
    estorno::prepararRelatorio(q, v, p);
    q.open();
    qint64 n = 0;
    // The library reports its own failures; the file's end is its directory, checked by the library.
    report::safefile::writeByPath(
        arquivo,
        [&](const QString& caminho) {
            n = estorno::gravarPlanilha(v, q, {t.empresa, t.ano, t.mes}, caminho, linhas);
        },
        QByteArray());
    return n;
}

qint64 gerarRelatorioCsv(estorno::Variante v, const estorno::ParametrosRelatorio& p, const QString& arquivo,
                         const std::function<void(qint64)>& linhas)
{
    db::Query q;
    estorno::prepararRelatorio(q, v, p);
    q.open();
    qint64 n = 0;
    report::safefile::write(arquivo, [&](QIODevice& out) { n = estorno::CsvWriter::write(q, out, linhas); });
    return n;
}

int gerarRelatorioPdf(estorno::Variante v, const estorno::ParametrosRelatorio& p, const QString& arquivo,
                      const report::ProgressHandler& progresso)
{
    const estorno::LayoutVariante& l = estorno::layoutVariante(v);
    const std::unique_ptr<report::Report> layout = l.criar();
    // The title block's queries run before the statement's, which then has the connection to itself.
    CarregarLogotipo(*layout, *l.titulo);
    const TituloRelatorio titulo = tituloRelatorio(p);

    db::Query q;
    estorno::prepararRelatorio(q, v, p);
    q.open();
    // This test comes before the layout is given its file name, so an empty result ends without
    // any output.
    if (q.isEmpty())
        throw std::runtime_error("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!.");

    const ComponentesTitulo* componentes = l.titulo;
    report::QueryPipeline pipeline(q);
    pipeline.setCloseDataSource(estorno::descricao(v).adiante);
    layout->setPipeline(&pipeline);
    report::Report& r = *layout;
    // The handler keeps references to the layout and to `titulo`, both locals, so print() has to
    // run before this function returns.
    layout->setBeforePrint([&r, componentes, &titulo] { PreencherTitulo(r, *componentes, titulo); });
    layout->setProgress(progresso);
    layout->setDeviceType(report::Report::DevicePdf);
    layout->setPdfFileName(arquivo);
    layout->print();
    // A layout left without a document after printing counts as zero pages.
    return layout->document() ? layout->document()->pageCount() : 0;
}
