/*
 * Reads a process's CPU times, parent and peak memory afresh from /proc at each call; what cannot
 * be read counts as zero.
 */
#include "ProcessStats.h"

#include <QFile>
#include <unistd.h>

ProcessStats::ProcessStats(qint64 pid) : m_pid(pid) {}

QString ProcessStats::path(const char* file) const
{
    return m_pid == 0 ? QStringLiteral("/proc/self/%1").arg(QLatin1String(file))
                      : QStringLiteral("/proc/%1/%2").arg(m_pid).arg(QLatin1String(file));
}

bool ProcessStats::available() const { return QFile::exists(path("status")); }

void ProcessStats::resetPeak() const
{
    QFile f(path("clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QList<QByteArray> ProcessStats::statFields() const
{
    QFile f(path("stat"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    // The command name may itself hold spaces or parentheses, so the split starts after the last
    // ')' and the space behind it: index 0 is then the line's 3rd field.
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

namespace {

// Fields after the command name: ppid is the 4th of the line, utime, stime, cutime and cstime the
// 14th to 17th.
double seconds(const QList<QByteArray>& fields, int first)
{
    // Also catches the empty list of an unreadable stat file.
    if (fields.size() < first + 2)
        return 0;
    // The times are in clock ticks: 250 + 50 ticks at 100 a second give 3.0.
    return (fields.at(first).toDouble() + fields.at(first + 1).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

double ProcessStats::cpuSeconds() const { return seconds(statFields(), 11); }

double ProcessStats::childrenCpuSeconds() const { return seconds(statFields(), 13); }

qint64 ProcessStats::parentPid() const
{
    const QList<QByteArray> fields = statFields();
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

double ProcessStats::peakMb() const
{
    QFile f(path("status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The value is in kB: "VmHWM: 2048 kB" gives 2.0.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
