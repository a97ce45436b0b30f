#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace kavroserver {

class RowBatch;
class SplitMix64;

// Invoices of the demo, header and items, for one company and month at a time.
class DemoDocuments {
public:
    struct Company {
        int code;
        QString name;
        QString uf;
        QString cnpj;
    };
    struct Partner {
        QString name;
        QString uf;
        QString cnpj;
    };

    DemoDocuments(SplitMix64& rng, RowBatch& headers, RowBatch& items, const QList<Company>& companies,
                  const QList<Partner>& customers, const QList<Partner>& suppliers);

    // Exactly `itemCount` items (at least five) dated in that month: first the items that give
    // every movement set its rows in authorised documents on ordinary days, then random documents.
    void month(const Company& company, int year, int month, int itemCount);

    qint64 documents() const { return m_documents; }
    qint64 items() const { return m_items; }

    // Accounting value, in cents, of the benefited outputs ('B') and of the outputs without
    // return ('R') that a company issued in a month (calendar day of issue, valid situations).
    qint64 total(int company, int year, int month, char kind) const;

    static QString headerTable();
    static QStringList headerColumns();
    static QString itemTable();
    static QStringList itemColumns();

private:
    enum class Kind {
        Venda,
        Consumo,
        Bonificacao,
        Transferencia,
        DevolucaoCompra,
        CompraInsumo,
        UsoConsumo,
        Energia,
        DevolucaoVenda
    };
    struct KindSpec {
        Kind kind;
        bool output;
        int category;
        int weight;
        int maxItems;
        // Accounting value of one item, in whole reais: a company's documents of a kind stay in
        // the range a person expects of them, whatever the material's unit price.
        int minValue;
        int maxValue;
    };
    // One item to write: its material and the range of its accounting value, in whole reais.
    struct Item {
        int material;
        int minValue;
        int maxValue;
    };

    static const KindSpec& kindSpec(Kind kind);
    const KindSpec& randomKind();
    QList<Item> randomItems(const KindSpec& kindSpec, int count);
    QDateTime ordinaryDate(const QDate& first);
    QDateTime randomDate(const QDate& first);
    std::optional<QString> randomSituation();
    Partner partnerFor(const Company& company, Kind kind);
    QString accessKey(const Partner& issuer, const QDateTime& issued, bool energy, int serie, int number);
    void write(const Company& company, const KindSpec& kindSpec, const QDateTime& anchor, const std::optional<QString>& situation,
               const QList<Item>& items);

    SplitMix64& m_rng;
    RowBatch& m_headers;
    RowBatch& m_itemRows;
    QList<Company> m_companies;
    QList<Partner> m_customers;
    QList<Partner> m_suppliers;
    QHash<int, int> m_nextNumber;
    QHash<QString, qint64> m_totals;
    qint64 m_nextId = 0;
    qint64 m_documents = 0;
    qint64 m_items = 0;
};

} // namespace kavroserver
