/*
 * Carries one progress window through a report run: consulta before the statement, acompanha for
 * layout and printing, encerra once something else takes the screen. An interruption passes the
 * window's stop request to the statement, and the report's progress callback updates the counts.
 */
#include "AndamentoRelatorio.h"

#include "db/Interruption.h"
#include "ui/LongRun.h"

#include <QLocale>

namespace {

QString numero(qint64 n) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n); }

} // namespace

AndamentoRelatorio::AndamentoRelatorio(QWidget* janela) : m_run(std::make_unique<ui::LongRun>(janela))
{
    // Declared after m_run and so destroyed before it, which keeps the window this callback asks
    // alive.
    m_stop = std::make_unique<db::Interruption>([this] { return m_run->stopRequested(); });
}

AndamentoRelatorio::~AndamentoRelatorio()
{
    // The handler set by acompanha captures this object, so the report must outlive it and get its
    // earlier handler back here.
    if (m_relatorio)
        m_relatorio->setProgress(m_antes);
}

void AndamentoRelatorio::consulta()
{
    m_run->setPhase(QStringLiteral("Consultando o banco de dados..."));
    m_run->setCount(QString());
}

void AndamentoRelatorio::acompanha(report::Report& relatorio)
{
    m_relatorio = &relatorio;
    m_antes = relatorio.progress();
    m_run->setPhase(QStringLiteral("Montando as páginas..."));
    relatorio.setProgress([this](const report::RunProgress& p) {
        if (m_antes)
            m_antes(p);
        switch (p.phase) {
        case report::RunProgress::Phase::Layout:
            m_run->setCount(QStringLiteral("%1 linha(s) lida(s), %2 página(s) montada(s)").arg(numero(p.rows), numero(p.pages)));
            break;
        case report::RunProgress::Phase::Dialog:
            m_run->hide(); // the print dialog has the user
            return;
        case report::RunProgress::Phase::Output:
            m_run->show();
            m_run->setPhase(QStringLiteral("Imprimindo..."));
            m_run->setCount(QStringLiteral("Página %1 de %2").arg(numero(p.done), numero(p.total)));
            break;
        }
        m_run->checkpoint();
    });
}

void AndamentoRelatorio::encerra()
{
    // Only hidden, m_run still answers cancelado() afterwards.
    m_stop.reset();
    m_run->hide();
}

bool AndamentoRelatorio::cancelado() const { return m_run->cancelled(); }
