/*
 * Takes one table right away from the host's session and counts the whole-table deletions it
 * completes, by different means on each backend. On SQLite an authorizer and a trace callback do
 * the work; on PostgreSQL a restricted role and a statement trigger do. The SQLite callbacks are
 * plain functions, so what they compare and count lives in globals shared by all instances: nega
 * sets what deny refuses, observaExclusoes zeroes what traceStatements adds up and exclusoes
 * reads.
 */
#include "ServerFaults.h"

#include "HostFixture.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <sqlite3.h>

namespace {

// The driver hands its handle over as a QVariant holding a sqlite3*. The type name is checked
// before the cast, so another driver's handle gives nullptr instead of being reinterpreted.
sqlite3* sqliteHandle(db::Connection& c)
{
    const QVariant v = c.qt().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// Table name without its schema, as the authorizer is told it.
QString tabelaDe(const QString& qualified) { return qualified.section(QLatin1Char('.'), -1); }

QString g_sqliteDenied;
int g_sqliteDeniedAction = SQLITE_READ;
int g_sqliteDeletes = 0;
bool g_sqliteInSavepoint = false;
int g_sqlitePendingDeletes = 0;

// Reading names the table in the first argument, inserting too.
int deny(void*, int action, const char* table, const char*, const char*, const char*)
{
    // SQLite asks while a statement is being prepared, so a denial makes the preparation fail. The
    // table argument is null for actions that concern no table.
    if (action == g_sqliteDeniedAction && table && QString::fromUtf8(table).compare(g_sqliteDenied, Qt::CaseInsensitive) == 0)
        return SQLITE_DENY;
    return SQLITE_OK;
}

// Follows the statements of the session: a deletion of the whole table counts once its unit
// (the savepoint around it, or the statement alone) has been completed.
int traceStatements(unsigned, void*, void*, void* x)
{
    // For this event x is the SQL text. Blanks and case are evened out because the deletion below
    // is matched by equality: one with a WHERE clause does not count.
    const QString sql = QString::fromUtf8(static_cast<const char*>(x)).simplified().toUpper();
    if (sql.startsWith(QStringLiteral("SAVEPOINT"))) {
        g_sqliteInSavepoint = true;
        g_sqlitePendingDeletes = 0;
    } else if (sql.startsWith(QStringLiteral("ROLLBACK TO"))) {
        // The savepoint stays open after a ROLLBACK TO, so the flag is kept. SAVEPOINT, DELETE,
        // ROLLBACK TO, RELEASE adds 0; without the rollback it adds 1.
        g_sqlitePendingDeletes = 0;
    } else if (sql.startsWith(QStringLiteral("RELEASE"))) {
        g_sqliteDeletes += g_sqlitePendingDeletes;
        g_sqlitePendingDeletes = 0;
        g_sqliteInSavepoint = false;
    } else if (sql == QStringLiteral("DELETE FROM KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO")) {
        if (g_sqliteInSavepoint)
            ++g_sqlitePendingDeletes;
        else
            ++g_sqliteDeletes;
    }
    return 0;
}

// Roles belong to the whole PostgreSQL cluster, so the process id keeps test programs running at
// the same time from sharing one.
QString roleName() { return QStringLiteral("kavro_teste_sem_leitura_%1").arg(QCoreApplication::applicationPid()); }

} // namespace

// Covers a test that returns early on a failed check, before its own restaura. The fixture is held
// by reference and must outlive this object.
ServerFaults::~ServerFaults()
{
    if (m_negado)
        restaura(m_backend);
    if (m_tracing)
        if (sqlite3* h = sqliteHandle(m_fx.host(db::Backend::Sqlite)))
            sqlite3_trace_v2(h, 0, nullptr, nullptr);
}

namespace {
QString privilegio(ServerFaults::Direito d)
{
    return d == ServerFaults::Direito::Leitura ? QStringLiteral("SELECT") : QStringLiteral("INSERT");
}
} // namespace

bool ServerFaults::nega(db::Backend b, const QString& table, Direito direito)
{
    m_backend = b;
    m_tabelaNegada = table;
    m_direitoNegado = direito;
    // Set before the first step, so that a nega that fails halfway is still undone by restaura.
    m_negado = true;
    if (b == db::Backend::Sqlite) {
        sqlite3* h = sqliteHandle(m_fx.host(b));
        if (!h)
            return false;
        g_sqliteDenied = tabelaDe(table);
        g_sqliteDeniedAction = direito == Direito::Leitura ? SQLITE_READ : SQLITE_INSERT;
        return sqlite3_set_authorizer(h, deny, nullptr) == SQLITE_OK;
    }
    // A member of the module's role of its own, with the right the role has on the table taken away.
    const QString role = roleName();
    // SET ROLE comes last: from then on statements run with the restricted role's rights, which
    // need not allow creating roles or revoking.
    return m_fx.exec(b, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                                       "THEN CREATE ROLE %1 IN ROLE kavro_user; END IF; END $$")
                            .arg(role))
           && m_fx.exec(b, QStringLiteral("REVOKE %1 ON %2 FROM kavro_user").arg(privilegio(direito), table))
           && m_fx.exec(b, QStringLiteral("SET ROLE %1").arg(role));
}

