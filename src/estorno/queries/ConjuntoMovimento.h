#pragma once
#include <QList>
#include <QPair>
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

// One movement set: the document items of the selected months (one row per matching combination
// of joined rows), with the document as NSI or NEI and the item's month as `mes`.
//
// A set is a base (the document with its look-ups and the shared filters) narrowed by the set's
// own filters and joined to its configuration rows. Sets on the same base can be read in one pass
// in weighted form: each base row weighs as many times as the configuration lists it (0 when the
// set's filters leave it out), which adds up to the same sums as the rows themselves.
class ConjuntoMovimento {
public:
    QString documento;     // alias of the document view: NSI (outputs) or NEI (inputs)
    QString mes;           // the month of the item's date that places it, "01" to "12"
    QStringList tabelas;   // the base's inner joins, in the order they are read: document first
    QStringList condicoes; // the base's conditions: membership, situation, company scope, look-ups
    QStringList filtros;   // the set's own conditions on the item

    // The configuration rows an item must match, once per match.
    QStringList configuracao;              // its tables
    QStringList configuracaoInterna;       // conditions among those tables
    QList<QPair<QString, QString>> chaves; // configuration column = item expression
    bool configuracaoAntes = false;        // read before the documents (a few categories select them)

    QString exclusao;    // sets G and H: outer join of the excluded materials
    QString icmsContado; // sets G and H: the item's ICMS, 0 when its material is excluded

    // Row form: SELECT columns FROM ... WHERE ... [GROUP BY groupBy].
    QString select(const QString& columns, const QString& groupBy = QString()) const;

    // Weighted form over the base of `sets` (all on the same base): `columns` may use peso(i),
    // the weight of sets[i]; base rows that weigh nothing in every set are left out.
    static QString selectWeighted(const QList<ConjuntoMovimento>& sets, const QString& columns, const QString& groupBy);
    static QString peso(int index);

    // Row form of several sets on the same base whose configurations match the item by the same
    // keys, in one pass: their configuration rows put together (taggedConfiguration(), given to
    // the statement as a materialised table named `configuration`), each tagged with its set's
    // index in `sets` (column CONJUNTO, read as conjunto()), give every set's rows.
    static QString taggedConfiguration(const QList<ConjuntoMovimento>& sets);
    static QString selectTagged(const QList<ConjuntoMovimento>& sets, const QString& columns, const QString& configuration);
    static QString conjunto();

private:
    QString weightJoin(int index) const;
    QString weight(int index) const;
};

} // namespace estorno
