#pragma once
#include "db/Backend.h"

#include <QString>

// The ERP's session routines as each server names them: the embedded engine's registered
// functions and the server's packages. Binds keep their names; the columns are the ones the
// session functions read. sql* give a whole statement, the others an expression.

QString sqlSetNlsParameters(db::Backend b); // set_nls_parameters
QString sqlSetEmpresa(db::Backend b);       // pkg_kavro.set_empresa(:empresa)
QString getEmpresa(db::Backend b);          // pkg_kavro.get_empresa: the session's current company
QString sqlGetEmpresa(db::Backend b);       // its value, column EMPRESA
QString sqlSysdate(db::Backend b);          // the server clock, column "Data"
QString sqlUser(db::Backend b);             // the session's user in capitals, column "USER"
// permissao_comando(:acao, :janela): 1 where the user may run that window command, column PERMITIDO.
QString sqlPermissaoComando(db::Backend b);
// permissao_empresa: 1 where the session's user may see the company `codeExpr`.
QString permissaoEmpresa(db::Backend b, const QString& codeExpr);
