#pragma once
#include "PdfFont.h"

#include <QHash>
#include <QRgb>
#include <QStringView>
#include <memory>
#include <vector>

namespace report {

class Deflater;
class Document;
class FontMeasure;
class PdfOutput;

// One glyph of a text: its face and size, and where it stands from the text's start on the
// baseline (layout units).
struct PlacedGlyph {
    PdfFont* font = nullptr;
    int size = 0; // font size in layout units
    quint32 glyph = 0;
    double x = 0;
    double y = 0; // below the baseline (0 for nearly every glyph)
};

// The faces a PDF embeds and how each font of a document reaches them. A text is turned into
// glyphs by the engine's own advances (TextMetrics), the same ones the layout measured and the
// painter draws with; texts with characters outside that fast path are shaped as the painter
// shapes them (with the system's fallback fonts).
class PdfFontSet {
public:
    PdfFontSet(const Document& document, PdfOutput& out);
    ~PdfFontSet();

    const FontMeasure& measure(int font);
    QRgb color(int font) const;
    bool underline(int font) const;

    struct Placement {
        double width = 0;    // as the layout measures the text
        bool shaped = false; // glyphs from the shaper: they may not map one to one to characters
    };
    // Glyphs of `text` in document font `font` into `glyphs` (replaced).
    Placement place(int font, QStringView text, std::vector<PlacedGlyph>& glyphs);

    // Faces used so far, in the order of their resource names.
    const std::vector<std::unique_ptr<PdfFont>>& faces() const { return m_faces; }
    // Writes the embeddable faces that pages used.
    void write(Deflater& deflater);

private:
    struct CharGlyph {
        quint32 glyph = 0;
        float advance = 0;
        enum State : quint8 { Unknown, Fast, Shaped } state = Unknown;
    };
    struct FontUse {
        const FontMeasure* measure = nullptr;
        PdfFont* face = nullptr;
        int size = 0;
        QRgb color = 0;
        bool underline = false;
        std::vector<CharGlyph> chars;
    };

    FontUse& use(int font);
    PdfFont* faceFor(const QRawFont& raw);
    Placement shape(FontUse& use, QStringView text, std::vector<PlacedGlyph>& glyphs);

    const Document& m_document;
    PdfOutput& m_out;
    std::vector<std::unique_ptr<FontUse>> m_uses; // by document font index
    std::vector<std::unique_ptr<PdfFont>> m_faces;
    QHash<QString, PdfFont*> m_faceIndex;
};

} // namespace report
