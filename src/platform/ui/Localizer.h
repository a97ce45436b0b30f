#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

namespace ui {

// Translations of the grid kit's own texts, read from an INI-style file: one [section] per
// language, then NAME=text lines; ';' or '#' start a comment. A line of any other shape is a
// malformed file.
class Localizer {
public:
    // Throws std::runtime_error naming the file and line when the file is unreadable or malformed.
    void loadFromFile(const QString& path);
    QStringList languages() const { return m_order; }
    // Selects the language at `index` (0-based, file order); an index beyond the file's languages
    // selects the last one; a file without languages selects none.
    void selectLanguageIndex(int index);
    QString language() const { return m_language; }
    void setActive(bool active) { m_active = active; }
    bool active() const { return m_active; }
    // The translation of `name` in the selected language while active, else `fallback`.
    QString text(const QString& name, const QString& fallback) const;

private:
    QStringList m_order;
    QHash<QString, QHash<QString, QString>> m_texts;
    QString m_language;
    bool m_active = false;
};

} // namespace ui
