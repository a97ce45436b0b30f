#pragma once
#include "report/Report.h"

#include <QElapsedTimer>
#include <QString>

// The progress of a long command on standard error, on one line rewritten in place, when
// standard error is a terminal; nothing at all otherwise (a script or a log reads only the result).
class TerminalProgress {
public:
    TerminalProgress();
    ~TerminalProgress(); // clears its line

    void phase(const QString& text);
    // The report's own progress: pages laid out and rows read, then pages written.
    report::ProgressHandler handler();
    // Rows written so far, every so often.
    void rows(qint64 count);

private:
    void show(const QString& text, bool force);

    bool m_terminal;
    QElapsedTimer m_last;
    int m_width = 0;
};