// Does nothing when no right is withdrawn, so the destructor may follow an explicit call. RESET
// ROLE goes before the GRANT, which the restricted role may not be able to give.
bool ServerFaults::restaura(db::Backend b)
{
    if (!m_negado)
        return true;
    m_negado = false;
    if (b == db::Backend::Sqlite) {
        sqlite3* h = sqliteHandle(m_fx.host(b));
        return h && sqlite3_set_authorizer(h, nullptr, nullptr) == SQLITE_OK;
    }
    return m_fx.exec(b, QStringLiteral("RESET ROLE"))
           && m_fx.exec(b, QStringLiteral("GRANT %1 ON %2 TO kavro_user").arg(privilegio(m_direitoNegado), m_tabelaNegada));
}

// Starts again from zero on each call. The PostgreSQL trigger function is SECURITY DEFINER so that
// it can write its row whatever rights the deleting session has left.
bool ServerFaults::observaExclusoes(db::Backend b)
{
    if (b == db::Backend::Sqlite) {
        sqlite3* h = sqliteHandle(m_fx.host(b));
        if (!h)
            return false;
        g_sqliteDeletes = 0;
        g_sqlitePendingDeletes = 0;
        g_sqliteInSavepoint = false;
        m_tracing = true;
        return sqlite3_trace_v2(h, SQLITE_TRACE_STMT, traceStatements, nullptr) == SQLITE_OK;
    }
    // A statement trigger fires even when the deletion finds no row, and is undone with its unit.
    return m_fx.exec(b, QStringLiteral("CREATE TABLE IF NOT EXISTS public.teste_exclusoes (n integer)"))
           && m_fx.exec(b, QStringLiteral("DELETE FROM public.teste_exclusoes"))
           && m_fx.exec(
               b, QStringLiteral("CREATE OR REPLACE FUNCTION public.teste_conta_exclusao() RETURNS trigger "
                                 "LANGUAGE plpgsql SECURITY DEFINER AS $$ BEGIN INSERT INTO public.teste_exclusoes VALUES (1); "
                                 "RETURN NULL; END $$"))
           && m_fx.exec(b, QStringLiteral("CREATE OR REPLACE TRIGGER teste_conta_exclusao AFTER DELETE ON "
                                          "kavro_fis.inconsistencia_contabilizacao FOR EACH STATEMENT "
                                          "EXECUTE FUNCTION public.teste_conta_exclusao()"));
}

int ServerFaults::exclusoes(db::Backend b)
{
    if (b == db::Backend::Sqlite)
        return g_sqliteDeletes;
    return m_fx.scalar(b, QStringLiteral("SELECT COUNT(*) FROM public.teste_exclusoes")).toInt();
}
