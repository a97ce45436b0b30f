/*
 * Holds the separators, date patterns and Brazilian month and day names that the module formats
 * with. The shared instance lives inside currentInstance(), which current() reads and setCurrent()
 * overwrites, so a change reaches whatever asks afterwards.
 */
#include "FormatSettings.h"

namespace report {

namespace {
FormatSettings& currentInstance()
{
    // Built on the first call, so other static objects may use the settings during their own
    // start-up without depending on initialisation order.
    static FormatSettings settings = FormatSettings::brazilian();
    return settings;
}
} // namespace

FormatSettings FormatSettings::brazilian()
{
    // The separators and patterns come from the struct's member defaults; just the name lists,
    // empty by default, are filled here.
    FormatSettings s;
    s.shortMonthNames = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"), QStringLiteral("abr"),
                         QStringLiteral("mai"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("ago"),
                         QStringLiteral("set"), QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    s.longMonthNames = {QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
                        QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
                        QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
                        QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    // Sunday first, as the day-of-week numbering of the date tokens.
    s.shortDayNames = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"), QStringLiteral("qua"),
                       QStringLiteral("qui"), QStringLiteral("sex"), QStringLiteral("sáb")};
    s.longDayNames = {QStringLiteral("domingo"),      QStringLiteral("segunda-feira"), QStringLiteral("terça-feira"),
                      QStringLiteral("quarta-feira"), QStringLiteral("quinta-feira"),  QStringLiteral("sexta-feira"),
                      QStringLiteral("sábado")};
    return s;
}

const FormatSettings& FormatSettings::current() { return currentInstance(); }

// Assigns into the existing object rather than replacing it: a reference obtained earlier from
// current() stays valid and sees the new values.
void FormatSettings::setCurrent(const FormatSettings& settings) { currentInstance() = settings; }

} // namespace report
