/*
 * Derives a password verifier with PBKDF2-HMAC-SHA256 and checks passwords against a stored one. A
 * check first compares its four inputs with the last successful check in the process, and runs the
 * slow derivation when they differ.
 */
#include <kavroserver/RoleHash.h>

#include <QMutex>
#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace kavroserver {

namespace {

struct Verified {
    QByteArray salt;
    int iterations = 0;
    QString stored;
    QString password;
};

// Guards g_verified, which all threads share.
QMutex g_mutex;
Verified g_verified;

} // namespace

QByteArray RoleHash::newSalt()
{
    QByteArray salt(16, '\0');
    // fillRange counts 32-bit words, so the 16 bytes are filled as 4 words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return salt;
}

QString RoleHash::digest(const QByteArray& salt, const QString& password, int rounds)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(32, '\0');
    if (rounds < 1
        || PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                             int(salt.size()), rounds, EVP_sha256(), int(key.size()),
                             reinterpret_cast<unsigned char*>(key.data()))
               != 1)
        throw std::runtime_error("não foi possível calcular o verificador da senha da função");
    return QString::fromLatin1(key.toHex());
}

bool RoleHash::matches(const QByteArray& salt, int rounds, const QString& storedHex, const QString& password)
{
    {
        // The lock is released before the derivation, so a slow check does not hold up other
        // threads.
        const QMutexLocker lock(&g_mutex);
        if (g_verified.iterations == rounds && g_verified.salt == salt && g_verified.stored == storedHex
            && g_verified.password == password)
            return true;
    }
    const QByteArray computed = digest(salt, password, rounds).toLatin1();
    // toHex writes lower case, so the stored text is lowered to match. The sizes are compared
    // first because CRYPTO_memcmp reads the same number of bytes from both buffers.
    const QByteArray expected = storedHex.toLatin1().toLower();
    const bool same = computed.size() == expected.size()
                      && CRYPTO_memcmp(computed.constData(), expected.constData(), size_t(computed.size())) == 0;
    if (same) {
        const QMutexLocker lock(&g_mutex);
        g_verified = {salt, rounds, storedHex, password};
    }
    return same;
}

} // namespace kavroserver
