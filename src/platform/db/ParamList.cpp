/*
 * Converts connection parameters between text and a list of lines, and looks a value up by cutting
 * each line at its first equals sign.
 */
#include "ParamList.h"

namespace db {

ParamList ParamList::fromText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Drops one empty piece only, so a blank line before the final break survives; an empty text
    // gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return ParamList(lines);
}

QString ParamList::toText() const
{
    QString out;
    for (const QString& l : m_lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

int ParamList::indexOf(const QString& name) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString& l = m_lines.at(i);
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        // A line without an equals sign is all name: indexOf finds it, value returns empty.
        const QString n = eq < 0 ? l : l.left(eq);
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ParamList::value(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        return {};
    const QString& l = m_lines.at(i);
    const qsizetype eq = l.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : l.mid(eq + 1);
}

} // namespace db
