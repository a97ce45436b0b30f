#pragma once
#include <QString>

#include <functional>

class QIODevice;

namespace report {

// A file written whole or not at all. The writer writes into a temporary file beside the target;
// the file is flushed and synced, checked, and only then renamed over the target. On any failure
// (a full disk, a folder the user may not write) the earlier file stays as it was, the temporary
// one is removed, and std::runtime_error tells which file and why.
namespace safefile {

// For writers that take a device (the PDF writer, the CSV export).
void write(const QString& target, const std::function<void(QIODevice&)>& writer);

// For writers that take a path (the printer's output file). `tail` is what a complete file ends
// with (a PDF's "%%EOF"), checked before the rename: such writers do not report a short write.
void writeByPath(const QString& target, const std::function<void(const QString& temporaryPath)>& writer, const QByteArray& tail);

} // namespace safefile

} // namespace report
