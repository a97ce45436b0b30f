#pragma once
#include "report/Report.h"

#include <memory>

class QWidget;

namespace db {
class Interruption;
}
namespace ui {
class LongRun;
}

// The progress of a report run from its window: the wait for the statement, the pages laid out
// and the pages printed, each with its count, in a small window with a Cancel. A cancelled run
// stops its statement or its pages, keeps nothing, and leaves the report window as it was.
class AndamentoRelatorio {
public:
    explicit AndamentoRelatorio(QWidget* janela);
    ~AndamentoRelatorio();
    AndamentoRelatorio(const AndamentoRelatorio&) = delete;
    AndamentoRelatorio& operator=(const AndamentoRelatorio&) = delete;

    // The statement is about to run: a wait on the server that Cancel stops.
    void consulta();
    // The run of `relatorio` from here on: its pages laid out, the print dialog, its pages printed.
    void acompanha(report::Report& relatorio);
    // The run's window goes: the preview, or a message, takes over.
    void encerra();
    bool cancelado() const;

private:
    std::unique_ptr<ui::LongRun> m_run;
    std::unique_ptr<db::Interruption> m_stop;
    report::Report* m_relatorio = nullptr;
    report::ProgressHandler m_antes;
};
