/*
 * Times one piece of work and folds its figures into the best run so far; the query variant hands
 * its open, read and close to the general one as a lambda.
 */
#include "Measure.h"

#include "db/Query.h"

#include <QElapsedTimer>
#include <algorithm>

void measureRun(const Probe& probe, Run& best, const std::function<qint64()>& work)
{
    probe.self.resetPeak();
    if (probe.hasServer)
        probe.server.resetPeak();
    const double cpu0 = probe.cpuSeconds();
    QElapsedTimer t;
    t.start();
    const qint64 rows = work();
    // The wall time is taken before the CPU time is read from /proc, so that reading is not part
    // of it.
    const double wall = t.nsecsElapsed() / 1e6;
    const double cpu = probe.cpuSeconds() - cpu0;
    // Each figure is kept on its own: the lowest wall and CPU time may come from different runs.
    best.wallMs = std::min(best.wallMs, wall);
    best.cpuS = std::min(best.cpuS, cpu);
    best.clientMb = std::max(best.clientMb, probe.self.peakMb());
    if (probe.hasServer)
        best.serverMb = std::max(best.serverMb, probe.server.peakMb());
    best.rows = rows;
}

void measure(db::Query& q, const Probe& probe, Run& best, bool values)
{
    qint64 items = 0;
    measureRun(probe, best, [&] {
        q.setUnidirectional(true);
        q.open();
        qint64 rows = 0;
        const int itens = q.fieldIndex(QStringLiteral("ITENS"));
        for (; !q.eof(); q.next()) {
            if (values)
                for (int i = 0; i < q.fieldCount(); ++i)
                    (void)q.field(i).value();
            if (itens >= 0)
                items += q.field(itens).asInteger();
            ++rows;
        }
        q.close();
        return rows;
    });
    best.items = items;
}
