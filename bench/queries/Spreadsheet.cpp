/*
 * Compares writing a year's listing as CSV with writing it as XLSX. For both analytic variants,
 * run alternates the two formats for the given number of repetitions, and timed passes each write
 * through measureRun, which keeps the best figures per format. Each write builds its own execution
 * and takes it through a fixed order: title, parameters, opening, writing, closing. The goal check
 * then compares the best times and looks at the spreadsheet's peak memory. An exception from a
 * write leaves run and ends the benchmark.
 */
#include "Spreadsheet.h"

#include "Measure.h"

#include "db/Query.h"
#include "estorno/ExecucaoRelatorio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace Spreadsheet {

namespace {

// Where one write's time went: until the statement's first row, until its last row was handed to
// the writer, and until the file was complete (the spreadsheet then packs and deflates its sheet).
struct Phases {
    double openMs = 0;
    double lastRowMs = 0;
    double doneMs = 0;
};

struct Figures {
    Run run;
    // Taken after every run, so it is the size of the file written last.
    double fileMb = 0;
    Phases phases; // of the best run
};

// One write of the statement's rows to `path` through the run every caller makes, kept in `best`
// when it is the fastest so far.
void timed(const Probe& probe, estorno::Variante v, const estorno::ParametrosRelatorio& p, const QString& path,
           const std::function<qint64(estorno::ExecucaoRelatorio&, const std::function<void(qint64)>&)>& write, Figures& best)
{
    // measureRun lowers wallMs only when a run is faster, so a changed value afterwards marks this
    // run as the best and its phases are kept. The first run counts too, since wallMs starts at
    // the largest double.
    const double before = best.run.wallMs;
    Phases phases;
    measureRun(probe, best.run, [&] {
        QElapsedTimer clock;
        clock.start();
        estorno::ExecucaoRelatorio execucao(v);
        execucao.definirTitulo({QStringLiteral("Empresa"), QString::number(qRound64(p.ano)), QStringLiteral("<Todos>")});
        execucao.preparar(p, estorno::ExecucaoRelatorio::Destino::Arquivo);
        execucao.abrir();
        phases.openMs = double(clock.nsecsElapsed()) / 1e6;
        // Each progress call overwrites the time, so the last one stands when the write returns;
        // without a call it stays 0.
        const qint64 rows = write(execucao, [&](qint64) { phases.lastRowMs = double(clock.nsecsElapsed()) / 1e6; });
        phases.doneMs = double(clock.nsecsElapsed()) / 1e6;
        // Closed inside the measured work, so the closing counts in the wall time though not in
        // doneMs.
        execucao.consulta().close();
        return rows;
    });
    if (best.run.wallMs != before)
        best.phases = phases;
    best.fileMb = double(QFileInfo(path).size()) / 1e6;
}

void printPhases(const char* what, const Phases& x)
{
    std::printf("  %-4s best run: first row %.0f ms, last row handed over %.0f ms, file complete %.0f ms\n", what, x.openMs,
                x.lastRowMs, x.doneMs);
}

} // namespace

bool run(const Probe& probe, double empresa, int year, int repeat)
{
    QTemporaryDir dir;
    // Month "00" stands for the whole year.
    const estorno::ParametrosRelatorio p{empresa, double(year), QStringLiteral("00")};
    std::printf("%-24s %7s | %9s %7s | %9s %7s | %6s %6s | %9s %7s %7s | %s\n", "listing, year", "rows", "csv ms", "cpu s",
                "xlsx ms", "cpu s", "ratio", "cpu", "client MB", "csv MB", "xlsx MB", "goal 1.5x, 100 MB");
    bool allMet = true;
    for (const estorno::Variante v : {estorno::Variante::AnaliticoConsumo, estorno::Variante::AnaliticoCredito}) {
        Figures csv;
        Figures xlsx;
        const QString csvPath = dir.filePath(QStringLiteral("listing.csv"));
        const QString xlsxPath = dir.filePath(QStringLiteral("listing.xlsx"));
        for (int r = 0; r < repeat; ++r) {
            timed(
                probe, v, p, csvPath,
                [&](estorno::ExecucaoRelatorio& execucao, const std::function<void(qint64)>& rows) {
                    QFile out(csvPath);
                    // The same path serves every repetition, so the earlier file is emptied first.
                    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        throw std::runtime_error("cannot write " + csvPath.toStdString());
                    return execucao.paraCsv(out, rows);
                },
                csv);
            timed(
                probe, v, p, xlsxPath,
                [&](estorno::ExecucaoRelatorio& execucao, const std::function<void(qint64)>& rows) {
                    return execucao.paraPlanilha(xlsxPath, rows);
                },
                xlsx);
        }
        // Best against best: 3000 ms over 2000 ms gives 1.5, which still meets the goal, while a
        // peak of exactly 100 MB does not.
        const double ratio = xlsx.run.wallMs / csv.run.wallMs;
        const bool met = ratio <= 1.5 && xlsx.run.clientMb < 100;
        allMet = allMet && met;
        // mid(12) drops the leading "Qr_Relatorio" from the statement's name.
        std::printf("%-24s %7lld | %9.0f %7.2f | %9.0f %7.2f | %5.2fx %5.2fx | %9.0f %7.1f %7.1f | %s\n",
                    qPrintable(estorno::nomeConsulta(v).mid(12)), static_cast<long long>(xlsx.run.rows), csv.run.wallMs,
                    csv.run.cpuS, xlsx.run.wallMs, xlsx.run.cpuS, ratio, xlsx.run.cpuS / csv.run.cpuS, xlsx.run.clientMb,
                    csv.fileMb, xlsx.fileMb, met ? "met" : "NOT met");
        printPhases("csv", csv.phases);
        printPhases("xlsx", xlsx.phases);
        std::fflush(stdout);
    }
    std::printf("each: the statement opened, every row written to the file; cpu: this process%s; best of the runs\n",
                probe.hasServer ? " plus the server backend" : "");
    return allMet;
}

} // namespace Spreadsheet
