// What a C host cannot write itself: its QApplication (made with new and never deleted, as a
// host without destructors leaves it), its database connection with the session rows, a timer
// that answers modal windows, and a terminate handler, since an exception from the module
// cannot be caught in C.
#include "HostSession.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

int g_argc = 1;
char g_nome[] = "chost";
char* g_argv[] = {g_nome, nullptr};

[[noreturn]] void aoTerminar()
{
    const char* texto = "exceção desconhecida";
    try {
        if (std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::exception& e) {
        texto = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "chost: o módulo lançou uma exceção que um anfitrião em C não pode tratar: %s\n", texto);
    std::fflush(stderr);
    std::_Exit(70);
}

[[maybe_unused]] const bool g_terminar = (std::set_terminate(aoTerminar), true);

} // namespace

extern "C" {

__attribute__((visibility("default"))) void chost_aplicacao() { new QApplication(g_argc, g_argv); }

__attribute__((visibility("default"))) void* chost_sessao(const char* pastaSqlite)
{
    try {
        auto* sessao = new HostSession(db::ConnectionSpec::sqlite(QString::fromLocal8Bit(pastaSqlite)));
        sessao->writeSessionRows(1, 1);
        return const_cast<void*>(sessao->handle());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chost: %s\n", e.what());
        return nullptr;
    }
}

__attribute__((visibility("default"))) void chost_fechar_modais()
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            std::printf("chost: closed %s\n", qPrintable(dialog->objectName()));
            dialog->reject();
        }
    });
    timer->start(20);
}

__attribute__((visibility("default"))) void chost_eventos() { QApplication::processEvents(); }

} // extern "C"
