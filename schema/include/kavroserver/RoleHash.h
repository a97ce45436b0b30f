#pragma once

#include <QByteArray>
#include <QString>

namespace kavroserver {

// The embedded database's verifier of the role password: PBKDF2-HMAC-SHA256 with a random salt
// and a high number of iterations, stored as hex. (The server uses its own role membership and
// keeps no role password.)
class RoleHash {
public:
    static constexpr int iterations = 600000;
    static constexpr const char* algorithm = "pbkdf2-sha256";
    static constexpr const char* roleName = "KAVRO_USER";

    static QByteArray newSalt();
    // The derived key (32 bytes) in hex. Throws std::runtime_error when the library fails.
    static QString digest(const QByteArray& salt, const QString& password, int iterations);
    // Whether `password` matches the stored key, compared in constant time. A right password is
    // remembered for this process (with its salt and key), so that later sessions of the same
    // process do not derive it again; a wrong one is always derived.
    static bool matches(const QByteArray& salt, int iterations, const QString& storedHex, const QString& password);
};

} // namespace kavroserver
