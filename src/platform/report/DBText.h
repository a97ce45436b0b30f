#pragma once
#include "DisplayFormat.h"
#include "TextComponent.h"

namespace report {

class Group;

// The value of a field of the report's pipeline, in a display format. With suppression, a value
// equal to the one printed last by this component prints as blank; the comparison starts afresh
// when the named group begins a new group, and at the top of each page.
class DBText : public TextComponent {
public:
    DBText(const QString& name, const QString& field);

    Type type() const override { return Type::DBText; }

    const QString& field() const { return m_field; }
    void setField(const QString& field) { m_field = field; }

    const DisplayFormat& displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& pattern) { m_format = DisplayFormat(pattern); }

    bool suppressRepeatedValues() const { return m_suppress; }
    void setSuppressRepeatedValues(bool suppress) { m_suppress = suppress; }
    Group* suppressResetGroup() const { return m_resetGroup; }
    void setSuppressResetGroup(Group* group) { m_resetGroup = group; }

private:
    QString m_field;
    DisplayFormat m_format;
    bool m_suppress = false;
    Group* m_resetGroup = nullptr;
};

} // namespace report
