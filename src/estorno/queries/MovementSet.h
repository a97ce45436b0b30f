#pragma once
#include <QString>
#include <QStringList>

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
// selected months, with the document as NSI or NEI and the item's month as `mes`.
struct MovementSet {
    QString documento;     // alias of the document view: NSI (outputs) or NEI (inputs)
    QString mes;           // the month of the item's date that places it, "01" to "12"
    QStringList tabelas;   // inner joins, in the order they are read: document first
    QStringList condicoes; // membership, join conditions, situation, company scope, own filters
    QString exclusao;      // sets G and H: outer join of the excluded materials
    QString icmsContado;   // sets G and H: the item's ICMS, 0 when its material is excluded

    // SELECT columns FROM ... WHERE ... [GROUP BY groupBy]
    QString select(const QString& columns, const QString& groupBy = QString()) const;
};

} // namespace estorno
