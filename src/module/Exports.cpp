// The three functions a host calls by name. Nothing here catches: a failure reaches the host.
#include "Library.h"

extern "C" {

__attribute__((visibility("default"))) void DBSync(void* /*ignored*/, void* handle, void* /*ignored*/)
{
    SincronizarBanco(handle);
}

__attribute__((visibility("default"))) void Ex_F_REstornoConsumoProprio(void* /*ignored*/, unsigned char modal)
{
    AbrirRelatorioEstornos(modal != 0);
}

__attribute__((visibility("default"))) void LibExit() { FinalizarBiblioteca(); }

} // extern "C"

namespace {

// The library's load and unload, run by the dynamic loader.
__attribute__((constructor)) void aoCarregar() { InicializaBiblioteca(); }
__attribute__((destructor)) void aoDescarregar() { DescarregarBiblioteca(); }

} // namespace
