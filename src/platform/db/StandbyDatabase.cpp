#include "StandbyDatabase.h"

#include "Connection.h"
#include "ConnectionSpec.h"
#include "Database.h"
#include "DbError.h"
#include "PgConninfo.h"
#include "PgResultRows.h"
#include "RoleStep.h"

#include <QAtomicInt>
#include <iterator>

namespace db {

namespace {

QAtomicInt g_standbys;

// The one row of a statement that gives one, as texts (null stays null).
QVector<QVariant> oneRow(Connection& c, const QString& sql, const QVector<QVariant>& values = {})
{
    auto rows = PgResultRows::run(c.qt(), sql, values);
    if (!rows)
        throw DbError(QStringLiteral("A conexão não é de um servidor PostgreSQL."));
    QVector<QVariant> row(rows->fieldNames().size());
    if (!rows->next(row))
        throw DbError(QStringLiteral("O servidor não devolveu a linha pedida."));
    return row;
}

// What a session of the primary holds that the statements may read: the zone and styles that
// make dates and times, the schemas names are looked up in, the ERP's session values (date
// format, current company). The standby's session starts from the server's defaults instead.
const char* const kSessionSettings[] = {"TimeZone",     "DateStyle", "IntervalStyle", "search_path", "kavro.nls_formato_data",
                                        "kavro.empresa"};

} // namespace

StandbyDatabase::StandbyDatabase(Connection& primary, const QString& conninfo, const QString& password, int connectTimeoutSeconds)
{
    if (primary.backend() != Backend::Postgres)
        throw DbError(QStringLiteral("Somente um servidor PostgreSQL tem servidor em espera para os relatórios."));
    PgConninfo info = PgConninfo::parse(conninfo);

    // The login the primary's session runs as, its cluster, and what the statements read of its
    // session.
    QStringList sql{QStringLiteral("session_user::text"), QStringLiteral("current_database()::text"),
                    QStringLiteral("(SELECT system_identifier::text FROM pg_control_system())"),
                    QStringLiteral("current_user::text")};
    for (const char* name : kSessionSettings)
        sql << QStringLiteral("current_setting('%1', true)").arg(QLatin1String(name));
    const QVector<QVariant> own = oneRow(primary, QStringLiteral("SELECT ") + sql.join(QStringLiteral(", ")));
    const QString login = own.at(0).toString();
    // Without its own, the standby's database is the primary's.
    if (!info.has(QStringLiteral("dbname")))
        info.set(QStringLiteral("dbname"), own.at(1).toString());
    m_described = info.describe();
    const QString named = info.value(QStringLiteral("user"));
    if (!named.isEmpty() && named != login)
        throw DbError(QStringLiteral("O servidor em espera %1 foi configurado para o usuário \"%2\", mas a conexão do "
                                     "programa é do usuário \"%3\": os direitos valem para o mesmo usuário nos dois servidores.")
                          .arg(m_described, named, login));
    info.set(QStringLiteral("user"), login);
    if (!info.has(QStringLiteral("connect_timeout")))
        info.set(QStringLiteral("connect_timeout"), QString::number(qMax(2, connectTimeoutSeconds)));

    ConnectionSpec endpoint = ConnectionSpec::postgres(info.text());
    endpoint.user = login;
    endpoint.password = password;
    m_connection = Connection::open(endpoint, primary.session());
    // The primary session's role step, taken again: the module's own (kavro_user, with the ERP's
    // wording when refused), another role the host's session acts as, or none.
    const QString role = own.at(3).toString();
    if (role == QLatin1String("kavro_user"))
        serverRoleStep(*m_connection);
    else if (role != login)
        oneRow(*m_connection, QStringLiteral("SELECT set_config('role', $1, false)"), {role});

    const QVector<QVariant> standby = oneRow(*m_connection,
                                             QStringLiteral("SELECT pg_is_in_recovery(), current_database()::text, "
                                                            "(SELECT system_identifier::text FROM pg_control_system()), "
                                                            "current_user::text"));
    if (!standby.at(0).toBool())
        throw DbError(QStringLiteral("O servidor %1 não é um servidor em espera (hot standby) em recuperação: os relatórios "
                                     "não leem de outro servidor primário.")
                          .arg(m_described));
    if (standby.at(1).toString() != own.at(1).toString())
        throw DbError(QStringLiteral("O servidor em espera %1 abre o banco \"%2\", e a conexão do programa o banco \"%3\".")
                          .arg(m_described, standby.at(1).toString(), own.at(1).toString()));
    // A copy of the primary's cluster keeps its system identifier: another server's rows are never
    // taken for the primary's.
    if (standby.at(2).toString() != own.at(2).toString())
        throw DbError(QStringLiteral("O servidor %1 não é uma cópia do servidor principal (identificadores %2 e %3).")
                          .arg(m_described, standby.at(2).toString(), own.at(2).toString()));
    if (standby.at(3).toString() != role)
        throw DbError(QStringLiteral("No servidor em espera %1 a sessão age como \"%2\", e no servidor principal como \"%3\".")
                          .arg(m_described, standby.at(3).toString(), role));
    for (int i = 0; i < int(std::size(kSessionSettings)); ++i) {
        const QVariant value = own.at(4 + i);
        if (value.isNull())
            continue;
        oneRow(*m_connection, QStringLiteral("SELECT set_config($1, $2, false)"),
               {QString::fromLatin1(kSessionSettings[i]), value.toString()});
    }

    m_database = std::make_unique<Database>(QStringLiteral("Data_Base_Espera_%1").arg(g_standbys.fetchAndAddRelaxed(1) + 1),
                                            primary.session());
    m_database->attachHandle(m_connection.get());
}

StandbyDatabase::~StandbyDatabase()
{
    // The queries on it close before the connection goes.
    m_database.reset();
    m_connection.reset();
}

QString StandbyDatabase::databaseName() const { return m_database->databaseName(); }

std::optional<double> StandbyDatabase::replayLagSeconds()
{
    // A receiver that runs and nothing received left to replay: the standby is as recent as the
    // primary has sent, however long ago its last transaction was (an idle primary sends none).
    // The receiver's pid is visible to every user; its other columns may not be.
    const QVector<QVariant> row = oneRow(
        *m_connection, QStringLiteral("SELECT CASE WHEN NOT pg_is_in_recovery() THEN 0"
                                      " WHEN pg_last_wal_receive_lsn() IS NOT NULL"
                                      " AND pg_last_wal_receive_lsn() <= pg_last_wal_replay_lsn()"
                                      " AND EXISTS (SELECT 1 FROM pg_stat_wal_receiver WHERE pid IS NOT NULL) THEN 0"
                                      " ELSE GREATEST(0, EXTRACT(EPOCH FROM clock_timestamp() - pg_last_xact_replay_timestamp()))"
                                      " END::float8"));
    if (row.at(0).isNull())
        return std::nullopt;
    bool ok = false;
    const double lag = row.at(0).toString().toDouble(&ok);
    return ok ? std::optional<double>(lag) : std::nullopt;
}

} // namespace db
