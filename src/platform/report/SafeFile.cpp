#include "SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace report::safefile {

namespace {

// Links followed one after the other before the name is given up, as the kernel does.
constexpr int kMaxLinks = 40;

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
    case EPIPE: return QStringLiteral("o programa que lia a saída encerrou");
    default: break;
    }
    if (!deviceText.isEmpty() && deviceText != QLatin1String("Unknown error"))
        return deviceText;
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("falha de gravação");
}

[[noreturn]] void fail(const QString& target, const QString& reason)
{
    if (isStandardOutput(target))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar na saída padrão: %1").arg(reason).toStdString());
    throw std::runtime_error(
        QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(target), reason).toStdString());
}

bool synced(int fd) { return fd >= 0 && ::fsync(fd) == 0; }

void failWith(const QString& target, const QFileDevice& file) { fail(target, reasonOf(errno, file.errorString())); }

QByteArray native(const QString& path) { return QFile::encodeName(path); }

[[noreturn]] void refuseKind(const QString& target, mode_t mode)
{
    const QString kind = S_ISDIR(mode)                    ? QStringLiteral("é uma pasta")
                         : S_ISCHR(mode) || S_ISBLK(mode) ? QStringLiteral("é um dispositivo")
                         : S_ISFIFO(mode)                 ? QStringLiteral("é um FIFO (pipe com nome)")
                         : S_ISSOCK(mode)                 ? QStringLiteral("é um socket")
                                                          : QStringLiteral("é um arquivo especial");
    fail(target, kind + QStringLiteral(", não um arquivo comum, e não é substituído: informe outro nome"));
}

