#pragma once

namespace db {

class Connection;

// A host's role step on the server: SET ROLE kavro_user, so that a login granted the role (and
// NOINHERIT, as advised) holds its rights from here on; a login that is no member fails with the
// ERP's wording. Nothing on the embedded engine, whose role step takes the password and is the
// data module's own.
void serverRoleStep(Connection& connection);

} // namespace db
