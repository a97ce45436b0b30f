#pragma once
#include <QStringView>
#include <charconv>
#include <cmath>

namespace report::pdfsyntax {

// Small pieces of PDF syntax, appended to a byte buffer (QByteArray or std::string).

// Appends a number as PDF writes it: plain digits, at most `decimals` decimals, no trailing zeros
// and no exponent ("12", "-0.5", "0.283"); up to 11 decimals.
template <typename Out> void append(Out& out, double value, int decimals)
{
    static constexpr long long kScale[] = {1,       10,       100,       1000,       10000,       100000,
                                           1000000, 10000000, 100000000, 1000000000, 10000000000, 100000000000};
    const long long scale = kScale[decimals];
    long long n = std::llround(value * static_cast<double>(scale));
    char text[40];
    char* p = text;
    if (n < 0) {
        *p++ = '-';
        n = -n;
    }
    p = std::to_chars(p, text + sizeof text, n / scale).ptr;
    long long fraction = n % scale;
    if (fraction != 0) {
        int digits = decimals;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        *p++ = '.';
        char* end = p + digits;
        for (char* q = end; q > p;) {
            *--q = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        p = end;
    }
    out.append(text, p - text);
}

template <typename Out> void append(Out& out, long long value)
{
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, value);
    out.append(text, r.ptr - text);
}

// Appends a text string as UTF-16 with its byte order mark, in hexadecimal ("<FEFF0041>").
template <typename Out> void appendText(Out& out, QStringView text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out.append("<FEFF", 5);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char hex[4] = {kDigits[(u >> 12) & 0xf], kDigits[(u >> 8) & 0xf], kDigits[(u >> 4) & 0xf], kDigits[u & 0xf]};
        out.append(hex, 4);
    }
    out.append(">", 1);
}

} // namespace report::pdfsyntax
