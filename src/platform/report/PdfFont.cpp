/*
 * Turns one font face into five PDF objects: the composite font, its CID font, the descriptor, the
 * subset font program and the ToUnicode map. The constructor sizes three tables by glyph id
 * (widths, used flags, characters). use() marks glyphs as pages are painted, and write() turns the
 * marks into the subset, its tag, the widths array and the map. So write() has to come after the
 * last use(), since later marks would miss the file.
 */
#include "PdfFont.h"

#include "PdfOutput.h"
#include "PdfSyntax.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// With 2048 units per em, an advance of 1024 becomes 500.
double toThousandths(double fontUnits, int unitsPerEm) { return fontUnits * 1000.0 / unitsPerEm; }

// Four uppercase digits from the high nibble down, so 0x2A gives "002A"; bits above the low 16 are
// dropped.
void appendHex4(QByteArray& out, unsigned value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(kDigits[(value >> shift) & 0xf]);
}

// A name as a PDF name token: letters, digits and a few safe marks; anything else dropped.
QByteArray nameToken(const QString& name)
{
    QByteArray token;
    for (const QChar c : name)
        if (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
            token.append(static_cast<char>(c.unicode()));
    return token.isEmpty() ? QByteArrayLiteral("Font") : token;
}

} // namespace

PdfFont::PdfFont(const QRawFont& raw, int index)
    : m_raw(raw), m_program([&raw](const char* tag) { return raw.fontTable(tag); }), m_name("F" + QByteArray::number(index))
{
    // A negative count is taken as zero; the three tables then stay empty, width() gives 0 and
    // use() ignores every glyph.
    const auto count = static_cast<std::size_t>(std::max(0, m_program.glyphCount()));
    m_used.assign(count, false);
    m_unicode.assign(count, 0);
    m_widths.resize(count);
    for (std::size_t g = 0; g < count; ++g)
        // Three decimals, as written in the widths array.
        m_widths[g] = std::round(toThousandths(m_program.advance(static_cast<int>(g)), m_program.unitsPerEm()) * 1000) / 1000;
}

double PdfFont::width(quint32 glyph) const { return glyph < m_widths.size() ? m_widths[glyph] : 0.0; }

bool PdfFont::used() const { return std::find(m_used.begin(), m_used.end(), true) != m_used.end(); }

QByteArray PdfFont::subsetTag() const
{
    // Six capitals that change with the glyphs kept, as subset fonts are named.
    quint64 h = 1469598103934665603ull;
    // Mixes in the ids of the glyphs, not their shapes, so the same set of glyphs yields the same
    // tag.
    for (std::size_t g = 0; g < m_used.size(); ++g)
        if (m_used[g])
            h = (h ^ g) * 1099511628211ull;
    QByteArray tag;
    for (int i = 0; i < 6; ++i) {
        // Base 26, lowest digit first: a remainder of 0 gives 'A', 25 gives 'Z'.
        tag.append(static_cast<char>('A' + h % 26));
        h /= 26;
    }
    return tag;
}

// Groups each run of consecutive used glyphs under its first id: with 3, 4 and 7 used, the result
// is [3[w3 w4] 7[w7]], with line breaks between groups. Unused glyphs are left out and fall to the
// /DW default.
QByteArray PdfFont::widthsArray() const
{
    QByteArray w("[");
    std::size_t g = 0;
    while (g < m_used.size()) {
        if (!m_used[g]) {
            ++g;
            continue;
        }
        pdfsyntax::append(w, static_cast<long long>(g));
        w.append('[');
        bool first = true;
        for (; g < m_used.size() && m_used[g]; ++g) {
            if (!first)
                w.append(' ');
            first = false;
            pdfsyntax::append(w, m_widths[g], 3);
        }
        w.append("]\n");
    }
    w.append(']');
    return w;
}

