#pragma once

// The module's life: load, the three calls of the host, unload. The shared library's exports
// forward here unchanged; nothing here catches a failure: it reaches the host.

void InicializaBiblioteca();                    // load: creates the module-wide objects, touches no database
void SincronizarBanco(const void* handle);      // DBSync
void AbrirRelatorioEstornos(bool modal);        // Ex_F_REstornoConsumoProprio
void FinalizarBiblioteca();                     // LibExit
void DescarregarBiblioteca();                   // unload: the application object and its windows go
