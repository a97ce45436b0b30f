#pragma once
#include "TrueTypeFont.h"

#include <QByteArray>
#include <QRawFont>
#include <vector>

namespace report {

class Deflater;
class PdfOutput;

// One font face embedded in a PDF: a composite font (Type0, Identity-H) over a TrueType CIDFont
// whose CIDs are the face's glyph ids. It records the glyphs the pages use and what text each
// stands for; at the end it writes the font with only those glyphs, their widths and a ToUnicode
// map, so the text stays selectable and searchable.
class PdfFont {
public:
    PdfFont(const QRawFont& raw, int index);

    // False when the face has no TrueType outlines: its glyphs are then drawn as paths.
    bool embeddable() const { return m_program.isValid(); }
    const QRawFont& raw() const { return m_raw; }
    // The font's object number, once written.
    int object() const { return m_object; }
    // Resource name without the slash ("F0").
    const QByteArray& name() const { return m_name; }

    // Width of a glyph in thousandths of the font size, exactly as the PDF states it.
    double width(quint32 glyph) const;
    // Records that `glyph` is drawn for the character `unicode` (0: unknown).
    void use(quint32 glyph, char32_t unicode)
    {
        if (glyph >= m_used.size())
            return;
        m_used[glyph] = true;
        if (m_unicode[glyph] == 0 && glyph != 0)
            m_unicode[glyph] = unicode;
    }
    bool used() const;

    // The font's objects (written once, after the pages).
    void write(PdfOutput& out, Deflater& deflater);

private:
    QByteArray subsetTag() const;
    QByteArray widthsArray() const;
    QByteArray toUnicodeCMap() const;

    QRawFont m_raw;
    TrueTypeFont m_program;
    int m_object = 0;
    QByteArray m_name;
    std::vector<double> m_widths;
    std::vector<bool> m_used;
    std::vector<char32_t> m_unicode;
};

} // namespace report
