#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace report {

// The parts of a TrueType font program that a PDF needs: its metrics and glyph widths, and a copy
// of the program that keeps only the outlines of the glyphs a document uses. Glyph ids stay as
// they are (unused glyphs are left empty, those after the last used one dropped), so text can
// name glyphs by their ids in the font.
class TrueTypeFont {
public:
    // Gives a table of the font by its four-letter tag; empty when the font has none.
    using TableReader = std::function<QByteArray(const char* tag)>;

    explicit TrueTypeFont(const TableReader& read);

    // False for fonts without TrueType outlines (or with broken tables).
    bool isValid() const { return m_valid; }
    int glyphCount() const { return m_valid ? m_glyphCount : 0; }
    int unitsPerEm() const { return m_unitsPerEm; }
    // Advance width of a glyph in font units.
    int advance(int glyph) const;
    QString postScriptName() const { return m_postScriptName; }

    // Font box and vertical metrics in font units.
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int ascent = 0, descent = 0, capHeight = 0;
    double italicAngle = 0;
    bool fixedPitch = false;
    bool bold = false;

    // A glyph's outline data as the font stores it (empty for an empty glyph).
    QByteArray outline(int glyph) const;
    // The glyphs a composite glyph is built from (empty for a simple glyph).
    std::vector<int> components(int glyph) const;
    // The font program with only the outlines of the glyphs in `used` (and of those they are built
    // from, and of glyph 0), without hinting.
    QByteArray subset(std::vector<bool> used) const;

private:
    bool m_valid = false;
    int m_glyphCount = 0;
    int m_unitsPerEm = 1000;
    QString m_postScriptName;
    std::vector<quint16> m_advances;
    std::vector<quint32> m_loca; // glyphCount + 1 offsets into glyf
    QByteArray m_head, m_hhea, m_maxp, m_hmtx, m_glyf;
};

} // namespace report
