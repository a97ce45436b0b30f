#pragma once

#include "DemoDocuments.h"

#include <QList>
#include <QSqlDatabase>

namespace kavroserver {

class SplitMix64;

// Everything of the demo that is not an invoice: companies with their logos, states,
// materials and products, ICMS groups and their items, categories, the reversal
// configuration, users' rights and the averages' history.
class DemoReferenceData {
public:
    DemoReferenceData(QSqlDatabase& db, SplitMix64& rng);

    void writeCatalog();
    QList<DemoDocuments::Company> writeCompanies();
    void writeConfiguration(const QList<DemoDocuments::Company>& companies);
    void writeRights();
    // Stored monthly totals: the year before `firstYear` drawn around the demo's own level
    // (one month left out per company and kind), `firstYear` as the documents give them.
    void writeHistory(const QList<DemoDocuments::Company>& companies, int firstYear, const DemoDocuments& documents);

    const QList<DemoDocuments::Partner>& customers() const { return m_customers; }
    const QList<DemoDocuments::Partner>& suppliers() const { return m_suppliers; }

private:
    QSqlDatabase& m_db;
    SplitMix64& m_rng;
    QList<DemoDocuments::Partner> m_customers;
    QList<DemoDocuments::Partner> m_suppliers;
};

} // namespace kavroserver
