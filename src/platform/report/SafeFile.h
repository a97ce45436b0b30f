#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace report {

// A file written whole or not at all. The writer writes into a temporary file beside the target;
// the file is flushed and synced, checked, and only then renamed over the target. On any failure
// (a full disk, a folder the user may not write) the earlier file stays as it was, the temporary
// one is removed, and std::runtime_error tells which file and why.
//
// Only a regular file is ever replaced: a device, a FIFO, a socket or a folder of that name is
// refused, and so is a symbolic link that the kernel's protected-symlinks rule would not follow
// (a link in a sticky folder everyone may write, owned neither by the user nor by the folder's
// owner). A link that may be followed is followed: the file it leads to is replaced, the link stays.
namespace safefile {

// "-", the name that stands for standard output where an output may go there.
bool isStandardOutput(const QString& target);

// The file a write to `target` replaces or creates (the target, or where a permitted link leads);
// throws std::runtime_error naming `target` when it is not one a write may replace.
QString checkedTarget(const QString& target);

// For writers that take a device (the PDF writer, the CSV export). "-" is refused.
void write(const QString& target, const std::function<void(QIODevice&)>& writer);

// The same, but "-" writes to standard output as it comes (a pipe is no file to replace).
void writeOrStandardOutput(const QString& target, const std::function<void(QIODevice&)>& writer);

// For writers that take a path (the printer's output file). `tail` is what a complete file ends
// with (a PDF's "%%EOF"), checked before the rename: such writers do not report a short write.
void writeByPath(const QString& target, const std::function<void(const QString& temporaryPath)>& writer, const QByteArray& tail);

// Several files replaced together or none of them: each is written into its temporary file as it
// is added, and commit() puts them all in place; when one cannot be put in place, the ones before
// it are put back as they were. Outputs added as "-" (standard output) are kept in memory and
// written after the files. Nothing is replaced when the batch ends without commit().
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    void write(const QString& target, const std::function<void(QIODevice&)>& writer);
    void writeOrStandardOutput(const QString& target, const std::function<void(QIODevice&)>& writer);
    void writeByPath(const QString& target, const std::function<void(const QString& temporaryPath)>& writer,
                     const QByteArray& tail);
    void commit();

private:
    struct Entry;
    Entry& add(const QString& target);
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<QByteArray> m_standardOutput;
};

} // namespace safefile

} // namespace report
