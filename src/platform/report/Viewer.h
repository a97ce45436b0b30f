#pragma once
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <memory>

class QScrollArea;

namespace report {

class Document;
class Report;
class ViewerCanvas;

// Shows the pages of a report on the screen, one at a time, in a scroll box. The report is
// attached with setReport(); its runs for the "Screen" device land here. Zoom: the page's width
// fills the view, the whole page is visible, or a percentage of its real size.
class Viewer : public QWidget {
    Q_OBJECT
public:
    enum class ZoomSetting { WholePage, PageWidth, Percentage };

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    void setReport(Report* report);
    Report* report() const { return m_report; }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Pages outside the report go to its first or last page. While the report is still being laid
    // out, its last page is the last one laid out so far, and lastPage() follows the pages to come.
    void gotoPage(int pageNumber);
    // Whether every page of the report shown has been laid out.
    bool isComplete() const;
    // Prints the pages shown, through the print dialog.
    void print();

    // 1-based; 0 while there are no pages.
    int absolutePageNo() const { return m_pageIndex + 1; }
    int pageCount() const;
    QString status() const { return m_status; }

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return m_zoomPercentage; }
    // Sets the percentage and makes it the zoom in force.
    void setZoomPercentage(int percentage);
    // Device pixels per layout unit of the page on screen now.
    double scale() const { return m_scale; }

    QScrollArea* scrollBox() const { return m_scroll; }
    int deadSpace() const { return m_deadSpace; }
    void setDeadSpace(int pixels);
    void setBackgroundColor(const QColor& color);
    void setPageColor(const QColor& color);

signals:
    void pageChanged();
    void statusChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDocument();
    void pageLaidOut(int page);
    void showPage(int index, bool resetScroll);
    void go(int index);
    void relayout();
    void setStatus(const QString& status);
    double scaleForZoom() const;

    QPointer<Report> m_report;
    std::shared_ptr<const Document> m_document;
    QScrollArea* m_scroll;
    ViewerCanvas* m_canvas;
    int m_pageIndex = -1;
    bool m_followLast = false;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    double m_scale = 0;
    int m_deadSpace = 30;
    QColor m_background;
    QColor m_pageColor;
    QString m_status;
    QMetaObject::Connection m_readyConnection;
    QMetaObject::Connection m_progressConnection;
};

} // namespace report
