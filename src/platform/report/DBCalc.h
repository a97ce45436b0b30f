#pragma once
#include "DisplayFormat.h"
#include "TextComponent.h"

namespace report {

class Group;

// A running sum (or count) of a field over the detail rows, started afresh when the named group
// begins a new group, or never. Hidden calcs keep counting.
class DBCalc : public TextComponent {
public:
    enum class Function { Sum, Count };

    DBCalc(const QString& name, const QString& field);

    Type type() const override { return Type::DBCalc; }

    const QString& field() const { return m_field; }
    void setField(const QString& field) { m_field = field; }

    Function function() const { return m_function; }
    void setFunction(Function f) { m_function = f; }

    Group* resetGroup() const { return m_resetGroup; }
    void setResetGroup(Group* group) { m_resetGroup = group; }

    const DisplayFormat& displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& pattern) { m_format = DisplayFormat(pattern); }

private:
    QString m_field;
    Function m_function = Function::Sum;
    Group* m_resetGroup = nullptr;
    DisplayFormat m_format;
};

} // namespace report
