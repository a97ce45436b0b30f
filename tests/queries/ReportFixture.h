#pragma once
#include "db/Backend.h"
#include "db/ConnectionSpec.h"
#include "estorno/queries/ParametrosRelatorio.h"
#include "estorno/queries/Variante.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace db {
class Connection;
class Database;
class Query;
} // namespace db

// One document item. Null amounts are null QVariants.
struct Item {
    int material = 100;
    QVariant valorContabil = 100.0;
    QVariant base = 100.0;
    QVariant icms = 18.0;
    QVariant presumido;
    QString cst = QStringLiteral("000");
    int cfop = 5101;
    QVariant aliquota = 18.0;
    QVariant reducao;
    QString descricao; // empty: "Material <material> item <n>"
};

// One invoice: an output ('S', order category) or an input ('E', entry category).
struct Nota {
    int empresa = 1;
    char tipo = 'S';
    QString emissao;      // "YYYY-MM-DD HH:MM:SS"
    QString saidaEntrada; // empty: the issue date
    QVariant situacao = QStringLiteral("A");
    QString uf = QStringLiteral("SP");
    int categoria = 1;
    QList<Item> itens{Item()};
};

// A result read back: column names, and each row's cells as text (numbers with twelve
// significant digits, so both servers print the same decimal; dates ISO; "null" for null).
struct ReportRows {
    QStringList columns;
    QList<QStringList> rows;
    QList<QStringList> exact; // the same cells with numbers in the server's exact decimal text
    QStringList kinds;        // per column, what its first value reads as: date, number, text, bytes or null
    QString value(int row, const QString& column) const;
    QString exactValue(int row, const QString& column) const;
    QStringList column(const QString& name) const;
    // "a|b|c" per row, for the columns given (all when empty).
    QStringList lines(const QStringList& only = {}) const;
};

// A small database of one backend for the report statements. The base rows (regions, states,
// companies, categories, materials, products, ICMS group items and the reversal configuration)
// are described in ReportFixture.cpp; each test adds its invoices in a year of its own, so tests
// share the database without seeing each other's movement.
class ReportFixture {
public:
    explicit ReportFixture(db::Backend backend);
    ~ReportFixture();
    // One fixture per backend for the whole test process; released by releaseAll() in the
    // suite's cleanupTestCase, while the SQL drivers are still there.
    static ReportFixture& of(db::Backend backend);
    static void releaseAll();

    db::Backend backend() const { return m_backend; }
    const db::ConnectionSpec& endpoint() const { return m_endpoint; }
    void exec(const QString& sql);
    qint64 nota(const Nota& n); // returns the invoice's id
    // Stored average totals of the credit reversal (kind 'B' or 'R').
    void historico(int empresa, int ano, int mes, char tipo, double valor);

    ReportRows run(estorno::Variante v, const estorno::ParametrosRelatorio& p);
    ReportRows run(estorno::Variante v, double empresa, double ano, const QString& mes = QStringLiteral("00"));
    // Runs any statement on the fixture's database (throws db::DbError).
    ReportRows select(const QString& sql);
    QString databaseName() const { return m_name; }

    static ReportRows read(db::Query& q);
    static QString cell(const QVariant& v);

private:
    void base();

    db::Backend m_backend;
    db::ConnectionSpec m_endpoint;
    QString m_name;
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<db::Database> m_database;
    qint64 m_nextId = 1;
};
