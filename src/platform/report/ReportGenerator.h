#pragma once
#include "BandLayouter.h"
#include "Document.h"
#include "LayoutState.h"
#include "Page.h"
#include "RowCopy.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QHash>
#include <climits>
#include <memory>
#include <vector>

namespace report {

class Band;
class DataPipeline;
class Group;
class Report;

// Turns a report and its rows into pages of display items. Reads the pipeline once; space for the
// page footer is kept free before anything else is placed; group headers marked for reprinting
// are replayed under the page header of each new page while their group runs on; a group kept
// together is moved whole to the next page when it overflows, unless it already starts the page;
// group headers are kept with the first line of their group in the same way; a band kept with the
// previous one (a total) takes the line before it along rather than open a page alone.
class ReportGenerator : private LayoutState {
public:
    explicit ReportGenerator(Report& report);
    ~ReportGenerator() override;

    std::shared_ptr<Document> run();

private:
    struct Mark {
        bool valid = false;
        int page = 0;
        std::size_t item = 0;
        Coord y = 0;
        int firstLevel = 0;
    };
    struct CalcState {
        decimal::Decimal sum;
        long long count = 0;
    };
    struct Suppression {
        QString last;
        bool valid = false;
        int page = 0;
        std::size_t item = 0;
    };

    // LayoutState
    Document& document() override { return *m_doc; }
    const RowCopy& row() const override { return *m_printing; }
    int fieldIndexOf(const Component* component) const override;
    bool isRepeated(const DBText* text, const QString& value) const override;
    QString calcText(const DBCalc* calc) const override;
    int pageNumber() const override { return m_pageNumber; }
    QDateTime printDateTime() const override { return m_printDateTime; }
    Coord originX() const override;

    void resolveFields();
    void printRows();
    int breakLevel(const RowCopy& before, const RowCopy& now) const;
    void openGroups(int from);
    void closeGroups(int downTo);
    void resetGroupState(const Group* group);
    void accumulate();

    void startPage();
    void finishPage();
    Coord placeFixed(Band& band, Coord y);
    void placeBand(Band& band);
    void place(const LaidOutBand& laid);
    void splitPlace(const LaidOutBand& laid);
    bool moveKeepBlock();
    bool moveLastLine();
    void moveBlock(const Mark& mark);
    Mark lineStart() const;
    void remember(const LaidOutBand& laid, std::size_t firstItem);
    void setPrinting(const RowCopy* row);
    void reportProgress();

    static constexpr qint64 kRowsBetweenReports = 256; // a power of two

    Report& m_report;
    DataPipeline* m_pipeline;
    std::shared_ptr<Document> m_doc;
    BandLayouter m_layouter;
    QDateTime m_printDateTime;

    RowCopy m_rowA;
    RowCopy m_rowB;
    RowCopy* m_current = &m_rowA;
    RowCopy* m_previous = &m_rowB;
    const RowCopy* m_printing = &m_rowA;

    QHash<const Component*, int> m_fieldIndex;
    std::vector<int> m_breakFields;
    std::vector<const DBCalc*> m_calcs;
    std::vector<const DBText*> m_suppressing;
    QHash<const DBCalc*, CalcState> m_calcState;
    QHash<const DBText*, Suppression> m_suppression;

    Page m_page;
    int m_pageNumber = 0;
    qint64 m_rowsRead = 0;
    Coord m_y = 0;
    Coord m_contentTop = 0;
    Coord m_bottomLimit = 0;
    int m_openLevels = 0;
    int m_reprintLimit = INT_MAX;
    bool m_openingRow = false;
    bool m_keepHeaders = false; // the first line of groups just opened is being placed
    int m_levelOpening = 0;
    Mark m_rowStart;
    Mark m_lastLine; // where the last band not kept with the previous one begins, with what it needs
    std::vector<Mark> m_keepMarks;
};

} // namespace report
