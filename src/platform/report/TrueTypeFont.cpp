/*
 * Parses the tables of a TrueType font and writes a reduced font program from them. The
 * constructor reads and checks the tables once, and m_valid becomes true only at its end; until
 * then the glyph methods return empty results. subset() follows composite glyphs through
 * components(), copies outlines through outline(), and rebuilds the glyph, offset and metric
 * tables so that they agree with each other. The helpers read and write big-endian numbers, as the
 * format requires.
 */
#include "TrueTypeFont.h"

#include <QtEndian>

#include <algorithm>
#include <map>

namespace report {

namespace {

// Not inlined: GCC's bounds warning cannot follow the size check into callers' empty tables.
[[gnu::noinline]] quint16 u16(const QByteArray& d, qsizetype at)
{
    // Reads outside the table give 0, so parsing code can follow offsets from the font without
    // testing each one.
    if (at < 0 || at + 2 > d.size())
        return 0;
    return qFromBigEndian<quint16>(d.constData() + at);
}

qint16 s16(const QByteArray& d, qsizetype at) { return static_cast<qint16>(u16(d, at)); }

quint32 u32(const QByteArray& d, qsizetype at) { return (static_cast<quint32>(u16(d, at)) << 16) | u16(d, at + 2); }

void put16(QByteArray& d, quint16 v)
{
    d.append(static_cast<char>(v >> 8));
    d.append(static_cast<char>(v & 0xff));
}

void put32(QByteArray& d, quint32 v)
{
    put16(d, static_cast<quint16>(v >> 16));
    put16(d, static_cast<quint16>(v & 0xffff));
}

void set32(QByteArray& d, qsizetype at, quint32 v)
{
    // Overwrites four existing bytes; the caller makes sure that at + 4 is within the array.
    d[at] = static_cast<char>(v >> 24);
    d[at + 1] = static_cast<char>((v >> 16) & 0xff);
    d[at + 2] = static_cast<char>((v >> 8) & 0xff);
    d[at + 3] = static_cast<char>(v & 0xff);
}

quint32 checksum(const QByteArray& d)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < d.size(); i += 4) {
        quint32 word = 0;
        // Bytes past the end count as zero, so a table has the same sum before and after padTo4().
        // The sum wraps at 32 bits, as the format defines it.
        for (qsizetype j = 0; j < 4; ++j)
            word = (word << 8) | (i + j < d.size() ? static_cast<uchar>(d[i + j]) : 0u);
        sum += word;
    }
    return sum;
}

void padTo4(QByteArray& d)
{
    while (d.size() % 4)
        d.append('\0');
}

enum ComponentFlag : quint16 {
    ArgsAreWords = 0x1,
    HaveScale = 0x8,
    MoreComponents = 0x20,
    HaveXYScale = 0x40,
    HaveTwoByTwo = 0x80,
    HaveInstructions = 0x100,
};

// Where the component record at `at` ends.
qsizetype componentEnd(quint16 flags, qsizetype at)
{
    // Four bytes hold the flags and glyph id, then come two arguments and at most one transform.
    // With flags 0x29 (word arguments, one scale, more to come) a record at 10 ends at 10 + 8 + 2
    // = 20.
    at += 4 + ((flags & ArgsAreWords) ? 4 : 2);
    if (flags & HaveScale)
        at += 2;
    else if (flags & HaveXYScale)
        at += 4;
    else if (flags & HaveTwoByTwo)
        at += 8;
    return at;
}

