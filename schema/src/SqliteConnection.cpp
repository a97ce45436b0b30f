#include "SqliteConnection.h"

#include <QUrl>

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
    // A folder the user may not write (a read-only share or medium) is read as it stands: the
    // files' write-ahead logs need files beside them that cannot be created there. Without a log
    // left by a writer the files are read as unchanging; with one, read-only through it.
    const bool readOnly = !QFileInfo(dir.absolutePath()).isWritable();
    for (const QString& file : sqliteSchemaFiles()) {
        const QString schema = QFileInfo(file).completeBaseName();
        QString target = dir.absoluteFilePath(file);
        if (QFileInfo::exists(target) && (readOnly || !QFileInfo(target).isWritable())) {
            QUrl url = QUrl::fromLocalFile(target);
            url.setQuery(QFileInfo::exists(target + QStringLiteral("-wal")) ? QStringLiteral("mode=ro")
                                                                            : QStringLiteral("mode=ro&immutable=1"));
            target = url.toString(QUrl::FullyEncoded);
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + schema);
        q.addBindValue(target);
        if (!q.exec())
            throw std::runtime_error(
                ("não foi possível anexar " + dir.absoluteFilePath(file) + ": " + q.lastError().text()).toStdString());
    }
}

void SqliteConnection::exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error(
            (q.lastError().databaseText() + QStringLiteral(" [") + sql.left(200) + QStringLiteral("]")).toStdString());
}

} // namespace kavroserver
