#pragma once
#include <QVector>
#include <QtGlobal>
#include <memory>
#include <vector>

class QTemporaryFile;

namespace db {

// One value of a row as the server sent it: `length` bytes at `data`, or null when `length` < 0.
struct Cell {
    const char* data = nullptr;
    int length = -1;
    bool isNull() const { return length < 0; }
};

// Rows of cells kept aside in the order received, to be read back once from the first: in memory
// while they fit in one chunk, in a temporary file (removed with the spool) beyond, so that a
// year of documents never sits whole in the client.
class RowSpool {
public:
    explicit RowSpool(qsizetype chunkBytes = qsizetype(4) << 20);
    ~RowSpool();
    RowSpool(const RowSpool&) = delete;
    RowSpool& operator=(const RowSpool&) = delete;

    // Throws DbError when the temporary file cannot be written.
    void append(const Cell* cells, int count);
    // No more rows: reading starts at the first.
    void finish();
    // The next row's cells, valid until the next call; false at the end.
    bool read(QVector<Cell>& cells);
    qint64 rowCount() const { return m_rows; }
    bool isOnDisk() const { return m_file != nullptr; }

private:
    void flush();
    bool fill(qsizetype needed);

    qsizetype m_chunk;
    std::vector<char> m_buffer;
    qsizetype m_pos = 0; // reading position in m_buffer
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_rows = 0;
    bool m_finished = false;
};

} // namespace db