// A glyph without its hinting instructions. PDF viewers scale the outlines themselves, and the
// font's hinting programs are left out with them, which halves a subset.
QByteArray withoutInstructions(const QByteArray& g)
{
    if (g.size() < 12)
        return g;
    const int contours = s16(g, 0);
    if (contours >= 0) {
        // The instruction length follows the 10-byte header and one 16-bit end point per contour.
        // With 2 contours it is at 14; if it says 30, bytes 0 to 13 are kept, a zero length is
        // written and copying resumes at 46.
        const qsizetype lengthAt = 10 + 2 * qsizetype(contours);
        const qsizetype length = u16(g, lengthAt);
        // A length that runs past the data leaves the glyph as it was.
        if (lengthAt + 2 + length > g.size())
            return g;
        QByteArray out = g.left(lengthAt);
        put16(out, 0);
        out.append(g.constData() + lengthAt + 2 + length, g.size() - lengthAt - 2 - length);
        return out;
    }
    // A composite glyph has its instructions after the last component, so clearing the flag in
    // each record and cutting the tail removes them.
    QByteArray out = g;
    qsizetype at = 10;
    quint16 flags = MoreComponents;
    while ((flags & MoreComponents) && at + 4 <= out.size()) {
        flags = u16(out, at);
        const quint16 kept = flags & ~HaveInstructions;
        out[at] = static_cast<char>(kept >> 8);
        out[at + 1] = static_cast<char>(kept & 0xff);
        at = componentEnd(flags, at);
    }
    // The last record may claim to end beyond the data, hence the minimum.
    out.truncate(std::min(at, out.size()));
    return out;
}

// The PostScript name (name id 6), from a Windows Unicode record or else a Macintosh Roman one.
QString postScriptNameOf(const QByteArray& name)
{
    const int count = u16(name, 2);
    const int strings = u16(name, 4);
    QString mac;
    for (int i = 0; i < count; ++i) {
        // Records are 12 bytes each after a 6-byte header; text offsets count from the start of
        // the string storage.
        const qsizetype r = 6 + 12 * i;
        if (u16(name, r + 6) != 6)
            continue;
        const int platform = u16(name, r);
        const qsizetype length = u16(name, r + 8);
        const qsizetype at = strings + u16(name, r + 10);
        if (at + length > name.size())
            continue;
        // A UTF-16 name is returned at once, while a Macintosh one is only remembered in case no
        // UTF-16 record follows.
        if (platform == 3 || platform == 0) {
            QString s;
            for (qsizetype j = 0; j + 1 < length; j += 2)
                s.append(QChar(u16(name, at + j)));
            return s;
        }
        if (platform == 1 && mac.isEmpty())
            mac = QString::fromLatin1(name.constData() + at, length);
    }
    return mac;
}

} // namespace

TrueTypeFont::TrueTypeFont(const TableReader& read)
{
    m_head = read("head");
    m_hhea = read("hhea");
    m_maxp = read("maxp");
    m_hmtx = read("hmtx");
    m_glyf = read("glyf");
    const QByteArray loca = read("loca");
    // These minimum sizes cover the fixed offsets read below and the bytes that subset() patches
    // in head, hhea and maxp.
    if (m_head.size() < 54 || m_hhea.size() < 36 || m_maxp.size() < 6 || m_glyf.isEmpty() || loca.isEmpty())
        return;

    m_unitsPerEm = std::max<int>(16, u16(m_head, 18));
    xMin = s16(m_head, 36);
    yMin = s16(m_head, 38);
    xMax = s16(m_head, 40);
    yMax = s16(m_head, 42);
    bold = (u16(m_head, 44) & 1) != 0;
    const bool longOffsets = s16(m_head, 50) != 0;
    m_glyphCount = u16(m_maxp, 4);
    ascent = s16(m_hhea, 4);
    descent = s16(m_hhea, 6);
    // Stands in for the capital height when the OS/2 table is missing, too short or older than
    // version 2, which introduced that field.
    capHeight = ascent;

    const QByteArray os2 = read("OS/2");
    if (os2.size() >= 90 && u16(os2, 0) >= 2)
        capHeight = s16(os2, 88);
    const QByteArray post = read("post");
    if (post.size() >= 16) {
        // The angle is a signed 16.16 fixed-point number: 0xFFF40000 becomes -12.0.
        italicAngle = static_cast<qint32>(u32(post, 4)) / 65536.0;
        fixedPitch = u32(post, 12) != 0;
    }
    m_postScriptName = postScriptNameOf(read("name"));

    m_loca.resize(static_cast<std::size_t>(m_glyphCount) + 1);
    // The short format stores half of each offset, so a stored 100 means byte 200.
    for (int i = 0; i <= m_glyphCount; ++i)
        m_loca[static_cast<std::size_t>(i)] = longOffsets ? u32(loca, 4 * i) : 2u * u16(loca, 2 * i);
    // Offsets must not decrease or pass the end of glyf; outline() relies on this when it
    // subtracts and points into the table without further checks. An offset missing from a short
    // loca table reads as 0 and fails here once a larger one precedes it.
    for (int i = 0; i < m_glyphCount; ++i)
        if (m_loca[i] > m_loca[i + 1] || m_loca[i + 1] > static_cast<quint32>(m_glyf.size()))
            return;

    const int metrics = std::max(1, std::min<int>(u16(m_hhea, 34), m_glyphCount));
    if (m_hmtx.size() < 4 * metrics)
        return;
    m_advances.resize(static_cast<std::size_t>(m_glyphCount));
    // Glyphs beyond the last full metric share its advance: with 3 metrics, glyph 7 reads record
    // 2, at byte 8.
    for (int i = 0; i < m_glyphCount; ++i)
        m_advances[static_cast<std::size_t>(i)] = u16(m_hmtx, 4 * std::min(i, metrics - 1));
    m_valid = m_glyphCount > 0;
}