// The kernel's protected-symlinks rule, whether or not the kernel applies it here: a link is
// followed when the user owns it, when its folder is not sticky and writable by everyone (as /tmp
// is), or when the folder's owner owns the link. Anyone may plant a link in a shared folder.
bool followable(const QString& link, const struct stat& linkStat)
{
    if (linkStat.st_uid == ::geteuid())
        return true;
    struct stat folder {};
    if (::stat(native(QFileInfo(link).absolutePath()).constData(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || folder.st_uid == linkStat.st_uid;
}

QString linkText(const QString& link)
{
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(native(link).constData(), text.data(), static_cast<size_t>(text.size()));
    return n <= 0 ? QString() : QFile::decodeName(text.left(n));
}

// What a file the user creates gets: 0666 less the process's mask.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

QString sameFileKey(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// Writes `writer`'s output straight to standard output.
void toStandardOutput(const std::function<void(QIODevice&)>& writer)
{
    std::fflush(stdout); // what the program printed before comes first
    QFile out;
    errno = 0;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        failWith(QStringLiteral("-"), out);
    try {
        writer(out);
    } catch (...) {
        if (out.error() != QFileDevice::NoError)
            failWith(QStringLiteral("-"), out);
        throw;
    }
    if (out.error() != QFileDevice::NoError || !out.flush())
        failWith(QStringLiteral("-"), out);
}

} // namespace

bool isStandardOutput(const QString& target) { return target == QLatin1String("-"); }

QString checkedTarget(const QString& target)
{
    if (target.isEmpty())
        fail(target, QStringLiteral("nome de arquivo vazio"));
    QString path = QFileInfo(target).absoluteFilePath();
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(native(path).constData(), &st) != 0) {
            if (errno == ENOENT)
                return path; // a new file
            fail(target, reasonOf(errno, QString()));
        }
        if (S_ISREG(st.st_mode))
            return path;
        if (!S_ISLNK(st.st_mode))
            refuseKind(target, st.st_mode);
        if (links >= kMaxLinks)
            fail(target, QStringLiteral("links simbólicos demais, um levando ao outro"));
        if (!followable(path, st))
            fail(target, QStringLiteral("é um link simbólico de outro usuário numa pasta que todos podem gravar (com sticky "
                                        "bit); ele não é seguido: informe outro nome"));
        const QString text = linkText(path);
        if (text.isEmpty())
            fail(target, reasonOf(errno, QString()));
        const QString folder = QFileInfo(path).absolutePath();
        const QString canonicalFolder = QDir(folder).canonicalPath();
        path = QDir::cleanPath(
            QDir::isAbsolutePath(text) ? text : (canonicalFolder.isEmpty() ? folder : canonicalFolder) + QLatin1Char('/') + text);
    }
}

struct Batch::Entry {
    QString target; // as asked, for messages
    QString path;   // the file replaced or created
    std::unique_ptr<QTemporaryFile> temporary;
    QString earlier; // a second name of the earlier file while the batch is put in place
    bool placed = false;
};

Batch::Batch() = default;

Batch::~Batch()
{
    // Temporary files not put in place go with their objects; the earlier files' second names too.
    for (const auto& e : m_entries)
        if (!e->earlier.isEmpty())
            ::unlink(native(e->earlier).constData());
}

Batch::Entry& Batch::add(const QString& target)
{
    if (isStandardOutput(target))
        fail(target, QStringLiteral("este arquivo não vai para a saída padrão ('-'): informe um nome de arquivo"));
    auto e = std::make_unique<Entry>();
    e->target = target;
    e->path = checkedTarget(target);
    for (const auto& other : m_entries)
        if (sameFileKey(other->path) == sameFileKey(e->path))
            fail(target, QStringLiteral("o mesmo arquivo foi pedido para duas saídas"));
    const QFileInfo info(e->path);
    e->temporary = std::make_unique<QTemporaryFile>(
        info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    errno = 0;
    if (!e->temporary->open())
        failWith(target, *e->temporary);
    // The new file gets the earlier file's permissions, or those of a file the user creates.
    struct stat earlier {};
    const mode_t mode = ::stat(native(e->path).constData(), &earlier) == 0 ? (earlier.st_mode & 0777) : newFileMode();
    ::fchmod(e->temporary->handle(), mode);
    m_entries.push_back(std::move(e));
    return *m_entries.back();
}

void Batch::write(const QString& target, const std::function<void(QIODevice&)>& writer)
{
    QTemporaryFile& file = *add(target).temporary;
    try {
        writer(file);
    } catch (...) {
        // A writer that stops on a failed write reports the file's own reason.
        const int error = errno;
        const bool writeFailed = file.error() != QFileDevice::NoError;
        const QString reason = reasonOf(error, file.errorString());
        m_entries.pop_back();
        if (writeFailed)
            fail(target, reason);
        throw;
    }
    if (file.error() != QFileDevice::NoError || !file.flush() || !synced(file.handle())) {
        const QString reason = reasonOf(errno, file.errorString());
        m_entries.pop_back();
        fail(target, reason);
    }
}

void Batch::writeOrStandardOutput(const QString& target, const std::function<void(QIODevice&)>& writer)
{
    if (!isStandardOutput(target)) {
        write(target, writer);
        return;
    }
    if (!m_standardOutput.empty())
        fail(target, QStringLiteral("só uma das saídas pode ir para a saída padrão"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer(buffer);
    m_standardOutput.push_back(buffer.data());
}

void Batch::writeByPath(const QString& target, const std::function<void(const QString& temporaryPath)>& writer,
                        const QByteArray& tail)
{
    Entry& e = add(target);
    e.temporary->close(); // the writer opens it by name; the object removes it unless it is put in place
    writer(e.temporary->fileName());
    QFile written(e.temporary->fileName());
    errno = 0;
    if (!written.open(QIODevice::ReadOnly)) {
        const QString reason = reasonOf(errno, written.errorString());
        m_entries.pop_back();
        fail(target, reason);
    }
    const qint64 size = written.size();
    const bool complete = size > 0 && written.seek(std::max<qint64>(0, size - (tail.size() + 2)))
                          && written.readAll().trimmed().endsWith(tail);
    const bool ok = complete && synced(written.handle());
    written.close();
    if (!ok) {
        m_entries.pop_back();
        fail(target, QStringLiteral("o arquivo ficou incompleto (disco cheio?)"));
    }
}

void Batch::commit()
{
    const auto putBack = [this](size_t placed) {
        for (size_t j = 0; j < placed; ++j) {
            Entry& e = *m_entries[j];
            if (!e.placed)
                continue;
            if (e.earlier.isEmpty())
                ::unlink(native(e.path).constData());
            else if (std::rename(native(e.earlier).constData(), native(e.path).constData()) == 0)
                e.earlier.clear();
        }
    };
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = *m_entries[i];
        try {
            // Checked again just before: nothing but a regular file (or a link, which the rename
            // replaces and does not follow) is ever replaced, whatever came in its place meanwhile.
            struct stat st {};
            const bool exists = ::lstat(native(e.path).constData(), &st) == 0;
            if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
                refuseKind(e.target, st.st_mode);
            // Every file but the last keeps a second name of its earlier content until all are in
            // place, so that a later failure can put it back.
            if (exists && S_ISREG(st.st_mode) && i + 1 < m_entries.size()) {
                const QFileInfo info(e.path);
                for (int attempt = 0; attempt < 100 && e.earlier.isEmpty(); ++attempt) {
                    const QString name = info.absoluteDir().filePath(
                        QStringLiteral(".%1.anterior.%2")
                            .arg(info.fileName())
                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
                    if (::link(native(e.path).constData(), native(name).constData()) == 0
                        || (errno != EEXIST && QFile::copy(e.path, name)))
                        e.earlier = name;
                    else if (errno != EEXIST)
                        break;
                }
                if (e.earlier.isEmpty())
                    fail(e.target, QStringLiteral("não foi possível guardar o arquivo anterior enquanto os novos são gravados"));
            }
            errno = 0;
            if (std::rename(native(e.temporary->fileName()).constData(), native(e.path).constData()) != 0)
                fail(e.target, reasonOf(errno, QString()));
            e.temporary->setAutoRemove(false);
            e.placed = true;
        } catch (...) {
            putBack(i);
            throw;
        }
    }
    for (const auto& e : m_entries)
        if (!e->earlier.isEmpty() && ::unlink(native(e->earlier).constData()) == 0)
            e->earlier.clear();
    for (const QByteArray& bytes : m_standardOutput)
        toStandardOutput([&](QIODevice& out) {
            if (out.write(bytes) != bytes.size())
                throw std::runtime_error(out.errorString().toStdString());
        });
}

void write(const QString& target, const std::function<void(QIODevice&)>& writer)
{
    Batch batch;
    batch.write(target, writer);
    batch.commit();
}

void writeOrStandardOutput(const QString& target, const std::function<void(QIODevice&)>& writer)
{
    if (isStandardOutput(target))
        toStandardOutput(writer);
    else
        write(target, writer);
}

void writeByPath(const QString& target, const std::function<void(const QString& temporaryPath)>& writer, const QByteArray& tail)
{
    Batch batch;
    batch.writeByPath(target, writer, tail);
    batch.commit();
}

} // namespace report::safefile
