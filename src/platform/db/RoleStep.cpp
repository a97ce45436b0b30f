#include "RoleStep.h"

#include "Connection.h"

namespace db {

QString sqlSetRole(Backend b)
{
    switch (b) {
    case Backend::Sqlite: return QStringLiteral("SELECT kavro_set_role('KAVRO_USER', :senha)");
    case Backend::Postgres:
        // The server's own role: a login granted kavro_user takes its rights here. A login that is
        // no member gets the ERP's wording of a role not granted.
        return QStringLiteral("DO $$ BEGIN SET ROLE kavro_user; "
                              "EXCEPTION WHEN insufficient_privilege THEN RAISE EXCEPTION USING ERRCODE = '42501', "
                              "MESSAGE = 'ORA-01924: a função ''KAVRO_USER'' não foi concedida a este usuário ou não existe'; "
                              "WHEN undefined_object THEN RAISE EXCEPTION USING ERRCODE = '42704', "
                              "MESSAGE = 'ORA-01919: a função ''KAVRO_USER'' não existe'; END $$");
    }
    return {};
}

bool roleStepTakesPassword(Backend b) { return b == Backend::Sqlite; }

void serverRoleStep(Connection& connection)
{
    const Backend b = connection.backend();
    if (!roleStepTakesPassword(b))
        connection.exec(sqlSetRole(b));
}

} // namespace db
