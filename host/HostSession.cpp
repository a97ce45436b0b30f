/*
 * Opens the host's database connection, takes the role step on it and writes session data through
 * it; separately, loads the module and resolves its exports. Failed statements surface as
 * exceptions from db::serverError, a failed load as std::runtime_error.
 */
#include "HostSession.h"

#include "db/DbError.h"
#include "db/RoleStep.h"
#include "frame/SessionRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

HostSession::HostSession(const db::ConnectionSpec& endpoint) : m_connection(db::Connection::open(endpoint))
{
    // If this throws, no HostSession comes into being and m_connection is released.
    db::serverRoleStep(*m_connection);
}

void HostSession::writeSessionRows(int language, int defaultCompany)
{
    const db::ConnectionSpec& endpoint = m_connection->endpoint();
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("SERVER NAME"), endpoint.serverNameWithoutPassword()},
        {QStringLiteral("USER NAME"), endpoint.user},
        {QStringLiteral("LANGUAGE"), QString::number(language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(defaultCompany)},
    };
    QSqlQuery q(m_connection->qt());
    // Prepared once for the four rows: after each exec the positional binds start again at the
    // first placeholder.
    if (!q.prepare(QStringLiteral("INSERT INTO kavro.kavro_session (name, c_value, n_value) VALUES (?, ?, ?)")))
        throw db::serverError(q.lastError());
    int position = 0;
    for (const auto& row : rows) {
        q.addBindValue(QStringLiteral("*BDE*") + row.first);
        q.addBindValue(row.second);
        // Gives 1 to 4 in list order; the first row is named "*BDE*SERVER NAME".
        q.addBindValue(++position);
        if (!q.exec())
            throw db::serverError(q.lastError());
    }
}

void HostSession::setCurrentCompany(int company)
{
    QSqlQuery q(m_connection->qt());
    if (!q.prepare(sqlSetEmpresa(m_connection->backend())))
        throw db::serverError(q.lastError());
    q.bindValue(QStringLiteral(":empresa"), company);
    if (!q.exec())
        throw db::serverError(q.lastError());
}

int hostNumberOption(const QString& option, const QString& text, int min, int max)
{
    // Nine digits at most keep toInt() within int, so its result needs no check of its own.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    const QString trimmed = text.trimmed();
    // Text that is no whole number becomes min - 1 and fails the range test below: with min 0,
    // "abc" gives -1. So min must be above the lowest int.
    const int value = whole.match(trimmed).hasMatch() ? trimmed.toInt() : min - 1;
    // The typed text is filled in last, so a "%1" inside it stays as typed.
    if (value < min || value > max)
        throw std::invalid_argument(QStringLiteral("--%1 precisa de um número inteiro de %2 a %3, não '%4'")
                                        .arg(option)
                                        .arg(min)
                                        .arg(max)
                                        .arg(text)
                                        .toStdString());
    return value;
}

QString defaultModulePath()
{
    // An empty variable counts as unset.
    const QByteArray forced = qgetenv("ESTORNOS_MODULE");
    if (!forced.isEmpty())
        return QString::fromLocal8Bit(forced);
    // bin/ and lib/ are siblings in the build tree.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/libkavroestornos.so"));
}

ModuleExports loadModule(QLibrary& library, const QString& path)
{
    // The caller owns the library; the returned pointers hold only while it stays loaded.
    library.setFileName(path.isEmpty() ? defaultModulePath() : path);
    if (!library.load())
        throw std::runtime_error(library.errorString().toStdString());
    ModuleExports e;
    e.DBSync = reinterpret_cast<decltype(e.DBSync)>(library.resolve("DBSync"));
    e.Ex_F_REstornoConsumoProprio = reinterpret_cast<decltype(e.Ex_F_REstornoConsumoProprio)>(
        library.resolve("Ex_F_REstornoConsumoProprio"));
    e.LibExit = reinterpret_cast<decltype(e.LibExit)>(library.resolve("LibExit"));
    // All three are checked here because HostWindow calls its export without a null test.
    if (!e.DBSync || !e.Ex_F_REstornoConsumoProprio || !e.LibExit)
        throw std::runtime_error("O módulo não exporta DBSync, Ex_F_REstornoConsumoProprio e LibExit.");
    return e;
}
