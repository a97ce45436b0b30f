#pragma once
#include "layouts/EstornoLayouts.h"
#include "queries/ParametrosRelatorio.h"
#include "queries/Variante.h"
#include "report/Report.h"

#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace db {
class Query;
}
namespace report {
class QueryPipeline;
}

namespace estorno {

class FonteRelatorio;

// One run of a variant: its statement, its title block, the pipeline between them and its layout,
// to the screen, the printer, a PDF, a spreadsheet or a CSV. The report window keeps one per variant over its own
// query and layout; the command line, the benchmark and the filing make one that owns both.
//
// A run goes: titulo and carregarTitulo (the logo and the user are read before the statement, so
// the statement then has the connection to itself and the first page shows while the rest of a
// listing is still coming), preparar, abrir, then one output.
class ExecucaoRelatorio {
public:
    explicit ExecucaoRelatorio(Variante v);
    // Over a query and a layout that outlive the run (the window's components).
    ExecucaoRelatorio(Variante v, db::Query& consulta, report::Report& layout);
    ~ExecucaoRelatorio();
    ExecucaoRelatorio(const ExecucaoRelatorio&) = delete;
    ExecucaoRelatorio& operator=(const ExecucaoRelatorio&) = delete;

    Variante variante() const { return m_variante; }
    db::Query& consulta() const { return *m_consulta; }
    report::Report& layout() const { return *m_layout; }

    // What the title block shows; the user, when absent, is read by carregarTitulo.
    void definirTitulo(const TituloRelatorio& titulo);
    const TituloRelatorio& titulo() const { return m_titulo; }
    void carregarTitulo();
    // Where the rows go: the screen or the printer, where the first page is waited for, or a file.
    enum class Destino { Tela, Arquivo };
    // Gives the query the variant's statement for the parameters and binds them, on the
    // connection the run reads from (FonteRelatorio); abrir runs it.
    void preparar(const ParametrosRelatorio& p, Destino destino = Destino::Tela);
    // Where the prepared run reads; null before preparar.
    const FonteRelatorio* fonte() const { return m_fonte.get(); }
    // Runs the statement (from its first part); false when it found no rows.
    bool abrir();
    // A listing of every month is read in parts, so that its first rows come after one month's
    // sort, not the year's: the same statement for January, then for each next month as the one
    // before ends (on a server: then the year's, from February on; to a file, where no first page
    // is waited for, a server's year is read at once). The rows are the year's, in the same order. The outputs go on by
    // themselves; a reader of consulta() calls this at the query's end: it reopens the query on the next part and says whether
    // there was one (false for a run read at once).
    bool proximaParte();

    // The outputs, once the statement is open. Database failures throw db::DbError.
    void paraTela();
    void paraImpressora(bool permitirArquivo = true);
    int paraPdf(const QString& arquivo, const report::ProgressHandler& progresso = {}); // the page count
    qint64 paraCsv(QIODevice& out, const std::function<void(qint64)>& linhasEscritas = {});
    // A spreadsheet at `caminho` (a path made safe to write), titled with titulo(); see gravarPlanilha.
    qint64 paraPlanilha(const QString& caminho, const std::function<void(qint64)>& linhasEscritas = {});

private:
    void ligar();

    Variante m_variante;
    std::unique_ptr<db::Query> m_consultaPropria;
    std::unique_ptr<report::Report> m_layoutProprio;
    db::Query* m_consulta;
    report::Report* m_layout;
    std::unique_ptr<report::QueryPipeline> m_pipeline;
    TituloRelatorio m_titulo;
    QString m_basePrincipal;                 // the query's own database: the host's connection
    std::unique_ptr<FonteRelatorio> m_fonte; // the run's, until the next one
    enum class Partes { Inteira, PorMes, JaneiroEAno };
    Partes m_modo = Partes::Inteira;   // how the prepared run is read
    Partes m_partes = Partes::Inteira; // how proximaParte goes on from here
    int m_proximoMes = 0;              // the month it opens next, read month by month
    QString m_mesDoAno;                // the parameter's "every month", for the year's statement
};

// The title block as the report window's lists would show it for the parameters, read from the
// database: the company line, the year, the month's name or "<Todos>".
TituloRelatorio tituloDoBanco(const ParametrosRelatorio& p);

// The message of a run without rows, as the window shows it.
QString semDados();

} // namespace estorno
