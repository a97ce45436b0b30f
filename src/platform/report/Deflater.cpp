/*
 * Keeps one zlib state for the object's life; each call resets it and writes a complete stream.
 * Calls on one object share that state, so they must not overlap.
 */
#include "Deflater.h"

#include <stdexcept>
#include <zlib.h>

namespace report {

struct Deflater::Stream {
    z_stream z{};
};

Deflater::Deflater(int level) : m_level(level), m_stream(std::make_unique<Stream>())
{
    if (deflateInit(&m_stream->z, level) != Z_OK)
        throw std::runtime_error("Falha ao iniciar a compressão do PDF.");
}

Deflater::~Deflater() { deflateEnd(&m_stream->z); }

void Deflater::compress(const char* data, qsizetype size, QByteArray& out)
{
    z_stream& z = m_stream->z;
    deflateReset(&z);
    // With room for the worst case, a single deflate call with Z_FINISH can end the stream;
    // anything but Z_STREAM_END is therefore an error.
    const auto bound = static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(size)));
    if (out.size() < bound)
        out.resize(bound);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("Falha ao comprimir o PDF.");
    // total_out restarts at zero with each reset.
    out.truncate(static_cast<qsizetype>(z.total_out));
}

} // namespace report
