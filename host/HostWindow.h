#pragma once
#include "HostSession.h"

#include <QMainWindow>

// The stand-in for the ERP's main window: a menu that opens the module's report.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(const ModuleExports& module, QWidget* parent = nullptr);

private:
    void call(const std::function<void()>& exportCall);
    ModuleExports m_module;
};
