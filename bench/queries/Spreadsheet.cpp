#include "Spreadsheet.h"

#include "Measure.h"

#include "db/Query.h"
#include "estorno/ExecucaoRelatorio.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace Spreadsheet {

namespace {

struct Figures {
    Run run;
    double fileMb = 0;
};

// One write of the statement's rows to `path` through the run every caller makes, kept in `best`
// when it is the fastest so far.
void timed(const Probe& probe, estorno::Variante v, const estorno::ParametrosRelatorio& p, const QString& path,
           const std::function<qint64(estorno::ExecucaoRelatorio&)>& write, Figures& best)
{
    measureRun(probe, best.run, [&] {
        estorno::ExecucaoRelatorio execucao(v);
        execucao.definirTitulo({QStringLiteral("Empresa"), QString::number(qRound64(p.ano)), QStringLiteral("<Todos>")});
        execucao.preparar(p);
        execucao.abrir();
        const qint64 rows = write(execucao);
        execucao.consulta().close();
        return rows;
    });
    best.fileMb = double(QFileInfo(path).size()) / 1e6;
}

} // namespace

bool run(const Probe& probe, double empresa, int year, int repeat)
{
    QTemporaryDir dir;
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
                [&](estorno::ExecucaoRelatorio& execucao) {
                    QFile out(csvPath);
                    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        throw std::runtime_error("cannot write " + csvPath.toStdString());
                    return execucao.paraCsv(out);
                },
                csv);
            timed(
                probe, v, p, xlsxPath, [&](estorno::ExecucaoRelatorio& execucao) { return execucao.paraPlanilha(xlsxPath); },
                xlsx);
        }
        const double ratio = xlsx.run.wallMs / csv.run.wallMs;
        const bool met = ratio <= 1.5 && xlsx.run.clientMb < 100;
        allMet = allMet && met;
        std::printf("%-24s %7lld | %9.0f %7.2f | %9.0f %7.2f | %5.2fx %5.2fx | %9.0f %7.1f %7.1f | %s\n",
                    qPrintable(estorno::nomeConsulta(v).mid(12)), static_cast<long long>(xlsx.run.rows), csv.run.wallMs,
                    csv.run.cpuS, xlsx.run.wallMs, xlsx.run.cpuS, ratio, xlsx.run.cpuS / csv.run.cpuS, xlsx.run.clientMb,
                    csv.fileMb, xlsx.fileMb, met ? "met" : "NOT met");
        std::fflush(stdout);
    }
    std::printf("each: the statement opened, every row written to the file; cpu: this process%s; best of the runs\n",
                probe.hasServer ? " plus the server backend" : "");
    return allMet;
}

} // namespace Spreadsheet
