#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace report::safefile {

namespace {

// The system's reason for a failed write, in the user's words where it is a common one; the
// device's own text otherwise.
QString reasonOf(int error, const QString& deviceText)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("disco cheio");
    case EDQUOT: return QStringLiteral("cota de disco esgotada");
    case EFBIG: return QStringLiteral("arquivo maior que o permitido");
    case EACCES:
    case EPERM: return QStringLiteral("sem permissão de gravação");
    case EROFS: return QStringLiteral("sistema de arquivos somente leitura");
    case EIO: return QStringLiteral("erro de entrada e saída");
    default: break;
    }
    if (!deviceText.isEmpty() && deviceText != QLatin1String("Unknown error"))
        return deviceText;
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("falha de gravação");
}

[[noreturn]] void fail(const QString& target, const QString& reason)
{
    throw std::runtime_error(
        QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(target), reason).toStdString());
}

bool synced(int fd) { return fd >= 0 && ::fsync(fd) == 0; }

void failWith(const QString& target, const QFileDevice& file) { fail(target, reasonOf(errno, file.errorString())); }

} // namespace

void write(const QString& target, const std::function<void(QIODevice&)>& writer)
{
    QSaveFile file(target);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        failWith(target, file);
    try {
        writer(file);
    } catch (...) {
        // A writer that stops on a failed write reports the file's own reason.
        const int error = errno;
        const bool writeFailed = file.error() != QFileDevice::NoError;
        const QString reason = reasonOf(error, file.errorString());
        file.cancelWriting();
        if (writeFailed)
            fail(target, reason);
        throw;
    }
    if (file.error() != QFileDevice::NoError || !file.flush() || !synced(file.handle())) {
        const QString reason = reasonOf(errno, file.errorString());
        file.cancelWriting();
        fail(target, reason);
    }
    if (!file.commit())
        failWith(target, file);
}

void writeByPath(const QString& target, const std::function<void(const QString& temporaryPath)>& writer, const QByteArray& tail)
{
    const QFileInfo info(target);
    QTemporaryFile temporary(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    errno = 0;
    if (!temporary.open())
        failWith(target, temporary);
    temporary.close(); // the writer opens it by name; the object removes it unless it is renamed
    // The new file gets the earlier file's permissions, or those of a file the user creates.
    temporary.setPermissions(QFile::exists(target) ? QFile::permissions(target)
                                                   : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                         | QFileDevice::ReadOther);
    writer(temporary.fileName());
    QFile written(temporary.fileName());
    if (!written.open(QIODevice::ReadOnly))
        failWith(target, written);
    const qint64 size = written.size();
    const bool complete = size > 0 && written.seek(std::max<qint64>(0, size - (tail.size() + 2)))
                          && written.readAll().trimmed().endsWith(tail);
    const bool ok = complete && synced(written.handle());
    written.close();
    if (!ok)
        fail(target, QStringLiteral("o arquivo ficou incompleto (disco cheio?)"));
    errno = 0;
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        fail(target, reasonOf(errno, QString()));
    temporary.setAutoRemove(false);
}

} // namespace report::safefile
