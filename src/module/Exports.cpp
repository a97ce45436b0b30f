// The three functions a host calls by name. Nothing here catches: a failure reaches the host.
#include "Library.h"

// Everything else in the module is hidden (see CMakeLists.txt): these are its dynamic symbols.
#define MODULE_EXPORT __attribute__((visibility("default")))

extern "C" {

MODULE_EXPORT void DBSync(void* /*ignored*/, void* handle, void* /*ignored*/) { SincronizarBanco(handle); }

MODULE_EXPORT void Ex_F_REstornoConsumoProprio(void* /*ignored*/, unsigned char modal) { AbrirRelatorioEstornos(modal != 0); }

MODULE_EXPORT void LibExit() { FinalizarBiblioteca(); }

} // extern "C"

namespace {

// The library's load and unload, run by the dynamic loader.
__attribute__((constructor)) void aoCarregar() { InicializaBiblioteca(); }
__attribute__((destructor)) void aoDescarregar() { DescarregarBiblioteca(); }

} // namespace
