#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kavroserver {

// Creates the empty schema (tables, views, indexes, routines, rule tables and the role's
// password hash) in a folder that holds none of the four schema files yet. Throws
// std::runtime_error when the folder already holds a schema, when the role password is not
// configured (see rolePasswordSetting) or when a statement fails.
void installSqlite(const QString& folder);

// Same for the current database of an open QPSQL connection: schemas kavro, kavro_fis,
// kavro_mat and kavro_ven, and the view public.dual. Runs in one transaction.
void installPostgres(QSqlDatabase& db);

// Every table of the substitute schema, qualified and in lower case ("kavro_fis.empresa"),
// parents before children.
QStringList schemaTables();

} // namespace kavroserver
