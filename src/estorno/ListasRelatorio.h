#pragma once
#include <QString>

namespace db {
class Dialect;
}

// The statements of the report window's two lists, for one server's dialect.
// Companies the session's user may see: CODIGO_EMPRESA and the line " 01 - NAME" as RAZAO_SOCIAL.
QString sqlEmpresas(const db::Dialect& dialect);
// "00" "<Todos>", then the twelve months of the server's year: NUMERO and MES.
QString sqlMeses(const db::Dialect& dialect);
