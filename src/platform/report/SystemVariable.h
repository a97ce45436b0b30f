#pragma once
#include "TextComponent.h"

namespace report {

// A value the engine supplies: the date and time of the run in a display pattern, the page
// number, the page count, or the page description ("Página 3 de 12").
class SystemVariable : public TextComponent {
public:
    enum class Kind { PrintDateTime, PrintDate, PrintTime, PageNumber, PageCount, PageDescription };

    SystemVariable(const QString& name, Kind kind);

    Type type() const override { return Type::SystemVariable; }

    Kind kind() const { return m_kind; }
    void setKind(Kind kind) { m_kind = kind; }

    const QString& displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& pattern) { m_format = pattern; }

private:
    Kind m_kind;
    QString m_format;
};

} // namespace report
