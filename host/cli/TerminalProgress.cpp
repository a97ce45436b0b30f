/*
 * Keeps one status line on standard error current while a command runs. Phases, row counts and
 * report callbacks end in show, which drops updates that come too fast and blanks what is left of
 * a longer earlier line. Destroying the object erases the line, so that must happen before a
 * result is printed.
 */
#include "TerminalProgress.h"

#include <QLocale>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kRefreshMs = 100;

QString numero(qint64 n) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n); }

} // namespace

TerminalProgress::TerminalProgress() : m_terminal(::isatty(STDERR_FILENO) == 1) { m_last.start(); }

TerminalProgress::~TerminalProgress()
{
    if (m_terminal && m_width > 0) {
        std::fprintf(stderr, "\r%*s\r", m_width, "");
        std::fflush(stderr);
    }
}

void TerminalProgress::phase(const QString& text) { show(text, true); }

report::ProgressHandler TerminalProgress::handler()
{
    if (!m_terminal)
        return {};
    // The callback captures this, so it must not be called once the object is gone.
    return [this](const report::RunProgress& p) {
        switch (p.phase) {
        case report::RunProgress::Phase::Layout:
            show(QStringLiteral("Montando as páginas: %1 página(s), %2 linha(s)").arg(numero(p.pages), numero(p.rows)), false);
            break;
        case report::RunProgress::Phase::Dialog: break;
        case report::RunProgress::Phase::Output:
            show(QStringLiteral("Gravando: página %1 de %2").arg(numero(p.done), numero(p.total)), p.done == p.total);
            break;
        }
    };
}

void TerminalProgress::rows(qint64 count)
{
    if (m_terminal)
        show(QStringLiteral("Gravando: %1 linha(s)").arg(numero(count)), false);
}

void TerminalProgress::show(const QString& text, bool force)
{
    if (!m_terminal || (!force && m_last.elapsed() < kRefreshMs))
        return;
    m_last.restart();
    const QByteArray line = text.toLocal8Bit();
    // Counted in characters, not bytes, since an accented letter may take two bytes but one
    // column. With m_width 30, a text of 22 is followed by 8 spaces.
    const int width = static_cast<int>(text.size());
    std::fprintf(stderr, "\r%s%*s", line.constData(), std::max(0, m_width - width), "");
    std::fflush(stderr);
    m_width = std::max(m_width, width);
}
