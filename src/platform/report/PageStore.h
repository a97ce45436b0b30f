#pragma once
#include <QByteArray>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace report {

// Encoded pages of one report. Pages stay in memory until they pass a size limit; from then on
// they live in a temporary file, so a long report costs disk, not memory.
class PageStore {
public:
    explicit PageStore(qint64 memoryLimit = 8 * 1024 * 1024);

    void append(const QByteArray& page);
    int count() const { return static_cast<int>(m_sizes.size()); }
    QByteArray at(int index) const;
    bool spilled() const { return m_file != nullptr; }

private:
    void spill();

    qint64 m_memoryLimit;
    qint64 m_memoryBytes = 0;
    std::vector<QByteArray> m_memory; // while not spilled
    std::vector<qint64> m_offsets;    // file offsets once spilled
    std::vector<qint64> m_sizes;
    qint64 m_fileEnd = 0;
    std::unique_ptr<QTemporaryFile> m_file;
};

} // namespace report
