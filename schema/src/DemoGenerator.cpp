#include <kavroserver/DemoGenerator.h>

#include <kavroserver/SchemaInstaller.h>
#include <kavroserver/SqliteSession.h>

#include "DemoDocuments.h"
#include "DemoFilingSettings.h"
#include "DemoReferenceData.h"
#include "RowBatch.h"
#include "SplitMix64.h"

#include <QDate>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <stdexcept>

namespace kavroserver {

namespace {

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error((q.lastError().databaseText() + QStringLiteral(" [") + sql + QStringLiteral("]")).toStdString());
}

// One big transaction does not need a disk sync per page on SQLite; the previous setting of
// each schema comes back when the run ends.
class SqliteSyncOff {
public:
    SqliteSyncOff(QSqlDatabase& db, Backend backend) : m_db(db)
    {
        if (backend != Backend::Sqlite)
            return;
        for (const QString& file : sqliteSchemaFiles()) {
            const QString schema = QFileInfo(file).completeBaseName();
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA %1.synchronous").arg(schema)) && q.next())
                m_previous.append({schema, q.value(0).toInt()});
            exec(db, QStringLiteral("PRAGMA %1.synchronous = OFF").arg(schema));
        }
    }
    ~SqliteSyncOff()
    {
        for (const auto& [schema, level] : std::as_const(m_previous)) {
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("PRAGMA %1.synchronous = %2").arg(schema).arg(level));
        }
    }
    SqliteSyncOff(const SqliteSyncOff&) = delete;
    SqliteSyncOff& operator=(const SqliteSyncOff&) = delete;

private:
    QSqlDatabase& m_db;
    QList<QPair<QString, int>> m_previous;
};

} // namespace

DemoSummary generateDemo(QSqlDatabase& db, Backend backend, const DemoOptions& options)
{
    if (!db.isOpen())
        throw std::runtime_error("a geração de dados de demonstração pede uma conexão aberta");
    const int year = options.currentYear > 0 ? options.currentYear : QDate::currentDate().year();
    const int scale = std::max(options.scale, 5);
    const int history = std::max(options.historyYears, 1);

    DemoSummary summary;
    {
        SqliteSyncOff syncOff(db, backend);
        if (!db.transaction())
            throw std::runtime_error(db.lastError().text().toStdString());
        try {
            // Partitioned documents get a partition for each year written (the rest, inputs issued
            // in the December before the first year, goes to the default one).
            if (backend == Backend::Postgres)
                for (int y = year - history; y <= year; ++y)
                    addDocumentYearPartition(db, y);
            SplitMix64 rng(options.seed);
            DemoReferenceData reference(db, rng);
            reference.writeCatalog();
            const QList<DemoDocuments::Company> companies = reference.writeCompanies();
            reference.writeConfiguration(companies);
            writeDemoFilingSettings(db);
            reference.writeRights();

            RowBatch headers(db, DemoDocuments::headerTable(), DemoDocuments::headerColumns());
            RowBatch items(db, DemoDocuments::itemTable(), DemoDocuments::itemColumns());
            items.writeAfter(&headers);
            DemoDocuments documents(rng, headers, items, companies, reference.customers(), reference.suppliers());
            for (int y : {year - 1, year})
                for (int month = 1; month <= 12; ++month)
                    for (const auto& company : companies)
                        documents.month(company, y, month, scale);
            items.flush();
            reference.writeHistory(companies, year - 1, documents);
            // Older years draw on the random source after the two years above, which so keep the
            // rows they have with a history of one year.
            for (int y = year - history; y < year - 1; ++y)
                for (int month = 1; month <= 12; ++month)
                    for (const auto& company : companies)
                        documents.month(company, y, month, scale);
            items.flush();
            writeDemoParticipants(db);

            if (!db.commit())
                throw std::runtime_error(db.lastError().text().toStdString());
            for (const auto& company : companies)
                summary.companies << company.code;
            summary.documents = documents.documents();
            summary.documentItems = documents.items();
        } catch (...) {
            db.rollback();
            throw;
        }
    }
    for (int y = year - history; y <= year; ++y)
        summary.years << y;
    // The login that made the demo can use it through the module: the module's role step is
    // SET ROLE kavro_user, which asks for membership.
    if (backend == Backend::Postgres)
        exec(db, QStringLiteral("DO $$ BEGIN IF NOT pg_catalog.pg_has_role(current_user, 'kavro_user', 'MEMBER') THEN "
                                "GRANT kavro_user TO CURRENT_USER; END IF; END $$"));
    // Fresh statistics, so that the report's plans see the volume just written.
    exec(db, QStringLiteral("ANALYZE"));
    for (const QString& table : schemaTables()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
            throw std::runtime_error(("contagem de " + table + ": " + q.lastError().databaseText()).toStdString());
        summary.rowsPerTable.append({table, q.value(0).toLongLong()});
    }
    return summary;
}

} // namespace kavroserver
