#pragma once
#include <QString>

// CPU time and peak resident memory of a process (this one, or a server backend on this machine),
// read from /proc. The peak is reset before each measured run.
class ProcessStats {
public:
    explicit ProcessStats(qint64 pid = 0); // 0: this process
    bool available() const;
    void resetPeak() const;            // clears VmHWM; false when /proc refuses
    double cpuSeconds() const;         // user + system
    double childrenCpuSeconds() const; // user + system of its children that have ended and been waited for
    qint64 parentPid() const;
    double peakMb() const; // VmHWM
    qint64 pid() const { return m_pid; }

private:
    QString path(const char* file) const;
    QList<QByteArray> statFields() const; // the fields after the command name
    qint64 m_pid;
};