int TrueTypeFont::advance(int glyph) const
{
    if (!m_valid || glyph < 0 || glyph >= m_glyphCount)
        return 0;
    return m_advances[static_cast<std::size_t>(glyph)];
}

QByteArray TrueTypeFont::outline(int glyph) const
{
    if (!m_valid || glyph < 0 || glyph >= m_glyphCount)
        return {};
    const quint32 from = m_loca[static_cast<std::size_t>(glyph)];
    const quint32 to = m_loca[static_cast<std::size_t>(glyph) + 1];
    // The result points into m_glyf without copying, so it must not be used after this font is
    // destroyed.
    return QByteArray::fromRawData(m_glyf.constData() + from, static_cast<qsizetype>(to - from));
}

std::vector<int> TrueTypeFont::components(int glyph) const
{
    std::vector<int> parts;
    if (!m_valid || glyph < 0 || glyph >= m_glyphCount)
        return parts;
    const QByteArray g = outline(glyph);
    // A negative contour count marks a composite glyph. Only its direct parts are listed; subset()
    // follows the nested ones.
    if (g.size() < 10 || s16(g, 0) >= 0)
        return parts;
    qsizetype at = 10;
    quint16 flags = MoreComponents;
    while ((flags & MoreComponents) && at + 4 <= g.size()) {
        flags = u16(g, at);
        parts.push_back(u16(g, at + 2));
        at = componentEnd(flags, at);
    }
    return parts;
}

