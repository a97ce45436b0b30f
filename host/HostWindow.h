#pragma once
#include "HostSession.h"

#include <QMainWindow>

// The stand-in for the ERP's main window: a menu that opens the module's report.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(const ModuleExports& module, QWidget* parent = nullptr);

protected:
    // Leaving the host closes the module's windows first (each may refuse, where closing would lose
    // something), and then ends the program's event loop.
    void closeEvent(QCloseEvent* event) override;

private:
    void call(const std::function<void()>& exportCall);
    ModuleExports m_module;
};
