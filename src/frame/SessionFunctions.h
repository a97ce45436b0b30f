#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>
#include <memory>

namespace db {
class Dialect;
}

// What the module's windows ask of the database session. Each function that touches the database
// uses a query of its own on Data_Base, freed on every path.

QDateTime DataHoraServidor();              // the server's clock
int EmpresaCorrente();                     // the session's current company; 0 when none
QString UsuarioBanco();                    // the database user of the session
std::unique_ptr<QImage> LogotipoEmpresa(); // the current company's logo, or none; never fails
QString NomeEmpresa(double codigo);        // the company's name in capitals (a-z only), "<Todas>" for codes <= 0
bool TemPermissao(const QString& acao, const QString& janela); // the server's rule for a window command
QString LerParametrosSessao(); // the host's "*BDE*" session rows as NAME=VALUE lines, then deleted

// The dialect of the connection behind a database name (connects it if needed).
const db::Dialect& DialetoDe(const QString& databaseName = QStringLiteral("Data_Base"));

// The clocks of server and workstation agree when they are at most three hours (0.125 day) apart
// either way; both are compared at whole seconds, the server clock's precision.
bool RelogiosCompativeis(const QDateTime& servidor, const QDateTime& local);
QDateTime DataHoraLocal(); // the workstation's clock, at whole seconds
