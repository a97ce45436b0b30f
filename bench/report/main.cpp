// Renders the benchmark listing to a PDF file and prints pages per second and peak memory.
//   report_bench [--rows N] [--out FILE]
#include "ListingLayout.h"
#include "ListingPipeline.h"

#include "report/Document.h"
#include "report/PdfDevice.h"
#include "report/Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <sys/resource.h>

namespace {

long long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    long long rows = 100000;
    QString out = QStringLiteral("listing.pdf");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows"))
            rows = args.at(i + 1).toLongLong();
        else if (args.at(i) == QLatin1String("--out"))
            out = args.at(i + 1);
    }

    ListingPipeline pipeline(rows);
    report::Report report;
    ListingLayout::build(report, pipeline);

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    const auto document = report.generate();
    const double layoutSeconds = timer.nsecsElapsed() / 1e9;
    report::PdfDevice::write(*document, out, QStringLiteral("Listagem"));
    const double totalSeconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuStart;
    const int pages = document->pageCount();

    // The machine may be shared: CPU seconds say more than the wall clock.
    std::printf("engine rows=%lld pages=%d layout_s=%.2f total_s=%.2f cpu_s=%.2f pages_per_s=%.1f "
                "pages_per_cpu_s=%.1f peak_mb=%.1f spilled=%s\n",
                rows, pages, layoutSeconds, totalSeconds, cpu, pages / totalSeconds, pages / cpu,
                peakKilobytes() / 1024.0, document->pagesSpilled() ? "yes" : "no");
    return 0;
}
