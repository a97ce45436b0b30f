#pragma once
#include <QByteArray>
#include <memory>

namespace report {

// Compresses blocks into zlib streams (a PDF's FlateDecode), reusing one compressor so that a
// long run of page streams does not set it up again for each page.
class Deflater {
public:
    // Level 1 is the fast one; 0 stores the data as it is (readable output, for tests).
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    int level() const { return m_level; }
    // `out` is replaced by the zlib stream of [data, data + size).
    void compress(const char* data, qsizetype size, QByteArray& out);

private:
    struct Stream;
    int m_level;
    std::unique_ptr<Stream> m_stream;
};

} // namespace report
