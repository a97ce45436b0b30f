/*
 * Holds pages in encoded form and decodes one when it is asked for. Fonts and images are stored
 * once each and known by index; the lists only grow, so an index handed out stays valid for the
 * pages that use it.
 */
#include "Document.h"

namespace report {

Document::Document(Coord pageWidth, Coord pageHeight) : m_pageWidth(pageWidth), m_pageHeight(pageHeight) {}

int Document::addFont(const FontSpec& font)
{
    const auto it = m_fontIndex.constFind(font);
    if (it != m_fontIndex.constEnd())
        return *it;
    const int index = static_cast<int>(m_fonts.size());
    m_fonts.push_back(font);
    m_fontIndex.insert(font, index);
    return index;
}

int Document::addImage(const QImage& image)
{
    // The key marks shared image data: copies of one QImage match, while equal pictures loaded
    // separately are stored twice.
    const auto it = m_imageIndex.constFind(image.cacheKey());
    if (it != m_imageIndex.constEnd())
        return *it;
    const int index = static_cast<int>(m_images.size());
    m_images.push_back(image);
    m_imageIndex.insert(image.cacheKey(), index);
    return index;
}

void Document::addPage(const Page& page)
{
    QByteArray data;
    page.encode(data);
    m_pages.append(data);
}

const Page& Document::page(int index) const
{
    // The reference returned is to the single cached page, so asking for another index overwrites
    // it. Adding pages leaves earlier ones unchanged, so the cache stays valid.
    if (index != m_cachedIndex) {
        m_cached = Page::decode(m_pages.at(index));
        m_cachedIndex = index;
    }
    return m_cached;
}

QString Document::lateText(LateValue value, int pageNumber) const
{
    switch (value) {
    case LateValue::None: return {};
    case LateValue::PageCount: return m_complete ? QString::number(pageCount()) : QString();
    case LateValue::PageDescription: return pageDescription(pageNumber);
    }
    return {};
}

QString Document::pageDescription(int pageNumber, int pageCount)
{
    return QStringLiteral("Página %1 de %2").arg(pageNumber).arg(pageCount);
}

QString Document::pageDescription(int pageNumber) const
{
    return m_complete ? pageDescription(pageNumber, pageCount()) : QStringLiteral("Página %1").arg(pageNumber);
}

} // namespace report
