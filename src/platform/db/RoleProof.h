#pragma once
#include <QString>

namespace db {

// The answer to a server's challenge for the role's password: hex(sha256(challenge || h)), h the
// salted, iterated hash of the password as the schema stores it (salt in hex, rounds). The
// password itself never leaves the client.
QString roleProof(const QString& saltHex, int rounds, const QString& challenge, const QString& password);

} // namespace db
