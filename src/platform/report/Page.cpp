/*
 * Packs a page's display list into bytes and rebuilds it from them. encode() writes the page
 * number and item count, then for each item a common head followed by fields that depend on its
 * kind. decode() reads the same fields in the same order and widths, so the two must change
 * together. Numbers keep the machine's own byte order, which ties the form to machines of the same
 * endianness.
 */
#include "Page.h"

#include <cstring>

namespace report {

namespace {

// Callers name the type explicitly because sizeof v fixes how many bytes are stored.
template <typename T> void put(QByteArray& out, T v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

// Reads one value and advances p. If too few bytes remain it returns zero and moves p to the end,
// so later reads also give zero and decode()'s loop stops.
template <typename T> T take(const char*& p, const char* end)
{
    T v{};
    if (p + sizeof v <= end) {
        // Copied rather than cast because the position may be unaligned: a text of one character
        // takes 2 bytes and shifts what follows off a 4-byte boundary.
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
    } else {
        p = end;
    }
    return v;
}

} // namespace

void Page::encode(QByteArray& out) const
{
    put<std::int32_t>(out, number);
    put<std::uint32_t>(out, static_cast<std::uint32_t>(items.size()));
    for (const DisplayItem& it : items) {
        put<std::uint8_t>(out, static_cast<std::uint8_t>(it.kind));
        // Alignment takes bits 0-1 and the late value bits 2-3: alignment 2 with late value 1
        // gives 2 | 4 = 6. Neither enum may exceed 3, or it would spill over or be cut by
        // decode()'s masks.
        put<std::uint8_t>(out, static_cast<std::uint8_t>(static_cast<int>(it.alignment) | (static_cast<int>(it.late) << 2)));
        put<std::uint16_t>(out, it.font);
        put<std::int32_t>(out, it.x);
        put<std::int32_t>(out, it.y);
        put<std::int32_t>(out, it.w);
        put<std::int32_t>(out, it.h);
        switch (it.kind) {
        case DisplayItem::Kind::Text: {
            const auto len = static_cast<std::uint32_t>(it.text.size());
            // The length counts UTF-16 units, not bytes: "ab" stores 2 and then 4 bytes, making 28
            // with the 20-byte head and the length itself.
            put<std::uint32_t>(out, len);
            out.append(reinterpret_cast<const char*>(it.text.utf16()), static_cast<qsizetype>(len * sizeof(char16_t)));
            break;
        }
        case DisplayItem::Kind::Line: put<std::uint32_t>(out, it.fill); break;
        case DisplayItem::Kind::Rect:
            put<std::uint32_t>(out, it.fill);
            put<std::uint32_t>(out, it.pen);
            put<std::int32_t>(out, it.penWidth);
            break;
        case DisplayItem::Kind::Image: put<std::int32_t>(out, it.image); break;
        }
    }
}

Page Page::decode(const QByteArray& data)
{
    Page page;
    const char* p = data.constData();
    const char* end = p + data.size();
    page.number = take<std::int32_t>(p, end);
    const auto count = take<std::uint32_t>(p, end);
    page.items.reserve(count);
    // Stops at the end of the data even if the count promises more; an item cut short is still
    // added, with zeros for what it lacks.
    for (std::uint32_t i = 0; i < count && p < end; ++i) {
        DisplayItem it;
        it.kind = static_cast<DisplayItem::Kind>(take<std::uint8_t>(p, end));
        const auto flags = take<std::uint8_t>(p, end);
        it.alignment = static_cast<Alignment>(flags & 0x3);
        it.late = static_cast<LateValue>((flags >> 2) & 0x3);
        it.font = take<std::uint16_t>(p, end);
        it.x = take<std::int32_t>(p, end);
        it.y = take<std::int32_t>(p, end);
        it.w = take<std::int32_t>(p, end);
        it.h = take<std::int32_t>(p, end);
        switch (it.kind) {
        case DisplayItem::Kind::Text: {
            const auto len = take<std::uint32_t>(p, end);
            const auto bytes = static_cast<qsizetype>(len * sizeof(char16_t));
            if (p + bytes <= end) {
                // This constructor copies the characters, so the page does not depend on the byte
                // array afterwards.
                it.text = QString(reinterpret_cast<const QChar*>(p), static_cast<qsizetype>(len));
                p += bytes;
            } else {
                p = end;
            }
            break;
        }
        case DisplayItem::Kind::Line: it.fill = take<std::uint32_t>(p, end); break;
        case DisplayItem::Kind::Rect:
            it.fill = take<std::uint32_t>(p, end);
            it.pen = take<std::uint32_t>(p, end);
            it.penWidth = take<std::int32_t>(p, end);
            break;
        case DisplayItem::Kind::Image: it.image = take<std::int32_t>(p, end); break;
        }
        page.items.push_back(std::move(it));
    }
    return page;
}

} // namespace report