QByteArray PdfFont::toUnicodeCMap() const
{
    QByteArray entries;
    int inBlock = 0;
    QByteArray block;
    auto closeBlock = [&] {
        if (inBlock == 0)
            return;
        entries += QByteArray::number(inBlock) + " beginbfchar\n" + block + "endbfchar\n";
        block.clear();
        inBlock = 0;
    };
    for (std::size_t g = 0; g < m_unicode.size(); ++g) {
        const char32_t u = m_unicode[g];
        // Glyphs without a known character, glyph 0 among them, get no entry.
        if (!m_used[g] || u == 0)
            continue;
        block.append('<');
        appendHex4(block, static_cast<unsigned>(g));
        block.append("> <");
        if (u > 0xffff) {
            // Above 0xFFFF the map holds a UTF-16 pair: U+1F600 less 0x10000 is 0xF600, giving
            // D83D and DE00.
            appendHex4(block, 0xd800 + ((u - 0x10000) >> 10));
            appendHex4(block, 0xdc00 + ((u - 0x10000) & 0x3ff));
        } else {
            appendHex4(block, u);
        }
        block.append(">\n");
        // A bfchar block may hold at most 100 entries and its count comes first, so entries gather
        // in block until it is closed.
        if (++inBlock == 100)
            closeBlock();
    }
    closeBlock();
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
           + entries + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

void PdfFont::write(PdfOutput& out, Deflater& deflater)
{
    // All five numbers are taken first because the objects refer to ones written later.
    m_object = out.reserve();
    const int cidFont = out.reserve();
    const int descriptor = out.reserve();
    const int fontFile = out.reserve();
    const int toUnicode = out.reserve();
    const QByteArray baseFont = subsetTag() + '+'
                                + nameToken(m_program.postScriptName().isEmpty()
                                                ? m_raw.familyName() + QLatin1Char('-') + m_raw.styleName()
                                                : m_program.postScriptName());
    const int upem = m_program.unitsPerEm();
    auto scaled = [&](int v) { return static_cast<long long>(std::lround(toThousandths(v, upem))); };

    out.begin(m_object);
    out << "<</Type/Font/Subtype/Type0/BaseFont/" << baseFont << "/Encoding/Identity-H/DescendantFonts[";
    out.ref(cidFont);
    out << "]/ToUnicode";
    out.ref(toUnicode);
    out << ">>";
    out.end();

    out.begin(cidFont);
    out << "<</Type/Font/Subtype/CIDFontType2/BaseFont/" << baseFont
        << "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor";
    out.ref(descriptor);
    // The identity mapping makes each CID a glyph id, so the subset has to keep the face's glyph
    // numbering.
    out << "/CIDToGIDMap/Identity/DW 1000/W" << widthsArray() << ">>";
    out.end();

    int flags = 32; // non-symbolic
    if (m_program.fixedPitch)
        flags |= 1;
    if (m_program.italicAngle != 0)
        flags |= 64;
    QByteArray italicAngle;
    pdfsyntax::append(italicAngle, m_program.italicAngle, 2);
    out.begin(descriptor);
    out << "<</Type/FontDescriptor/FontName/" << baseFont << "/Flags " << flags << "/FontBBox[" << scaled(m_program.xMin) << ' '
        << scaled(m_program.yMin) << ' ' << scaled(m_program.xMax) << ' ' << scaled(m_program.yMax) << "]/ItalicAngle "
        << italicAngle << "/Ascent " << scaled(m_program.ascent) << "/Descent " << scaled(m_program.descent) << "/CapHeight "
        << scaled(m_program.capHeight) << "/StemV " << (m_program.bold ? 120 : 80) << "/FontFile2";
    out.ref(fontFile);
    out << ">>";
    out.end();

    // Length1 is the size of the uncompressed font program, which the stream's own /Length no
    // longer tells once the data is deflated.
    const QByteArray program = m_program.subset(m_used);
    const QByteArray length1 = "/Length1 " + QByteArray::number(program.size());
    out.stream(fontFile, std::string_view(length1.constData(), length1.size()), program.constData(), program.size(), deflater);
    const QByteArray cmap = toUnicodeCMap();
    out.stream(toUnicode, {}, cmap.constData(), cmap.size(), deflater);
}

} // namespace report
