#pragma once
#include <QString>
#include <QStringList>

namespace db {

// Connection parameters as NAME=VALUE lines: ordered, duplicates kept, a lookup by name finds the
// first line of that name (names compared without regard to case).
class ParamList {
public:
    ParamList() = default;
    explicit ParamList(const QStringList& lines) : m_lines(lines) {}
    // Lines ended by CR LF (or LF); a trailing line break adds no empty line.
    static ParamList fromText(const QString& text);
    QString toText() const; // every line ended by CR LF

    const QStringList& lines() const { return m_lines; }
    int size() const { return static_cast<int>(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    int indexOf(const QString& name) const;
    QString value(const QString& name) const; // empty when missing
    void append(const QString& name, const QString& value) { m_lines.append(name + QLatin1Char('=') + value); }

    bool operator==(const ParamList& other) const { return m_lines == other.m_lines; }

private:
    QStringList m_lines;
};

} // namespace db
