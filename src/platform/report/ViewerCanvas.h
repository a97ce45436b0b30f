#pragma once
#include <QColor>
#include <QWidget>
#include <memory>

namespace report {

class Document;

// The scrolled surface of the viewer: one page on a background, with dead space around it.
class ViewerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ViewerCanvas(QWidget* parent = nullptr);

    void show(std::shared_ptr<const Document> document, int pageIndex, double scale, int deadSpace);
    void setColors(const QColor& background, const QColor& page);
    QSize pixelSize() const { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const Document> m_document;
    int m_pageIndex = -1;
    double m_scale = 0;
    int m_deadSpace = 0;
    QSize m_size;
    QColor m_background;
    QColor m_page;
};

} // namespace report
