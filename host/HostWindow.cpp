#include "HostWindow.h"

#include "HostDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>

HostWindow::HostWindow(const ModuleExports& module, QWidget* parent) : QMainWindow(parent), m_module(module)
{
    setWindowTitle(QStringLiteral("Kavro ERP - Fiscal"));
    resize(800, 500);
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Relatórios"));
    QAction* modal = menu->addAction(QStringLiteral("Relatório de &Estornos..."));
    modal->setObjectName(QStringLiteral("actEstornosModal"));
    QAction* modeless = menu->addAction(QStringLiteral("Relatório de Estornos (janela &livre)"));
    modeless->setObjectName(QStringLiteral("actEstornosModeless"));
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Sai&r"));
    quit->setObjectName(QStringLiteral("actSair"));
    connect(modal, &QAction::triggered, this, [this] { call([this] { m_module.Ex_F_REstornoConsumoProprio(nullptr, 1); }); });
    connect(modeless, &QAction::triggered, this, [this] { call([this] { m_module.Ex_F_REstornoConsumoProprio(nullptr, 0); }); });
    connect(quit, &QAction::triggered, this, &QWidget::close);
    auto* label = new QLabel(QStringLiteral("Use o menu Relatórios para abrir o Relatório de Estornos."), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
}

void HostWindow::call(const std::function<void()>& exportCall)
{
    // A failure an export raises is the host's to show.
    try {
        exportCall();
    } catch (const std::exception& e) {
        showFailure(this, windowTitle(), e);
    }
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    // A modeless window of the module left open would keep the event loop running after the
    // host's window is gone. Each is asked to close as its own "Sair" would; one that refuses
    // keeps the host open.
    QList<QPointer<QWidget>> others; // one window's closing may delete another
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this)
            others << w;
    for (QWidget* w : others) {
        if (!w || !w->isVisible())
            continue;
        if (!w->close()) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}
