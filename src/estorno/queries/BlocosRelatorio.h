#pragma once
#include "ConjuntoMovimento.h"

#include <QString>

namespace db {
class Dialect;
}

namespace estorno {

// The building blocks shared by the four report statements, each defined once; the dialect
// spells what the servers write differently. Binds: :ANO (number), :MES (text), :CODIGO_EMPRESA
// (number), each occurring many times.
//
// The statements start with "WITH " + definicaoCalendario(). Documents are picked by their date
// between two bounds worked out from the binds alone (the selected months of the year), so both
// servers read them through the company and date index with the bounds as constants; each
// item's month is then read from its date, and the calendar rows are joined by month.
class BlocosRelatorio {
public:
    explicit BlocosRelatorio(const db::Dialect& dialect) : m_d(dialect) {}
    const db::Dialect& dialect() const { return m_d; }

    // The calendar year that :ANO stands for, an integer expression.
    QString ano() const;
    // Twelve months of the year (columns MES, ANO, MES_EXTENSO), unfiltered.
    QString geradorCalendario() const;
    // The selected months: the generator narrowed by the month filter.
    QString calendario() const;
    // The selected months as the statement's common table CALENDARIO (MES, ANO, MES_EXTENSO).
    QString definicaoCalendario() const;
    // :MES "00", "0", empty or null keeps every month; any other text keeps the month spelled so.
    QString filtroMes(const QString& calendarAlias) const;
    // The same rule as a month number: 0 every month, 1 to 12 that month, -1 none.
    QString mesEscolhido() const;
    // The chosen company widened to every company registered under the same CGC.
    QString escopoEmpresas(const QString& companyColumn) const;
    // Documents of NF-e situation C or G, or of no situation, stay out.
    QString filtroSituacao(const QString& documentAlias) const;
    // The item's date falls on a calendar day of a selected month, at any time of that day.
    QString pertenceAoMes(const QString& dateColumn) const;
    // From an output item NSI to the ICMS group item IG of its product, order category and
    // customer region: tables M, P, EST, IG added to the set, with their conditions.
    void grupoIcmsDoItem(ConjuntoMovimento& s) const;
    ConjuntoMovimento conjunto(Conjunto c) const;

private:
    QString parametroMes() const; // :MES read as a number, null as 0
    ConjuntoMovimento documento(const QString& view, const QString& alias, const QString& dateColumn) const;

    const db::Dialect& m_d;
};

} // namespace estorno
