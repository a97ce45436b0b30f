#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kavroserver {

// Creates the empty schema (tables, views, indexes, routines, rule tables and the role
// password's verifier) in a folder that holds none of the four schema files yet. A folder the
// install makes is its owner's only (0700); the files are owner-only (0600). Throws
// std::runtime_error when the folder already holds a schema, when the role password is not
// configured (see rolePasswordSetting) or when a statement fails.
void installSqlite(const QString& folder);

// Same for the current database of an open QPSQL connection: schemas kavro, kavro_fis,
// kavro_mat and kavro_ven, the view public.dual, and the cluster's group roles kavro_user and
// kavro_admin when they do not exist yet (the connection's user needs CREATEROLE then). Nothing
// is granted to PUBLIC. No role password: the server's role membership is the role step. Runs
// in one transaction, with statement logging off for it where the user may turn it off.

void installPostgres(QSqlDatabase& db);

struct PostgresInstallOptions {
    // kavro_fis.nota_fiscal partitioned by range of data_emissao, one partition a year (added by
    // addDocumentYearPartition) and a default one for the years without their own. The items
    // stay one table; triggers keep their reference to the document and the document's single
    // id (see partitioning.sql).
    bool partitionDocumentsByYear = false;
};
void installPostgres(QSqlDatabase& db, const PostgresInstallOptions& options);

// Whether kavro_fis.nota_fiscal of the connection's PostgreSQL database is partitioned.
bool documentsPartitioned(QSqlDatabase& db);

// Adds the partition of documents issued in `year` (kavro_fis.nota_fiscal_YYYY), with the rights
// the partitioned table grants, when the documents are partitioned and the year has none yet;
// documents of that year already in the default partition move into it (run it inside a
// transaction to have all of that or nothing). Returns whether the documents are partitioned.
bool addDocumentYearPartition(QSqlDatabase& db, int year);

// Every table of the substitute schema, qualified and in lower case ("kavro_fis.empresa"),
// parents before children.
QStringList schemaTables();

} // namespace kavroserver
