/*
 * Derives a login answer in two hashing passes, keeping no state between calls.
 */
#include "RoleProof.h"

#include <kavroserver/RoleHash.h>

#include <QCryptographicHash>

namespace db {

QString roleProof(const QString& saltHex, int rounds, const QString& challenge, const QString& password)
{
    const QString stored = kavroserver::RoleHash::digest(QByteArray::fromHex(saltHex.toLatin1()), password, rounds);
    // Hashes the digest's text, not its raw bytes.
    return QString::fromLatin1(QCryptographicHash::hash((challenge + stored).toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace db
