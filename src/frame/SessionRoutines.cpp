/*
 * Supplies the SQL text of the session routines for the backend passed in and runs nothing itself.
 * The switches list both backends without a default, so a compiler can warn when a new one is left
 * out; a value outside them yields an empty string.
 */
#include "SessionRoutines.h"

// Each routine's two spellings side by side: the embedded engine's function, then the server's.

QString sqlSetNlsParameters(db::Backend b)
{
    switch (b) {
    case db::Backend::Sqlite: return QStringLiteral("SELECT kavro_set_nls_parameters()");
    case db::Backend::Postgres: return QStringLiteral("SELECT kavro.set_nls_parameters()");
    }
    return {};
}

QString sqlSetEmpresa(db::Backend b)
{
    switch (b) {
    case db::Backend::Sqlite: return QStringLiteral("SELECT kavro_set_empresa(:empresa)");
    // PostgreSQL picks a function by its argument types, so the cast fixes numeric whatever type
    // the bound value arrives with.
    case db::Backend::Postgres: return QStringLiteral("SELECT kavro.pkg_kavro_set_empresa(CAST(:empresa AS numeric))");
    }
    return {};
}

QString getEmpresa(db::Backend b)
{
    switch (b) {
    case db::Backend::Sqlite: return QStringLiteral("kavro_get_empresa()");
    case db::Backend::Postgres: return QStringLiteral("kavro.pkg_kavro_get_empresa()");
    }
    return {};
}

// Built on getEmpresa, so the statement and the bare expression read the company the same way.
QString sqlGetEmpresa(db::Backend b) { return QStringLiteral("SELECT %1 AS EMPRESA FROM dual").arg(getEmpresa(b)); }

QString sqlSysdate(db::Backend b)
{
    switch (b) {
    case db::Backend::Sqlite: return QStringLiteral("SELECT sysdate() AS \"Data\" FROM dual");
    // PostgreSQL folds unquoted names to lower case; the quotes keep the column as "Data", the
    // name DataHoraServidor asks for.
    case db::Backend::Postgres: return QStringLiteral("SELECT kavro.sysdate() AS \"Data\" FROM dual");
    }
    return {};
}

QString sqlUser(db::Backend b)
{
    switch (b) {
    case db::Backend::Sqlite: return QStringLiteral("SELECT kavro_user() AS \"USER\" FROM dual");
    // session_user stays the login user even after SET ROLE, unlike current_user. USER is a
    // reserved word, hence the quotes.
    case db::Backend::Postgres: return QStringLiteral("SELECT upper(session_user) AS \"USER\" FROM dual");
    }
    return {};
}

QString sqlPermissaoComando(db::Backend b)
{
    switch (b) {
    case db::Backend::Sqlite: return QStringLiteral("SELECT kavro_permissao_comando(:acao, :janela) AS PERMITIDO FROM dual");
    case db::Backend::Postgres:
        return QStringLiteral(
            "SELECT kavro.permissao_comando(CAST(:acao AS text), CAST(:janela AS text)) AS PERMITIDO FROM dual");
    }
    return {};
}

// codeExpr is pasted in as SQL, not bound, so it can be a column: "e.CODIGO" gives
// kavro.permissao_empresa(e.CODIGO) on the server.
QString permissaoEmpresa(db::Backend b, const QString& codeExpr)
{
    switch (b) {
    case db::Backend::Sqlite: return QStringLiteral("kavro_permissao_empresa(%1)").arg(codeExpr);
    case db::Backend::Postgres: return QStringLiteral("kavro.permissao_empresa(%1)").arg(codeExpr);
    }
    return {};
}
