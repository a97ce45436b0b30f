/*
 * Fills a statement text from values gathered beforehand. set() returns the object so calls can be
 * chained, and text() changes nothing, so it can be called again after further values.
 */
#include "SqlTemplate.h"

#include <stdexcept>

namespace estorno {

SqlTemplate& SqlTemplate::set(const QString& name, const QString& value)
{
    // A second value for the same name replaces the first.
    m_values.insert(name, value);
    return *this;
}

QString SqlTemplate::text() const
{
    QString out;
    out.reserve(m_text.size() * 2);
    qsizetype i = 0;
    const qsizetype n = m_text.size();
    while (i < n) {
        const QChar c = m_text.at(i);
        if (c == QLatin1Char('{')) {
            const qsizetype end = m_text.indexOf(QLatin1Char('}'), i + 1);
            // An empty pair {} or an unclosed brace (end is -1) is copied as plain text.
            if (end > i + 1) {
                const QString name = m_text.mid(i + 1, end - i - 1);
                const auto it = m_values.constFind(name);
                if (it == m_values.constEnd())
                    throw std::logic_error("statement marker without value: " + name.toStdString());
                out += it.value();
                i = end + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace estorno
