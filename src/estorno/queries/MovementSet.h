#pragma once
#include <QString>

namespace estorno {

// The eight movement sets of the report. Own consumption reads A to D, the credit reversal E to H.
enum class Conjunto {
    A, // consumption outputs
    B, // turnover outputs
    C, // credited inputs
    D, // input returns
    E, // benefited outputs
    F, // outputs without return
    G, // benefit credited inputs
    H  // benefit input returns
};

// One movement set: the document items (one row per matching combination of joined rows) of the
// selected calendar months, with the calendar row as CALENDARIO and the document as NSI or NEI.
struct MovementSet {
    QString documento; // alias of the document view: NSI (outputs) or NEI (inputs)
    QString from;      // calendar, document view and joined tables
    QString where;     // situation, company scope and the set's own filters
    QString icmsContado; // sets G and H: the item's ICMS, 0 when its material is excluded

    // SELECT columns FROM ... WHERE ... [GROUP BY groupBy]
    QString select(const QString& columns, const QString& groupBy = QString()) const;
};

} // namespace estorno
