#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace ui {

// A long piece of work on the user-interface thread that keeps the application alive. The work
// asks stopRequested() (or checkpoint()) often; a few times a second that lets the application
// paint and take input. With a progress window (the default) a small window over `owner` shows the
// run's phase and counts and a Cancel, once the run has lasted a moment (a quick run shows nothing);
// until then, and always without the window, input reaches only the window the user is in (the
// progress window is modal; without it, the caller's own window must be).
class LongRun {
public:
    enum class Style { ProgressWindow, Silent };

    explicit LongRun(QWidget* owner, Style style = Style::ProgressWindow);
    ~LongRun();
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

    void setPhase(const QString& phase);
    void setCount(const QString& count);
    // The progress window out of the way while another modal window (the print dialog) has the user,
    // and back again.
    void hide();
    void show();

    // Cheap: most calls only look at a clock. True once the user has cancelled.
    bool stopRequested();
    // Throws ui::SilentAbort once the user has cancelled: the run unwinds, nothing of it kept.
    void checkpoint();
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    // The progress window, while shown (for tests).
    QDialog* window() const { return m_window; }

    // How long a run goes before its progress window shows.
    static constexpr int kShowAfterMs = 400;
    // How long between two turns of the event loop.
    static constexpr int kPumpEveryMs = 40;

private:
    void pump();
    void showWindow();

    QPointer<QWidget> m_owner;
    Style m_style;
    QElapsedTimer m_started;
    QElapsedTimer m_lastPump;
    QPointer<QDialog> m_window;
    QLabel* m_phase = nullptr;
    QLabel* m_count = nullptr;
    QString m_phaseText;
    QString m_countText;
    bool m_cancelled = false;
    bool m_hidden = false;
};

} // namespace ui