QByteArray TrueTypeFont::subset(std::vector<bool> used) const
{
    if (!m_valid)
        return {};
    used.resize(static_cast<std::size_t>(m_glyphCount), false);
    used[0] = true; // .notdef
    // Composite glyphs keep what they are built from.
    std::vector<int> pending;
    for (int i = 0; i < m_glyphCount; ++i)
        if (used[static_cast<std::size_t>(i)])
            pending.push_back(i);
    // A glyph is marked before it is queued, so it is queued at most once and the loop ends even
    // if composites refer to each other in a circle.
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        for (const int part : components(g))
            if (part < m_glyphCount && !used[static_cast<std::size_t>(part)]) {
                used[static_cast<std::size_t>(part)] = true;
                pending.push_back(part);
            }
    }

    // Glyphs after the last one used are dropped; the ones before keep their ids.
    int count = m_glyphCount;
    // If the highest glyph used is 50, count becomes 51.
    while (count > 1 && !used[static_cast<std::size_t>(count - 1)])
        --count;
    QByteArray glyf;
    std::vector<quint32> offsets;
    offsets.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        // An unused glyph adds no data, so its offset equals the next one, which is how the format
        // marks an empty glyph.
        offsets.push_back(static_cast<quint32>(glyf.size()));
        if (used[static_cast<std::size_t>(i)]) {
            glyf.append(withoutInstructions(outline(i)));
            padTo4(glyf);
        }
    }
    offsets.push_back(static_cast<quint32>(glyf.size()));
    // Short offsets are halved into 16 bits. Padding keeps every offset a multiple of 4, so the
    // largest here is 131068, stored as 65534.
    const bool shortOffsets = glyf.size() < 0x20000;
    QByteArray loca;
    for (const quint32 offset : offsets) {
        if (shortOffsets)
            put16(loca, static_cast<quint16>(offset / 2));
        else
            put32(loca, offset);
    }

    // Every kept glyph gets a full metric (advance and left side bearing).
    const int metrics = std::max(1, std::min<int>(u16(m_hhea, 34), m_glyphCount));
    QByteArray hmtx;
    for (int i = 0; i < count; ++i) {
        put16(hmtx, m_advances[static_cast<std::size_t>(i)]);
        // Past the full metrics only side bearings are stored: with 3 metrics, glyph 5 has its
        // bearing at 12 + 2 * 2 = 16.
        put16(hmtx, u16(m_hmtx, i < metrics ? 4 * i + 2 : 4 * metrics + 2 * (i - metrics)));
    }
    QByteArray hhea = m_hhea;
    // The metric count and the glyph count in maxp must both equal count, to match the hmtx and
    // loca just built.
    hhea[34] = static_cast<char>(count >> 8);
    hhea[35] = static_cast<char>(count & 0xff);
    QByteArray maxp = m_maxp;
    maxp[4] = static_cast<char>(count >> 8);
    maxp[5] = static_cast<char>(count & 0xff);

    QByteArray head = m_head;
    // The field must be zero while the checksums of head and of the whole font are taken.
    set32(head, 8, 0); // checksum adjustment, set below
    head[50] = 0;
    head[51] = shortOffsets ? 0 : 1;

    // The map sorts by tag, the order the table directory requires, and both loops below walk it
    // alike, so the offsets written match the data appended.
    std::map<QByteArray, QByteArray> tables{{"glyf", glyf}, {"head", head}, {"hhea", hhea},
                                            {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}};
    const auto tableCount = static_cast<quint16>(tables.size());
    quint16 power = 1;
    quint16 log2 = 0;
    // The directory header holds values for a binary search: 6 tables give power 4 and log2 2, so
    // 64, 2 and 32 are written.
    while (power * 2 <= tableCount) {
        power *= 2;
        ++log2;
    }
    QByteArray font;
    put32(font, 0x00010000);
    put16(font, tableCount);
    put16(font, static_cast<quint16>(power * 16));
    put16(font, log2);
    put16(font, static_cast<quint16>(tableCount * 16 - power * 16));
    quint32 offset = 12 + 16u * tableCount;
    qsizetype headOffset = 0;
    for (const auto& [tag, data] : tables) {
        font.append(tag);
        put32(font, checksum(data));
        put32(font, offset);
        put32(font, static_cast<quint32>(data.size()));
        if (tag == "head")
            headOffset = offset;
        // Rounds up as padTo4() does below: a 54-byte head takes 56 bytes. The two must stay in
        // step or later offsets go wrong.
        offset += static_cast<quint32>((data.size() + 3) & ~3);
    }
    for (const auto& [tag, data] : tables) {
        font.append(data);
        padTo4(font);
    }
    // The adjustment makes the sum over the finished font equal the constant 0xB1B0AFBA. The
    // checksum is taken before set32() writes, while the field is still zero.
    set32(font, headOffset + 8, 0xB1B0AFBAu - checksum(font));
    return font;
}

} // namespace report
