#pragma once
#include <QString>

// CPU time and peak resident memory of a process (this one, or a server backend on this machine),
// read from /proc. The peak is reset before each measured run.
class ProcessStats {
public:
    explicit ProcessStats(qint64 pid = 0); // 0: this process
    bool available() const;
    void resetPeak() const;   // clears VmHWM; false when /proc refuses
    double cpuSeconds() const; // user + system
    double peakMb() const;     // VmHWM
    qint64 pid() const { return m_pid; }

private:
    QString path(const char* file) const;
    qint64 m_pid;
};
