#include "ProcessStats.h"

#include <QFile>
#include <unistd.h>

ProcessStats::ProcessStats(qint64 pid) : m_pid(pid) {}

QString ProcessStats::path(const char* file) const
{
    return m_pid == 0 ? QStringLiteral("/proc/self/%1").arg(QLatin1String(file))
                      : QStringLiteral("/proc/%1/%2").arg(m_pid).arg(QLatin1String(file));
}

bool ProcessStats::available() const
{
    return QFile::exists(path("status"));
}

void ProcessStats::resetPeak() const
{
    QFile f(path("clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double ProcessStats::cpuSeconds() const
{
    QFile f(path("stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // Fields after the command name in parentheses; utime and stime are the 14th and 15th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
}

double ProcessStats::peakMb() const
{
    QFile f(path("status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
