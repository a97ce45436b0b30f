#include "PgCall.h"

#include "DbError.h"
#include "DriverHandle.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>

namespace db {

pg_conn* pgConnection(const QSqlDatabase& db)
{
    return db.driver() ? driverHandle<PGconn>(db.driver()->handle(), {"pg_conn*", "PGconn*"}) : nullptr;
}

QString pgMessage(const pg_result* result, pg_conn* conn)
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
}

PgResult pgChecked(pg_result* result, pg_conn* conn)
{
    PgResult owned(result, PQclear);
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_EMPTY_QUERY)
        throw DbError(QStringLiteral("The statement is empty"));
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw DbError(pgMessage(result, conn));
    return owned;
}

PgParams::PgParams(const QVector<QVariant>& values)
    : m_data(values.size()), m_values(values.size(), nullptr), m_lengths(values.size(), 0), m_formats(values.size(), 0)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (v.isNull())
            continue;
        QByteArray& out = m_data[i];
        switch (v.typeId()) {
        case QMetaType::QByteArray:
            out = v.toByteArray();
            m_formats[i] = 1;
            break;
        case QMetaType::Double:
        case QMetaType::Float: out = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest); break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: out = v.toString().toLatin1(); break;
        case QMetaType::Bool: out = v.toBool() ? "true" : "false"; break;
        default: out = v.toString().toUtf8(); break;
        }
        if (m_formats.at(i) == 0 && out.contains('\0'))
            throw DbError(QStringLiteral("A text value holds a NUL character, which the server does not accept"));
        m_values[i] = out.constData();
        m_lengths[i] = static_cast<int>(out.size());
    }
}

PgResult pgExecute(pg_conn* conn, const QString& numberedSql, const PgParams& params)
{
    const QByteArray sql = numberedSql.toUtf8();
    return pgChecked(PQexecParams(conn, sql.constData(), params.count(), nullptr, params.values(), params.lengths(),
                                  params.formats(), 0),
                     conn);
}

} // namespace db
