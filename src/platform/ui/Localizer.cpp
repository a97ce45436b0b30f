/*
 * Parses a translation file into one name-to-text table per language and answers lookups from the
 * selected table. Text is translated only after loading, selecting a language and switching the
 * localizer on; until then text() returns the fallback.
 */
#include "Localizer.h"

#include <QFile>
#include <QTextStream>
#include <stdexcept>

namespace ui {

void Localizer::loadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo de tradução '%1'.").arg(path).toStdString());
    QStringList order;
    QHash<QString, QHash<QString, QString>> texts;
    QString section;
    QTextStream in(&f);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() > 2) {
            section = line.mid(1, line.size() - 2).trimmed();
            // A repeated section adds to the earlier one and keeps its place in the index order.
            if (!order.contains(section))
                order.append(section);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Rejects a line without '=', one with an empty name, and an entry before the first
        // section.
        if (eq <= 0 || section.isEmpty())
            throw std::runtime_error(
                QStringLiteral("Arquivo de tradução '%1' inválido na linha %2.").arg(path).arg(lineNo).toStdString());
        // Only the first '=' splits: "A = b=c" gives the name "A" and the text " b=c", leading
        // space kept. A repeated name takes the later text.
        texts[section].insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    // Stored only once the whole file has parsed, so a malformed file leaves the previous
    // translations in use.
    m_order = order;
    m_texts = texts;
    m_language.clear();
}

void Localizer::selectLanguageIndex(int index)
{
    if (m_order.isEmpty()) {
        m_language.clear();
        return;
    }
    // With 3 languages, -1 selects index 0 and 7 selects index 2.
    m_language = m_order.at(qBound(0, index, static_cast<int>(m_order.size()) - 1));
}

QString Localizer::text(const QString& name, const QString& fallback) const
{
    if (!m_active || m_language.isEmpty())
        return fallback;
    return m_texts.value(m_language).value(name, fallback);
}

} // namespace ui
