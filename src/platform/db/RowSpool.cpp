/*
 * Packs rows of cells into one byte buffer and hands them back once, in order. Appending fills the
 * buffer and moves it to a temporary file whenever the next row would exceed the chunk; finishing
 * rewinds, and reading refills the same buffer from the file. Writing and reading share that
 * buffer, so all appends must come before the first read.
 */
#include "RowSpool.h"

#include "DbError.h"

#include <QTemporaryFile>
#include <cstring>

namespace db {

namespace {

// A row is its size in bytes, then per cell its length (-1 for null) and its bytes.
constexpr qsizetype kWord = sizeof(qint32);

// Copied bytewise because words follow text of any length and may be unaligned.
void putWord(char* p, qint32 v) { std::memcpy(p, &v, kWord); }

qint32 word(const char* p)
{
    qint32 v;
    std::memcpy(&v, p, kWord);
    return v;
}

} // namespace

RowSpool::RowSpool(qsizetype chunkBytes) : m_chunk(chunkBytes) { m_buffer.reserve(static_cast<std::size_t>(m_chunk)); }

RowSpool::~RowSpool() = default;

void RowSpool::append(const Cell* cells, int count)
{
    // The size counts its own word: cells "abc", null and "" give 4 + 7 + 4 + 4 = 19.
    qsizetype size = kWord;
    for (int i = 0; i < count; ++i)
        size += kWord + qMax(cells[i].length, 0);
    // Flushes only between rows; a row larger than the chunk enters an empty buffer whole.
    if (!m_buffer.empty() && qsizetype(m_buffer.size()) + size > m_chunk)
        flush();
    std::size_t at = m_buffer.size();
    m_buffer.resize(at + static_cast<std::size_t>(size));
    char* p = m_buffer.data() + at;
    putWord(p, static_cast<qint32>(size));
    p += kWord;
    for (int i = 0; i < count; ++i) {
        // An empty text keeps length 0, so it stays distinct from null's -1.
        putWord(p, cells[i].isNull() ? -1 : cells[i].length);
        p += kWord;
        if (cells[i].length > 0) {
            std::memcpy(p, cells[i].data, static_cast<std::size_t>(cells[i].length));
            p += cells[i].length;
        }
    }
    ++m_rows;
}

void RowSpool::flush()
{
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>();
        if (!m_file->open())
            throw DbError(
                QStringLiteral("Não foi possível criar o arquivo temporário das linhas: %1").arg(m_file->errorString()));
    }
    const auto n = static_cast<qint64>(m_buffer.size());
    if (m_file->write(m_buffer.data(), n) != n)
        throw DbError(QStringLiteral("Não foi possível gravar as linhas no arquivo temporário: %1").arg(m_file->errorString()));
    m_buffer.clear();
}

void RowSpool::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_pos = 0;
    if (!m_file)
        return; // every row is still in memory
    // The last rows must reach the file before rewinding; this also empties the buffer for
    // reading.
    flush();
    if (!m_file->seek(0))
        throw DbError(QStringLiteral("Não foi possível ler de volta as linhas guardadas: %1").arg(m_file->errorString()));
}

// Makes at least `needed` bytes from the reading position available in the buffer.
bool RowSpool::fill(qsizetype needed)
{
    const qsizetype have = qsizetype(m_buffer.size()) - m_pos;
    if (have >= needed)
        return true;
    if (!m_file)
        return false;
    // Moves the unread tail to the front, so earlier pointers into the buffer end here.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + m_pos);
    m_pos = 0;
    // A row larger than the chunk enlarges the request.
    const qsizetype want = qMax(needed, m_chunk);
    const std::size_t at = m_buffer.size();
    m_buffer.resize(static_cast<std::size_t>(want));
    const qint64 got = m_file->read(m_buffer.data() + at, static_cast<qint64>(want - qsizetype(at)));
    m_buffer.resize(at + static_cast<std::size_t>(qMax<qint64>(got, 0)));
    if (got < 0)
        throw DbError(QStringLiteral("Não foi possível ler de volta as linhas guardadas: %1").arg(m_file->errorString()));
    return qsizetype(m_buffer.size()) >= needed;
}

bool RowSpool::read(QVector<Cell>& cells)
{
    if (!m_finished)
        finish();
    if (!fill(kWord))
        return false;
    const qsizetype size = word(m_buffer.data() + m_pos);
    if (!fill(size))
        throw DbError(QStringLiteral("As linhas guardadas terminam no meio de uma linha."));
    // Taken only after the fill, which may move the buffer.
    const char* p = m_buffer.data() + m_pos;
    const char* end = p + size;
    p += kWord;
    cells.clear();
    while (p < end) {
        Cell c;
        c.length = word(p);
        p += kWord;
        c.data = p;
        p += qMax(c.length, 0);
        cells.append(c);
    }
    m_pos += size;
    return true;
}

} // namespace db
