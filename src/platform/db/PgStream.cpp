#include "PgStream.h"

#include "DbError.h"
#include "PgCall.h"

#include <QByteArrayList>
#include <QLocale>
#include <libpq-fe.h>

namespace db {

namespace {

// A bind value as the text the server reads; false for a value of no text form.
bool textForm(const QVariant& v, QByteArray& out)
{
    switch (v.typeId()) {
    case QMetaType::QString: out = v.toString().toUtf8(); return true;
    case QMetaType::Double: out = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest); return true;
    case QMetaType::Int:
    case QMetaType::LongLong: out = QByteArray::number(v.toLongLong()); return true;
    case QMetaType::Bool: out = v.toBool() ? "true" : "false"; return true;
    default: return false;
    }
}

// Stops the statement sent last and reads what is left of it, so that the connection takes the next one.
void cancel(PGconn* conn)
{
    if (PGcancel* c = PQgetCancel(conn)) {
        char error[256];
        PQcancel(c, error, sizeof error);
        PQfreeCancel(c);
    }
    while (PGresult* r = PQgetResult(conn))
        PQclear(r);
}

} // namespace

std::unique_ptr<PgStream> PgStream::run(const QSqlDatabase& db, const QString& numberedSql, const QVector<QVariant>& values)
{
    PGconn* conn = pgConnection(db);
    if (!conn)
        return nullptr;

    QByteArrayList texts(values.size());
    QVector<const char*> params(values.size(), nullptr);
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).isNull())
            continue;
        if (!textForm(values.at(i), texts[i]))
            return nullptr;
        params[i] = texts.at(i).constData();
    }
    const int count = static_cast<int>(params.size());

    // The columns are known before anything runs, so that a type only the driver reads costs
    // no second run of the statement.
    const QByteArray sql = numberedSql.toUtf8();
    pgChecked(PQprepare(conn, "", sql.constData(), count, nullptr), conn);
    PgResult description = pgChecked(PQdescribePrepared(conn, ""), conn);
    std::unique_ptr<PgStream> s(new PgStream);
    s->m_description = std::move(description);
    if (!s->m_reader.attach(s->m_description.get()))
        return nullptr;

    if (!PQsendQueryPrepared(conn, "", count, params.constData(), nullptr, nullptr, 0))
        throw DbError(pgMessage(nullptr, conn));
    PQsetSingleRowMode(conn);
    QString failure;
    try {
        QVector<Cell> cells(PQnfields(s->m_description.get()));
        while (PGresult* r = PQgetResult(conn)) {
            const PgResult owned(r, PQclear);
            const ExecStatusType status = PQresultStatus(r);
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
                if (failure.isEmpty())
                    failure = pgMessage(r, conn);
                continue;
            }
            // One row each, but the closing result holds them all if the row-by-row mode was refused.
            for (int row = 0; row < PQntuples(r); ++row) {
                for (int i = 0; i < cells.size(); ++i)
                    cells[i] = PQgetisnull(r, row, i) ? Cell() : Cell{PQgetvalue(r, row, i), PQgetlength(r, row, i)};
                s->m_spool.append(cells.constData(), static_cast<int>(cells.size()));
            }
        }
    } catch (...) {
        cancel(conn);
        throw;
    }
    if (!failure.isEmpty())
        throw DbError(failure);
    s->m_spool.finish();
    return s;
}

bool PgStream::next(QVector<QVariant>& row)
{
    if (!m_spool.read(m_cells))
        return false;
    m_reader.readCells(m_cells, row);
    return true;
}

} // namespace db
