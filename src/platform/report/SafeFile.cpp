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

[[noreturn]] void fail(const QString& target, const QString& reason)
{
    throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                 .arg(QDir::toNativeSeparators(target), reason)
                                 .toStdString());
}

bool synced(int fd)
{
    return fd >= 0 && ::fsync(fd) == 0;
}

} // namespace

void write(const QString& target, const std::function<void(QIODevice&)>& writer)
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        fail(target, file.errorString());
    try {
        writer(file);
    } catch (...) {
        // A writer that stops on a failed write reports the file's own reason.
        const bool writeFailed = file.error() != QFileDevice::NoError;
        const QString reason = file.errorString();
        file.cancelWriting();
        if (writeFailed)
            fail(target, reason);
        throw;
    }
    if (file.error() != QFileDevice::NoError || !file.flush() || !synced(file.handle())) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        fail(target, reason);
    }
    if (!file.commit())
        fail(target, file.errorString());
}

void writeByPath(const QString& target, const std::function<void(const QString& temporaryPath)>& writer, const QByteArray& tail)
{
    const QFileInfo info(target);
    QTemporaryFile temporary(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!temporary.open())
        fail(target, temporary.errorString());
    temporary.close(); // the writer opens it by name; the object removes it unless it is renamed
    // The new file gets the earlier file's permissions, or those of a file the user creates.
    temporary.setPermissions(QFile::exists(target) ? QFile::permissions(target)
                                                   : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                         | QFileDevice::ReadOther);
    writer(temporary.fileName());
    QFile written(temporary.fileName());
    if (!written.open(QIODevice::ReadOnly))
        fail(target, written.errorString());
    const qint64 size = written.size();
    const bool complete = size > 0 && written.seek(std::max<qint64>(0, size - (tail.size() + 2)))
                          && written.readAll().trimmed().endsWith(tail);
    const bool ok = complete && synced(written.handle());
    written.close();
    if (!ok)
        fail(target, QStringLiteral("o arquivo ficou incompleto (disco cheio?)"));
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        fail(target, QString::fromLocal8Bit(std::strerror(errno)));
    temporary.setAutoRemove(false);
}

} // namespace report::safefile
