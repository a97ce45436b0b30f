#include "FirstPage.h"

#include "Measure.h"

#include "db/Query.h"
#include "estorno/ExecucaoRelatorio.h"
#include "estorno/queries/PrepararConsulta.h"
#include "estorno/queries/Variante.h"
#include "report/Report.h"
#include "report/Viewer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// Thrown by the progress handler once page 1 is on the screen: the run unwinds and keeps nothing.
struct PageOneShown {};

struct Moments {
    double laidOutMs = std::numeric_limits<double>::max(); // click to page 1 laid out
    double shownMs = std::numeric_limits<double>::max();   // click to page 1 painted in the viewer
    double stopMs = std::numeric_limits<double>::max();    // page 1 shown to the run stopped, rows let go
    qint64 rowsRead = 0;                                   // rows the layout had read by then
};

// One click on the preview, through the run the window makes: its query, layout and pipeline are
// made before the click; the clock runs from the click (the title block's queries, then the
// statement).
void firstPage(estorno::Variante v, const estorno::ParametrosRelatorio& p, const TituloRelatorio& titulo, report::Viewer& viewer,
               Moments& best, const QString& png)
{
    estorno::ExecucaoRelatorio execucao(v);
    report::Report& r = execucao.layout();
    viewer.setReport(&r);
    struct Detach {
        report::Viewer& viewer;
        ~Detach() { viewer.setReport(nullptr); }
    } detach{viewer};

    QElapsedTimer clock;
    Moments m;
    r.setProgress([&](const report::RunProgress& progress) {
        if (progress.phase != report::RunProgress::Phase::Layout || progress.pages < 1)
            return;
        m.laidOutMs = clock.nsecsElapsed() / 1e6;
        m.rowsRead = progress.rows;
        // The viewer took the page when it was laid out; painting it is what the screen shows.
        const QPixmap shown = viewer.grab();
        m.shownMs = clock.nsecsElapsed() / 1e6;
        if (!png.isEmpty())
            shown.save(png);
        throw PageOneShown{};
    });
    clock.start();
    execucao.definirTitulo(titulo);
    execucao.carregarTitulo();
    execucao.preparar(p);
    if (!execucao.abrir())
        throw std::runtime_error("no rows for the listing");
    execucao.paraTela();
    try {
        r.printToDevices();
        throw std::runtime_error("the listing ended without its first page");
    } catch (const PageOneShown&) {
        m.stopMs = clock.nsecsElapsed() / 1e6 - m.shownMs;
    }
    if (m.shownMs < best.shownMs)
        best = m;
}

// The rows as a run reads them for its outputs (a year's listing month by month), every value read.
void readAsTheRunDoes(estorno::Variante v, const estorno::ParametrosRelatorio& p, const Probe& probe, Run& best)
{
    measureRun(probe, best, [&] {
        estorno::ExecucaoRelatorio execucao(v);
        db::Query& q = execucao.consulta();
        execucao.preparar(p);
        qint64 rows = 0;
        if (!execucao.abrir())
            return rows;
        do {
            for (; !q.eof(); q.next()) {
                for (int i = 0; i < q.fieldCount(); ++i)
                    (void)q.field(i).value();
                ++rows;
            }
        } while (execucao.proximaParte());
        return rows;
    });
}

} // namespace

namespace FirstPage {

bool run(const Probe& probe, double empresa, int year, int repeat, const QString& pngDir)
{
    // The preview's viewer at the preview window's size, zoomed to the page width.
    report::Viewer viewer;
    viewer.resize(979, 692 - 55 - 15);
    viewer.setDeadSpace(30);
    viewer.setZoomSetting(report::Viewer::ZoomSetting::PageWidth);
    viewer.show();
    if (!pngDir.isEmpty())
        QDir().mkpath(pngDir);

    std::printf("first page of the preview against the statement alone (best of %d)\n", repeat);
    std::printf("%-16s %5s %7s | %9s %9s %6s | %9s %9s %9s | %7s | %-6s %s\n", "listing", "month", "rows", "stmt ms", "parts ms",
                "ratio", "laid ms", "shown ms", "stop ms", "rows@p1", "goal", "");
    bool allMet = true;
    for (const estorno::Variante v : {estorno::Variante::AnaliticoConsumo, estorno::Variante::AnaliticoCredito}) {
        for (const QString& mes : {QStringLiteral("06"), QStringLiteral("00")}) {
            const estorno::ParametrosRelatorio p{empresa, double(year), mes};
            const TituloRelatorio titulo = estorno::tituloDoBanco(p);
            Run statement;
            Run parts;
            Moments page;
            for (int i = 0; i < repeat; ++i) {
                db::Query q;
                estorno::prepararConsulta(q, v, p);
                measure(q, probe, statement);
                readAsTheRunDoes(v, p, probe, parts);
                const QString png = pngDir.isEmpty()
                                        ? QString()
                                        : QDir(pngDir).filePath(QStringLiteral("%1-%2.png").arg(estorno::nomeConsulta(v), mes));
                firstPage(v, p, titulo, viewer, page, png);
            }
            const bool wholeYear = mes == QStringLiteral("00");
            const double goalMs = wholeYear ? 1000 : 500;
            const bool met = page.shownMs <= goalMs;
            allMet = allMet && met;
            std::printf("%-16s %5s %7lld | %9.0f %9.0f %6.2f | %9.0f %9.0f %9.0f | %7lld | %-6s %s\n",
                        estorno::credito(v) ? "credit reversal" : "own consumption", qPrintable(mes),
                        static_cast<long long>(statement.rows), statement.wallMs, parts.wallMs, parts.wallMs / statement.wallMs,
                        page.laidOutMs, page.shownMs, page.stopMs, static_cast<long long>(page.rowsRead),
                        wholeYear ? "1 s" : "0.5 s", met ? "met" : "NOT met");
            std::fflush(stdout);
        }
    }
    std::printf("stmt: the statement for the month or the year opened and every value of every row read; parts: the "
                "same rows as a run reads them (a year month by month); laid/shown: from the click (statement "
                "prepared) to page 1 laid out / painted in the preview's viewer; stop: the run stopped after page 1 "
                "and its rows let go; rows@p1: rows the layout had read when page 1 was laid out\n");
    return allMet;
}

} // namespace FirstPage
