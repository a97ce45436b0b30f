#pragma once

// The module's life: load, the three calls of the host, unload. The shared library's exports
// forward here unchanged; nothing here catches a failure: it reaches the host.
//
// A load into a process without a QApplication creates nothing (windows would abort the host);
// DBSync and Ex_F_REstornoConsumoProprio then throw std::logic_error with a message saying so, as
// they do after LibExit.

void InicializaBiblioteca();               // load: creates the module-wide objects, touches no database
void SincronizarBanco(const void* handle); // DBSync
void AbrirRelatorioEstornos(bool modal);   // Ex_F_REstornoConsumoProprio
void FinalizarBiblioteca();                // LibExit
void DescarregarBiblioteca();              // unload: the application object and its windows go
