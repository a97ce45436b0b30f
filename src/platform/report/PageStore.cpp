/*
 * Keeps encoded pages in order, in memory at first and in a temporary file once their total passes
 * the limit. append() triggers the move through spill(), after which new pages go straight to the
 * file; at() reads from whichever place is in use. Sizes are recorded in both phases, offsets just
 * for the file.
 */
#include "PageStore.h"

#include <QDir>
#include <stdexcept>

namespace report {

PageStore::PageStore(qint64 memoryLimit) : m_memoryLimit(memoryLimit) {}

void PageStore::append(const QByteArray& page)
{
    m_sizes.push_back(page.size());
    if (!m_file) {
        m_memory.push_back(page);
        m_memoryBytes += page.size();
        // The new page is already in m_memory, so spill() writes it along with the others and
        // append() must not write it again.
        if (m_memoryBytes > m_memoryLimit)
            spill();
        return;
    }
    // at() moves the file position when it reads, so writing without this seek could overwrite
    // earlier pages.
    if (m_file->pos() != m_fileEnd)
        m_file->seek(m_fileEnd);
    m_offsets.push_back(m_fileEnd);
    if (m_file->write(page) != page.size())
        throw std::runtime_error("Falha ao gravar as páginas do relatório em disco.");
    m_fileEnd += page.size();
}

void PageStore::spill()
{
    m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/report-pages-XXXXXX"));
    if (!m_file->open())
        throw std::runtime_error("Falha ao criar o arquivo temporário das páginas do relatório.");
    for (const QByteArray& page : m_memory) {
        // Offsets are rebuilt from the first page on, so that m_offsets and m_sizes share the page
        // index.
        m_offsets.push_back(m_fileEnd);
        if (m_file->write(page) != page.size())
            throw std::runtime_error("Falha ao gravar as páginas do relatório em disco.");
        m_fileEnd += page.size();
    }
    m_memory.clear();
    m_memory.shrink_to_fit();
    m_memoryBytes = 0;
}

QByteArray PageStore::at(int index) const
{
    if (index < 0 || index >= count())
        return {};
    if (!m_file)
        return m_memory[static_cast<std::size_t>(index)];
    // Reading moves the shared file position despite the const, so calls must not overlap between
    // threads.
    m_file->seek(m_offsets[static_cast<std::size_t>(index)]);
    return m_file->read(m_sizes[static_cast<std::size_t>(index)]);
}

} // namespace report
