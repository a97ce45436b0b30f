#pragma once

#include <QByteArray>
#include <QString>

namespace kavroserver {

// Salted, iterated SHA-256 of the role password, the same computation as kavro.set_role on
// the server: h1 = sha256(salt || password), hN = sha256(hN-1 || salt || password).
class RoleHash {
public:
    static constexpr int iterations = 4096;
    static constexpr const char* roleName = "KAVRO_USER";

    static QByteArray newSalt();
    static QString digest(const QByteArray& salt, const QString& password, int iterations);
};

} // namespace kavroserver
