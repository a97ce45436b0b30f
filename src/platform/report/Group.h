#pragma once
#include "Band.h"

#include <QString>

namespace report {

// Rows with the same value of the break field, one after the other, form a group: its header
// prints before the group's first row, its footer after the last (also for a group of one row).
// Options: reprint the header at the top of the following pages while the group runs on; keep
// the group together (move it whole to the next page where it fits on one page); start a new page.
class Group {
public:
    Group(const QString& name, const QString& breakField);
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    const QString& name() const { return m_name; }
    const QString& breakField() const { return m_breakField; }
    void setBreakField(const QString& field) { m_breakField = field; }

    bool reprintHeaderOnNewPage() const { return m_reprint; }
    void setReprintHeaderOnNewPage(bool reprint) { m_reprint = reprint; }
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool keep) { m_keepTogether = keep; }
    bool newPage() const { return m_newPage; }
    void setNewPage(bool newPage) { m_newPage = newPage; }

    Band* header() { return &m_header; }
    Band* footer() { return &m_footer; }
    const Band* header() const { return &m_header; }
    const Band* footer() const { return &m_footer; }

private:
    QString m_name;
    QString m_breakField;
    bool m_reprint = false;
    bool m_keepTogether = false;
    bool m_newPage = false;
    Band m_header;
    Band m_footer;
};

} // namespace report
