#include "SqliteConnection.h"

#include <kavroserver/SqliteSession.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <stdexcept>

namespace kavroserver {

sqlite3* SqliteConnection::handle(const QSqlDatabase& db)
{
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
        throw std::runtime_error("a conexão não é uma conexão SQLite aberta");
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("o driver SQLite não expôs o seu handle sqlite3");
    sqlite3* h = *static_cast<sqlite3* const*>(v.constData());
    if (!h)
        throw std::runtime_error("o handle sqlite3 da conexão é nulo");
    return h;
}

void SqliteConnection::attachSchemas(QSqlDatabase& db, const QString& folder)
{
    const QDir dir(folder);
    for (const QString& file : sqliteSchemaFiles()) {
        const QString schema = QFileInfo(file).completeBaseName();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + schema);
        q.addBindValue(dir.absoluteFilePath(file));
        if (!q.exec())
            throw std::runtime_error(("não foi possível anexar " + dir.absoluteFilePath(file) + ": "
                                      + q.lastError().text()).toStdString());
    }
}

void SqliteConnection::exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error((q.lastError().databaseText() + QStringLiteral(" [") + sql.left(200)
                                  + QStringLiteral("]")).toStdString());
}

} // namespace kavroserver
