#include "ReportGenerator.h"

#include "DBCalc.h"
#include "DBText.h"
#include "Report.h"

#include <algorithm>
#include <stdexcept>

namespace report {

namespace {

std::vector<Band*> bandsOf(Report& report)
{
    std::vector<Band*> bands{report.pageHeader()};
    for (const auto& g : report.groups())
        bands.push_back(g->header());
    bands.push_back(report.detail());
    for (auto it = report.groups().rbegin(); it != report.groups().rend(); ++it)
        bands.push_back((*it)->footer());
    bands.push_back(report.summary());
    bands.push_back(report.pageFooter());
    return bands;
}

bool sameValue(const RowCopy& a, const RowCopy& b, int field)
{
    const QString da = a.decimalText(field);
    const QString db = b.decimalText(field);
    if (!da.isEmpty() || !db.isEmpty())
        return da == db;
    const QVariant va = a.value(field);
    const QVariant vb = b.value(field);
    if (va.isNull() || vb.isNull())
        return va.isNull() == vb.isNull();
    return va == vb;
}

} // namespace

ReportGenerator::ReportGenerator(Report& report) : m_report(report), m_pipeline(report.pipeline()), m_layouter(*this) {}

ReportGenerator::~ReportGenerator() { m_report.setRowCopy(nullptr); }

Coord ReportGenerator::originX() const { return m_report.marginLeft(); }

int ReportGenerator::fieldIndexOf(const Component* component) const { return m_fieldIndex.value(component, -1); }

bool ReportGenerator::isRepeated(const DBText* text, const QString& value) const
{
    const auto it = m_suppression.constFind(text);
    return it != m_suppression.constEnd() && it->valid && it->page == m_pageNumber && it->last == value;
}

QString ReportGenerator::calcText(const DBCalc* calc) const
{
    const CalcState state = m_calcState.value(calc);
    if (calc->function() == DBCalc::Function::Count)
        return calc->displayFormat().format(QVariant(state.count));
    return calc->displayFormat().format(QVariant(), QString::fromStdString(state.sum.toString()));
}

void ReportGenerator::resolveFields()
{
    auto indexOf = [this](const QString& field) {
        if (!m_pipeline)
            return -1;
        const int i = m_pipeline->fieldIndex(field);
        if (i < 0)
            throw std::runtime_error(
                QStringLiteral("Campo '%1' não existe no pipeline '%2'.").arg(field, m_pipeline->userName()).toStdString());
        return i;
    };
    for (Band* band : bandsOf(m_report)) {
        for (const auto& c : band->components()) {
            if (auto* text = dynamic_cast<const DBText*>(c.get())) {
                m_fieldIndex.insert(text, indexOf(text->field()));
                if (text->suppressRepeatedValues())
                    m_suppressing.push_back(text);
            } else if (auto* calc = dynamic_cast<const DBCalc*>(c.get())) {
                m_fieldIndex.insert(calc, indexOf(calc->field()));
                m_calcs.push_back(calc);
            }
        }
    }
    for (const auto& g : m_report.groups())
        m_breakFields.push_back(indexOf(g->breakField()));
    m_keepMarks.assign(m_report.groups().size(), Mark());
}

std::shared_ptr<Document> ReportGenerator::run()
{
    m_doc = std::make_shared<Document>(m_report.pageWidth(), m_report.pageHeight());
    m_doc->setComplete(false);
    m_report.m_document = m_doc; // its first pages can be shown while the rest is laid out
    m_printDateTime = QDateTime::currentDateTime();
    m_doc->setPrintDateTime(m_printDateTime);
    resolveFields();

    struct CloseAtEnd {
        DataPipeline* pipeline;
        ~CloseAtEnd()
        {
            if (pipeline && pipeline->closeDataSource())
                pipeline->close();
        }
    } closeAtEnd{m_pipeline};

    if (m_pipeline) {
        m_pipeline->open();
        m_pipeline->first();
    }
    setPrinting(m_current);
    if (m_report.beforePrint())
        m_report.beforePrint()();
    startPage();
    printRows();
    placeBand(*m_report.summary());
    finishPage();
    m_doc->setComplete(true);
    return m_doc;
}

void ReportGenerator::reportProgress()
{
    if (m_report.progress())
        m_report.progress()(RunProgress{RunProgress::Phase::Layout, m_doc->pageCount(), m_rowsRead, 0, 0});
}

void ReportGenerator::setPrinting(const RowCopy* row)
{
    m_printing = row;
    m_report.setRowCopy(row);
}

void ReportGenerator::printRows()
{
    if (!m_pipeline)
        return;
    const int levels = static_cast<int>(m_report.groups().size());
    bool first = true;
    while (!m_pipeline->eof()) {
        m_current->capture(*m_pipeline);
        const int level = first ? 0 : breakLevel(*m_previous, *m_current);
        if (!first && level < levels) {
            setPrinting(m_previous);
            closeGroups(level);
        }
        setPrinting(m_current);
        if (level < levels)
            openGroups(level);
        accumulate();
        // The headers just opened stay with this first line of their groups: when it does not fit
        // under them, they move to the next page with it.
        m_keepHeaders = level < levels;
        placeBand(*m_report.detail());
        m_keepHeaders = false;
        std::swap(m_current, m_previous);
        m_pipeline->next();
        first = false;
        if ((++m_rowsRead & (kRowsBetweenReports - 1)) == 0)
            reportProgress();
    }
    if (!first) {
        setPrinting(m_previous);
        closeGroups(0);
    }
}

int ReportGenerator::breakLevel(const RowCopy& before, const RowCopy& now) const
{
    for (std::size_t i = 0; i < m_breakFields.size(); ++i)
        if (!sameValue(before, now, m_breakFields[i]))
            return static_cast<int>(i);
    return static_cast<int>(m_breakFields.size());
}

void ReportGenerator::openGroups(int from)
{
    const auto& groups = m_report.groups();
    m_openingRow = true;
    m_rowStart = Mark{true, m_pageNumber, m_page.items.size(), m_y, from};
    for (int level = from; level < static_cast<int>(groups.size()); ++level) {
        Group* group = groups[static_cast<std::size_t>(level)].get();
        m_levelOpening = level;
        resetGroupState(group);
        if (group->newPage() && m_y > m_contentTop) {
            finishPage();
            startPage();
        }
        if (group->keepTogether())
            m_keepMarks[static_cast<std::size_t>(level)] = m_rowStart;
        placeBand(*group->header());
        m_openLevels = level + 1;
    }
    m_openingRow = false;
}

void ReportGenerator::closeGroups(int downTo)
{
    const auto& groups = m_report.groups();
    for (int level = static_cast<int>(groups.size()) - 1; level >= downTo; --level) {
        placeBand(*groups[static_cast<std::size_t>(level)]->footer());
        m_openLevels = level;
        m_keepMarks[static_cast<std::size_t>(level)] = Mark();
    }
}

void ReportGenerator::resetGroupState(const Group* group)
{
    for (const DBCalc* calc : m_calcs)
        if (calc->resetGroup() == group)
            m_calcState.remove(calc);
    for (const DBText* text : m_suppressing)
        if (text->suppressResetGroup() == group)
            m_suppression.remove(text);
}

void ReportGenerator::accumulate()
{
    for (const DBCalc* calc : m_calcs) {
        const int field = m_fieldIndex.value(calc, -1);
        const QVariant v = m_current->value(field);
        const QString exact = m_current->decimalText(field);
        if (exact.isEmpty() && (v.isNull() || !v.isValid()))
            continue;
        CalcState& state = m_calcState[calc];
        ++state.count;
        if (calc->function() == DBCalc::Function::Sum)
            if (const auto d = DisplayFormat::decimalOf(v, exact))
                state.sum = state.sum + *d;
    }
}

void ReportGenerator::startPage()
{
    ++m_pageNumber;
    m_page = Page();
    m_page.number = m_pageNumber;
    m_y = m_report.marginTop();
    Band* footer = m_report.pageFooter();
    const Coord footerHeight = footer->isVisible() ? footer->height() : 0;
    m_bottomLimit = m_report.pageHeight() - m_report.marginBottom() - footerHeight;

    m_y += placeFixed(*m_report.pageHeader(), m_y);
    const int reprint = std::min(m_openLevels, m_reprintLimit);
    for (int level = 0; level < reprint; ++level) {
        Group* group = m_report.groups()[static_cast<std::size_t>(level)].get();
        if (group->reprintHeaderOnNewPage())
            m_y += placeFixed(*group->header(), m_y);
    }
    m_contentTop = m_y;
    if (m_openingRow)
        m_rowStart = Mark{true, m_pageNumber, m_page.items.size(), m_y, m_levelOpening};
}

void ReportGenerator::finishPage()
{
    Band* footer = m_report.pageFooter();
    placeFixed(*footer, m_report.pageHeight() - m_report.marginBottom() - footer->height());
    m_doc->addPage(m_page);
    emit m_report.pageLaidOut(m_pageNumber);
    reportProgress();
}

Coord ReportGenerator::placeFixed(Band& band, Coord y)
{
    if (!band.isVisible())
        return 0;
    if (band.beforePrint())
        band.beforePrint()();
    if (!band.isVisible())
        return 0;
    LaidOutBand laid = m_layouter.layout(band);
    const std::size_t first = m_page.items.size();
    for (DisplayItem& it : laid.items) {
        it.y += y;
        m_page.items.push_back(std::move(it));
    }
    remember(laid, first);
    return laid.height;
}

void ReportGenerator::placeBand(Band& band)
{
    if (!band.isVisible())
        return;
    if (band.beforePrint())
        band.beforePrint()();
    if (!band.isVisible())
        return;
    LaidOutBand laid = m_layouter.layout(band);
    if (laid.height <= 0 && laid.items.empty()) {
        remember(laid, m_page.items.size());
        return;
    }
    while (m_y + laid.height > m_bottomLimit && m_y > m_contentTop) {
        if (!moveKeepBlock() && !(band.keepWithPrevious() && moveLastLine())) {
            finishPage();
            startPage();
        }
        laid = m_layouter.layout(band); // new page: page number and suppression differ
    }
    if (!band.keepWithPrevious())
        m_lastLine = lineStart();
    if (m_y + laid.height > m_bottomLimit)
        splitPlace(laid);
    else
        place(laid);
}

void ReportGenerator::place(const LaidOutBand& laid)
{
    const std::size_t first = m_page.items.size();
    for (DisplayItem it : laid.items) {
        it.y += m_y;
        m_page.items.push_back(std::move(it));
    }
    m_y += laid.height;
    remember(laid, first);
}

void ReportGenerator::splitPlace(const LaidOutBand& laid)
{
    // A band taller than a whole page cannot move to the next one: it is cut between items, and
    // an item that would cross the cut moves below it whole, so that no text is printed in halves
    // across two pages. An item taller than a page is cut where the page ends (nothing else fits).
    remember(laid, m_page.items.size());
    Coord offset = 0;
    for (;;) {
        const Coord available = m_bottomLimit - m_y;
        const bool last = laid.height - offset <= available || available <= 0;
        Coord cut = last ? laid.height + 1 : offset + available;
        for (bool changed = true; changed && !last;) {
            changed = false;
            for (const DisplayItem& it : laid.items)
                if (it.y >= offset && it.y < cut && it.y + it.h > cut && it.y > offset) {
                    cut = it.y;
                    changed = true;
                }
        }
        if (!last && cut <= offset)
            cut = offset + available;
        for (const DisplayItem& it : laid.items) {
            if (it.y >= offset && (it.y < cut || last)) {
                DisplayItem placed = it;
                placed.y += m_y - offset;
                m_page.items.push_back(std::move(placed));
            }
        }
        if (last) {
            m_y += laid.height - offset;
            return;
        }
        offset = cut;
        finishPage();
        startPage();
    }
}

bool ReportGenerator::moveKeepBlock()
{
    // A band that does not fit would leave the headers above it (a group's header, a type's first
    // document) alone at the foot of the page. Instead, everything from the start of the block that
    // must stay together is taken off this page and placed again at the top of the next, after its
    // page header; false when there is no such block on this page (the page is then simply ended).
    const Mark* chosen = nullptr;
    // Headers opened for the row being placed come first: the row's start is above every block.
    if ((m_openingRow || m_keepHeaders) && m_rowStart.valid && m_rowStart.page == m_pageNumber && m_rowStart.y > m_contentTop)
        chosen = &m_rowStart;
    for (const Mark& m : m_keepMarks) {
        if (chosen)
            break;
        if (m.valid && m.page == m_pageNumber && m.y > m_contentTop) {
            chosen = &m;
            break;
        }
    }
    if (!chosen)
        return false;
    moveBlock(*chosen);
    return true;
}

ReportGenerator::Mark ReportGenerator::lineStart() const
{
    // Where the band about to be placed begins, or the start of what stays with it: the headers
    // opened for its row, or the outermost group kept together that it belongs to.
    Mark start{true, m_pageNumber, m_page.items.size(), m_y, m_openLevels};
    if (m_keepHeaders && m_rowStart.valid && m_rowStart.page == m_pageNumber && m_rowStart.item <= start.item)
        start = m_rowStart;
    for (const Mark& m : m_keepMarks)
        if (m.valid && m.page == m_pageNumber && m.item < start.item) {
            start = m;
            break;
        }
    return start;
}

bool ReportGenerator::moveLastLine()
{
    // A band kept with the previous one (a total) would open the next page alone: the last line
    // before it goes there with it, unless that line already starts this page.
    if (!m_lastLine.valid || m_lastLine.page != m_pageNumber || m_lastLine.y <= m_contentTop)
        return false;
    moveBlock(m_lastLine);
    return true;
}

void ReportGenerator::moveBlock(const Mark& from)
{
    const Mark mark = from; // `from` may be one of the marks relocated below
    std::vector<DisplayItem> block(std::make_move_iterator(m_page.items.begin() + static_cast<std::ptrdiff_t>(mark.item)),
                                   std::make_move_iterator(m_page.items.end()));
    m_page.items.resize(mark.item);
    const Coord blockHeight = m_y - mark.y;
    const int oldPage = m_pageNumber;

    // The headers of the groups open above the block are reprinted over it, also where those
    // groups have closed since (a line moved with its group's footer).
    const bool opening = m_openingRow;
    const int openLevels = m_openLevels;
    m_openingRow = false;
    m_reprintLimit = mark.firstLevel;
    m_openLevels = std::max(m_openLevels, mark.firstLevel);
    finishPage();
    startPage();
    m_openLevels = openLevels;
    m_reprintLimit = INT_MAX;
    m_openingRow = opening;

    const Coord shift = m_y - mark.y;
    const std::size_t newStart = m_page.items.size();
    for (DisplayItem& it : block) {
        it.y += shift;
        m_page.items.push_back(std::move(it));
    }
    m_y += blockHeight;

    auto relocate = [&](Mark& m) {
        if (m.valid && m.page == oldPage && m.item >= mark.item) {
            m.page = m_pageNumber;
            m.item = m.item - mark.item + newStart;
            m.y += shift;
        }
    };
    for (Mark& m : m_keepMarks)
        relocate(m);
    relocate(m_rowStart);
    relocate(m_lastLine);
    for (Suppression& s : m_suppression) {
        if (s.valid && s.page == oldPage && s.item >= mark.item) {
            s.page = m_pageNumber;
            s.item = s.item - mark.item + newStart;
        }
    }
}

void ReportGenerator::remember(const LaidOutBand& laid, std::size_t firstItem)
{
    for (const auto& [text, value] : laid.suppressedValues)
        m_suppression[text] = Suppression{value, true, m_pageNumber, firstItem};
}

} // namespace report
