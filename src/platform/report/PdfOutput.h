#pragma once
#include <QByteArray>
#include <string_view>
#include <vector>

class QIODevice;

namespace report {

class Deflater;

// The object layer of a PDF file: numbered objects written one after the other into a device,
// their offsets kept for the cross-reference table. Output is gathered in a buffer and written in
// large blocks; a failed write throws (the device keeps its reason).
class PdfOutput {
public:
    explicit PdfOutput(QIODevice& device);

    // A new object number, to refer to an object before it is written.
    int reserve();
    // "N 0 obj" of a reserved object; the object's text follows, then end().
    void begin(int object);
    void end();
    // A whole stream object: `dictionary` holds the entries other than /Length and /Filter
    // (without << >>). The data is compressed by `deflater` unless its level is 0.
    void stream(int object, std::string_view dictionary, const char* data, qsizetype size, Deflater& deflater);

    PdfOutput& operator<<(std::string_view text)
    {
        m_buffer.append(text.data(), static_cast<qsizetype>(text.size()));
        return *this;
    }
    PdfOutput& operator<<(const char* text) { return *this << std::string_view(text); }
    PdfOutput& operator<<(const QByteArray& text)
    {
        m_buffer.append(text);
        return *this;
    }
    PdfOutput& operator<<(char c)
    {
        m_buffer.append(c);
        return *this;
    }
    PdfOutput& operator<<(long long number);
    PdfOutput& operator<<(int number) { return *this << static_cast<long long>(number); }
    // " N 0 R"
    PdfOutput& ref(int object);

    // Cross-reference table and trailer; everything is written to the device.
    void finish(int catalog, int info, const QByteArray& id);

private:
    void flush();
    void writeAll(const char* data, qsizetype size);
    qint64 offset() const { return m_written + m_buffer.size(); }

    QIODevice& m_device;
    QByteArray m_buffer;
    QByteArray m_packed;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets; // by object number; -1 until written
};

} // namespace report
