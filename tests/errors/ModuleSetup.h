#pragma once
#include "errors/TF_Erro.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "ui/ModuleApp.h"

#include <QCoreApplication>
#include <QEvent>

// The module as DBSync leaves it: the error window exists and Translate is the handler.
struct ModuleSetup {
    static void install()
    {
        F_Erro = new TF_Erro();
        ui::ModuleApp::instance().adopt(F_Erro);
        ui::ModuleApp::instance().setExceptionHandler(
            [](QObject* sender, const std::exception& e) { F_Erro->Translate(sender, e); });
    }
    static void remove()
    {
        ui::ModuleApp::instance().resetExceptionHandler();
        delete F_Erro;
        F_Erro = nullptr;
        // Windows released by the handler go now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
