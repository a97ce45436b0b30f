#include <kavroserver/RoleHash.h>

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace kavroserver {

QByteArray RoleHash::newSalt()
{
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return salt;
}

QString RoleHash::digest(const QByteArray& salt, const QString& password, int rounds)
{
    const QByteArray secret = password.toUtf8();
    QByteArray h = QCryptographicHash::hash(salt + secret, QCryptographicHash::Sha256);
    for (int i = 2; i <= rounds; ++i)
        h = QCryptographicHash::hash(h + salt + secret, QCryptographicHash::Sha256);
    return QString::fromLatin1(h.toHex());
}

} // namespace kavroserver
