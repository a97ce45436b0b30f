/*
 * Presents a query, or several runs of it in sequence, as one forward row stream. first() and
 * next() both end in skipFinishedParts(), so after either the pipeline stands on a row or at the
 * end of the last part.
 */
#include "QueryPipeline.h"

#include "db/Query.h"

namespace report {

QueryPipeline::QueryPipeline(db::Query& query, const QString& userName) : m_query(query) { setUserName(userName); }

void QueryPipeline::open()
{
    // A query opened beforehand is read as it stands, without calling the first part's opener.
    if (m_query.isOpen())
        return;
    if (m_firstPart)
        m_firstPart();
    else
        m_query.open();
}

void QueryPipeline::close() { m_query.close(); }
bool QueryPipeline::isOpen() const { return m_query.isOpen(); }
void QueryPipeline::first()
{
    m_query.first();
    skipFinishedParts();
}

void QueryPipeline::next()
{
    m_query.next();
    skipFinishedParts();
}

void QueryPipeline::skipFinishedParts()
{
    // The call to m_nextPart() does the advancing: an empty part leaves eof() true and the loop
    // asks again, until a row appears or no part is left.
    while (m_nextPart && m_query.isOpen() && m_query.eof() && m_nextPart()) {}
}

bool QueryPipeline::eof() const { return !m_query.isOpen() || m_query.eof(); }
int QueryPipeline::fieldCount() const { return m_query.fieldCount(); }
int QueryPipeline::fieldIndex(const QString& name) const { return m_query.fieldIndex(name); }
QVariant QueryPipeline::value(int field) const { return m_query.field(field).value(); }

QString QueryPipeline::decimalText(int field) const
{
    const db::Field f = m_query.field(field);
    return f.isNumber() ? f.decimalText() : QString();
}

} // namespace report
