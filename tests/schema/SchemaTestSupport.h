#pragma once

// Small helpers shared by the schema suites: one statement, one value, and the spelling of
// each server object on the two backends.

#include <kavroserver/Backend.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace schematest {

struct Outcome {
    bool ok = false;
    QVariant value; // first column of the first row, when there is one
    QString error;  // the driver's full error text when !ok
};

inline Outcome run(QSqlDatabase db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    Outcome out;
    if (!q.prepare(sql)) {
        out.error = q.lastError().text();
        return out;
    }
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        out.error = q.lastError().text();
        return out;
    }
    out.ok = true;
    if (q.isSelect() && q.next())
        out.value = q.value(0);
    return out;
}

// The server object's name on one backend: the SQLite function or the PostgreSQL routine.
inline QString spell(kavroserver::Backend b, const char* sqlite, const char* postgres)
{
    return QString::fromLatin1(b == kavroserver::Backend::Sqlite ? sqlite : postgres);
}

inline const char* backendName(kavroserver::Backend b) { return b == kavroserver::Backend::Sqlite ? "sqlite" : "postgres"; }

// Dates come back as text from SQLite and as QDateTime from PostgreSQL.
inline QDateTime asDateTime(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    return QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace schematest
