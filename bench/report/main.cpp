// Renders the benchmark listing to a PDF file and prints pages per second and peak memory.
//   report_bench [--rows N] [--out FILE] [--device direct|qt]
// The direct device is the PDF writer the report engine uses; qt paints the same pages through
// Qt's PDF engine (the path printers take), for comparison.
#include "ListingLayout.h"
#include "ListingPipeline.h"

#include "report/Document.h"
#include "report/PageOutput.h"
#include "report/Report.h"
#include "report/SafeFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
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
    QString device = QStringLiteral("direct");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows"))
            rows = args.at(i + 1).toLongLong();
        else if (args.at(i) == QLatin1String("--out"))
            out = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--device"))
            device = args.at(i + 1);
    }

    ListingPipeline pipeline(rows);
    report::Report report;
    ListingLayout::build(report, pipeline);

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    const auto document = report.generate();
    const double layoutSeconds = timer.nsecsElapsed() / 1e9;
    const double layoutCpu = cpuSeconds() - cpuStart;
    if (device == QLatin1String("qt")) {
        report::safefile::write(out, [&](QIODevice& file) {
            QPdfWriter writer(&file);
            writer.setResolution(report::PageOutput::kResolution);
            writer.setTitle(QStringLiteral("Listagem"));
            report::PageOutput::preparePageLayout(writer, *document);
            report::PageOutput::paintPages(*document, writer, 0, document->pageCount() - 1);
        });
    } else {
        report::PageOutput::write(*document, out, QStringLiteral("Listagem"));
    }
    const double totalSeconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuStart;
    const int pages = document->pageCount();

    // The machine may be shared: CPU seconds say more than the wall clock.
    std::printf("engine device=%s rows=%lld pages=%d layout_s=%.2f total_s=%.2f layout_cpu_s=%.2f cpu_s=%.2f "
                "pages_per_s=%.1f pages_per_cpu_s=%.1f peak_mb=%.1f file_mb=%.1f spilled=%s\n",
                qPrintable(device), rows, pages, layoutSeconds, totalSeconds, layoutCpu, cpu, pages / totalSeconds, pages / cpu,
                peakKilobytes() / 1024.0, QFileInfo(out).size() / 1e6, document->pagesSpilled() ? "yes" : "no");
    return 0;
}
