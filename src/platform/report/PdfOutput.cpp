/*
 * Writes the file in one forward pass, remembering where each object starts. begin() and finish()
 * take positions from offset(), the bytes already on the device plus those in the buffer, so the
 * output has to pass through writeAll() to be counted. A number comes from reserve(), its object
 * is written by begin() and end() or by stream(), and finish() closes the file with the table of
 * offsets.
 */
#include "PdfOutput.h"

#include "Deflater.h"

#include <QIODevice>
#include <charconv>
#include <stdexcept>

namespace report {

namespace {
constexpr qsizetype kBlock = 1 << 20;
}

PdfOutput::PdfOutput(QIODevice& device) : m_device(device)
{
    m_buffer.reserve(kBlock + kBlock / 4);
    m_offsets.push_back(-1); // object 0 heads the free list
    // 1.5 for the marked text of shaped glyphs; the binary comment tells transfer programs that
    // the file is not text.
    *this << "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
}

int PdfOutput::reserve()
{
    m_offsets.push_back(-1);
    return static_cast<int>(m_offsets.size() - 1);
}

void PdfOutput::begin(int object)
{
    // Taken before the header goes out, as the table must point at "N 0 obj"; a number never
    // reserved makes at() throw.
    m_offsets.at(static_cast<std::size_t>(object)) = offset();
    *this << object << " 0 obj\n";
}

void PdfOutput::end()
{
    *this << "\nendobj\n";
    if (m_buffer.size() >= kBlock)
        flush();
}

void PdfOutput::stream(int object, std::string_view dictionary, const char* data, qsizetype size, Deflater& deflater)
{
    begin(object);
    *this << "<<" << dictionary;
    if (deflater.level() > 0) {
        deflater.compress(data, size, m_packed);
        data = m_packed.constData();
        size = m_packed.size();
        *this << "/Filter/FlateDecode";
    }
    *this << "/Length " << static_cast<long long>(size) << ">>\nstream\n";
    // A large stream skips the buffer; what is already buffered must go out first to keep the byte
    // order.
    if (size > kBlock) {
        flush();
        writeAll(data, size);
    } else {
        m_buffer.append(data, size);
    }
    *this << "\nendstream";
    end();
}

PdfOutput& PdfOutput::operator<<(long long number)
{
    // The longest value, with its sign, takes 20 characters; to_chars adds no terminator.
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, number);
    m_buffer.append(text, r.ptr - text);
    return *this;
}

PdfOutput& PdfOutput::ref(int object) { return *this << ' ' << object << " 0 R"; }

void PdfOutput::finish(int catalog, int info, const QByteArray& id)
{
    // Read before the table is appended, as startxref needs the position of its first byte.
    const qint64 xref = offset();
    const auto count = static_cast<long long>(m_offsets.size());
    *this << "xref\n0 " << count << "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < m_offsets.size(); ++i) {
        if (m_offsets[i] < 0)
            throw std::logic_error("PDF object reserved and never written");
        // Entries are exactly 20 bytes with the offset padded by zeros: 1234 gives "0000001234
        // 00000 n " and a line feed.
        char entry[] = "0000000000 00000 n \n";
        for (qint64 v = m_offsets[i], at = 9; v > 0 && at >= 0; v /= 10, --at)
            entry[at] = static_cast<char>('0' + v % 10);
        m_buffer.append(entry, 20);
        if (m_buffer.size() >= kBlock)
            flush();
    }
    *this << "trailer\n<</Size " << count << "/Root";
    ref(catalog);
    *this << "/Info";
    ref(info);
    *this << "/ID[<" << id << "><" << id << ">]>>\nstartxref\n" << static_cast<long long>(xref) << "\n%%EOF\n";
    flush();
}

void PdfOutput::writeAll(const char* data, qsizetype size)
{
    // A short write (a disk filling up) is tried again, so that the device records why it failed.
    while (size > 0) {
        const qint64 n = m_device.write(data, size);
        if (n <= 0)
            throw std::runtime_error("Falha ao gravar o PDF.");
        data += n;
        size -= n;
        // Only accepted bytes count, so offsets stay right after a short write.
        m_written += n;
    }
}

void PdfOutput::flush()
{
    if (m_buffer.isEmpty())
        return;
    writeAll(m_buffer.constData(), m_buffer.size());
    m_buffer.resize(0); // keeps its capacity
}

} // namespace report
