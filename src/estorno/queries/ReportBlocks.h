#pragma once
#include "MovementSet.h"

#include <QString>

namespace db {
class Dialect;
}

namespace estorno {

// The building blocks shared by the four report statements, each defined once; the dialect
// spells what the servers write differently. Binds: :ANO (number), :MES (text), :CODIGO_EMPRESA
// (number), each occurring many times.
class ReportBlocks {
public:
    explicit ReportBlocks(const db::Dialect& dialect) : m_d(dialect) {}
    const db::Dialect& dialect() const { return m_d; }

    // Twelve months of :ANO (columns MES, ANO, MES_EXTENSO, DATA_INICIO, DATA_FINAL), unfiltered.
    QString calendarGenerator() const;
    // The selected months: the generator narrowed by the month filter; use as "<calendar> CALENDARIO".
    QString calendar() const;
    // :MES "00", "0", empty or null keeps every month; any other text keeps the month spelled so.
    QString monthFilter(const QString& calendarAlias) const;
    // The chosen company widened to every company registered under the same CGC.
    QString companyScope(const QString& companyColumn) const;
    // Documents of NF-e situation C or G, or of no situation, stay out.
    QString situationFilter(const QString& documentAlias) const;
    // The item's date falls on a calendar day of the CALENDARIO month, at any time of that day.
    QString monthMembership(const QString& dateColumn) const;
    // Joins from an output item NSI to the ICMS group item IG of its product, order category and
    // customer region (aliases M, P, EST, IG).
    QString icmsGroupItemMatch() const;
    MovementSet set(Conjunto c) const;

private:
    MovementSet outputs(const QString& dateColumn) const;
    MovementSet inputs(const QString& dateColumn) const;

    const db::Dialect& m_d;
};

} // namespace estorno
