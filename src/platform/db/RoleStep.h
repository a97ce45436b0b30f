#pragma once
#include "Backend.h"

#include <QString>

namespace db {

class Connection;

// The statement that enables KAVRO_USER on a server. The embedded engine's takes the role's
// password as :senha (roleStepTakesPassword); the server's takes none: its role membership
// decides (SET ROLE) and no password exists.
QString sqlSetRole(Backend b);
bool roleStepTakesPassword(Backend b);

// A host's role step on the server: SET ROLE kavro_user, so that a login granted the role (and
// NOINHERIT, as advised) holds its rights from here on; a login that is no member fails with the
// ERP's wording. Nothing on the embedded engine, whose role step takes the password and is the
// data module's own.
void serverRoleStep(Connection& connection);

} // namespace db
