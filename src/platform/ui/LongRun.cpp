/*
 * Keeps the interface alive during work on its own thread by running the event loop from inside
 * the work. stopRequested() calls pump() when enough time has passed, and pump() creates, hides or
 * shows the progress window before processing events. The button and Esc merely set m_cancelled,
 * so the work stops only when it next asks.
 */
#include "LongRun.h"

#include "Accessible.h"
#include "SilentAbort.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Esc in the progress window cancels the run, as its button does.
class ProgressWindow : public QDialog {
public:
    ProgressWindow(QWidget* owner, LongRun& run) : QDialog(owner), m_run(run) {}

protected:
    // The base method is not called, as it would close the dialog; the window stays until the run
    // is destroyed.
    void reject() override { m_run.cancel(); }

private:
    LongRun& m_run;
};

} // namespace

LongRun::LongRun(QWidget* owner, Style style) : m_owner(owner), m_style(style)
{
    m_started.start();
    m_lastPump.start();
}

LongRun::~LongRun() { delete m_window; }

void LongRun::setPhase(const QString& phase)
{
    // Kept even without a label, so that showWindow() can start with the latest text.
    m_phaseText = phase;
    if (m_phase)
        m_phase->setText(phase);
}

void LongRun::setCount(const QString& count)
{
    m_countText = count;
    if (m_count)
        m_count->setText(count);
}

void LongRun::hide()
{
    m_hidden = true;
    if (m_window)
        m_window->hide();
}

void LongRun::show()
{
    m_hidden = false;
    if (m_window)
        m_window->show();
}

bool LongRun::stopRequested()
{
    // After a cancel the event loop is not run again from here; the answer is immediate.
    if (!m_cancelled && m_lastPump.elapsed() >= kPumpEveryMs)
        pump();
    return m_cancelled;
}

void LongRun::checkpoint()
{
    if (stopRequested())
        abortSilently();
}

void LongRun::pump()
{
    // Restarted before the events are processed, so a handler that calls stopRequested() within
    // the next 40 ms does not enter the event loop again.
    m_lastPump.restart();
    // The window is created at the first pump after 400 ms, so a run that asks rarely shows it
    // later. While hidden it is not created; a pump after show() does that.
    if (m_style == Style::ProgressWindow && !m_window && !m_hidden && m_started.elapsed() >= kShowAfterMs)
        showWindow();
    else if (m_window && m_hidden == m_window->isVisible())
        m_window->setVisible(!m_hidden);
    // Before the progress window shows, nothing the user does reaches the windows beneath it.
    const bool input = m_style == Style::Silent || (m_window && m_window->isVisible());
    // Excluded input is not discarded: Qt keeps it queued and delivers it at a later call that
    // allows input.
    QCoreApplication::processEvents(input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void LongRun::showWindow()
{
    auto* w = new ProgressWindow(m_owner, *this);
    w->setObjectName(QStringLiteral("F_Progresso"));
    w->setWindowTitle(m_owner ? m_owner->windowTitle() : QStringLiteral("Relatório de Estornos"));
    w->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(w);
    m_phase = new QLabel(m_phaseText, w);
    m_phase->setObjectName(QStringLiteral("L_Fase"));
    m_count = new QLabel(m_countText, w);
    m_count->setObjectName(QStringLiteral("L_Contagem"));
    m_count->setMinimumWidth(320);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), w);
    cancel->setObjectName(QStringLiteral("B_Cancelar"));
    describe(cancel, cancel->text(), QStringLiteral("Interrompe o relatório; nada do que já foi feito é guardado"));
    QObject::connect(cancel, &QPushButton::clicked, w, [this] { m_cancelled = true; });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addWidget(m_phase);
    layout->addWidget(m_count);
    layout->addLayout(buttons);
    m_window = w;
    w->show();
    cancel->setFocus();
}

} // namespace ui
