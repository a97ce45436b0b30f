#pragma once
#include <QString>

namespace db {
class Dialect;
}

// The statements of the report window's two lists, for one server's dialect, and of one line of
// each, for a run without the window (the same texts: the lists and the lines share their words).
// Companies the session's user may see: CODIGO_EMPRESA and the line " 01 - NAME" as RAZAO_SOCIAL.
QString sqlEmpresas(const db::Dialect& dialect);
// The line of the company :CODIGO_EMPRESA, when the session's user may see it.
QString sqlEmpresa(const db::Dialect& dialect);
// "00" "<Todos>", then the twelve months of the server's year: NUMERO and MES.
QString sqlMeses(const db::Dialect& dialect);
// The list's text of the month :NUMERO ("00" to "12").
QString sqlMes(const db::Dialect& dialect);
