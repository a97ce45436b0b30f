#pragma once
#include "FontSpec.h"
#include "Page.h"
#include "PageStore.h"
#include "Units.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace report {

// A laid-out report: its pages as display lists, the fonts and images they refer to, and the
// facts that late values need (page count, time of the run).
class Document {
public:
    Document(Coord pageWidth, Coord pageHeight);

    Coord pageWidth() const { return m_pageWidth; }
    Coord pageHeight() const { return m_pageHeight; }

    int addFont(const FontSpec& font);
    const FontSpec& font(int index) const { return m_fonts.at(static_cast<std::size_t>(index)); }
    int fontCount() const { return static_cast<int>(m_fonts.size()); }

    int addImage(const QImage& image);
    const QImage& image(int index) const { return m_images.at(static_cast<std::size_t>(index)); }
    int imageCount() const { return static_cast<int>(m_images.size()); }

    void addPage(const Page& page);
    int pageCount() const { return m_pages.count(); }
    // 0-based; the last page asked for is kept decoded.
    const Page& page(int index) const;
    bool pagesSpilled() const { return m_pages.spilled(); }

    // Whether every page has been laid out. Pages can be shown while the rest is still being laid
    // out; until then the page count is unknown and late values that need it say so.
    bool isComplete() const { return m_complete; }
    void setComplete(bool complete) { m_complete = complete; }

    QDateTime printDateTime() const { return m_printDateTime; }
    void setPrintDateTime(const QDateTime& when) { m_printDateTime = when; }

    // Text of a late value on page `pageNumber` (1-based).
    QString lateText(LateValue value, int pageNumber) const;
    static QString pageDescription(int pageNumber, int pageCount);
    // "Página N de M" once the count is known, a plain "Página N" until then.
    QString pageDescription(int pageNumber) const;

private:
    Coord m_pageWidth;
    Coord m_pageHeight;
    std::vector<FontSpec> m_fonts;
    QHash<FontSpec, int> m_fontIndex;
    std::vector<QImage> m_images;
    QHash<qint64, int> m_imageIndex;
    PageStore m_pages;
    QDateTime m_printDateTime;
    bool m_complete = true;
    mutable int m_cachedIndex = -1;
    mutable Page m_cached;
};

} // namespace report
