#pragma once
#include "ProcessStats.h"

#include <QtGlobal>
#include <functional>
#include <limits>

namespace db {
class Query;
}

// The best of a statement's runs so far: wall and CPU time, peak memory, rows and document items.
struct Run {
    double wallMs = std::numeric_limits<double>::max();
    double cpuS = std::numeric_limits<double>::max();
    double clientMb = 0;
    double serverMb = 0;
    qint64 rows = 0;
    qint64 items = 0;
};

// The processes whose CPU time and memory a run counts: this one and, on PostgreSQL, the server
// backend of the connection.
struct Probe {
    ProcessStats self;
    ProcessStats server;
    ProcessStats postmaster; // its parallel workers' time reaches it when they end
    bool hasServer = false;

    double cpuSeconds() const
    {
        return self.cpuSeconds() + (hasServer ? server.cpuSeconds() + postmaster.childrenCpuSeconds() : 0);
    }
};

// Runs `work` once and keeps the best of the runs so far: its wall and CPU time (this process and
// the server's), the peak memory, and the rows `work` returns.
void measureRun(const Probe& probe, Run& best, const std::function<qint64()>& work);

// Opens the query, steps through every row (reading every value when `values` is set, as the CSV
// export and the layouts do), and keeps the best of the runs so far.
void measure(db::Query& q, const Probe& probe, Run& best, bool values = true);
