/*
 * Provides the server's session routines as SQL functions on one SQLite connection: role, current
 * company, error wording, pending inconsistencies, permissions, credit average and clock. The
 * functions share one SqliteSessionState, reached through SQLite's user data, so what one call
 * sets a later call on the same connection sees. Several also query tables over that connection,
 * which needs the kavro and kavro_fis schemas attached by then. Callbacks that query tables run
 * inside guarded, so their exceptions become SQL errors.
 */
#include "SqliteServerFunctions.h"

#include "ErrorWording.h"
#include "OracleCompat.h"
#include "SqliteDecimalFunctions.h"
#include "SqliteStatement.h"
#include <kavroserver/RoleHash.h>

#include <QDateTime>
#include <QThread>

#include "SqliteGuard.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace kavroserver {

namespace {

using State = SqliteSessionState;

// The user data points to a shared_ptr on the heap, the holder made in registerAll, hence the two
// dereferences.
State& stateOf(sqlite3_context* ctx) { return **static_cast<std::shared_ptr<State>*>(sqlite3_user_data(ctx)); }

sqlite3* dbOf(sqlite3_context* ctx) { return sqlite3_context_db_handle(ctx); }

SqliteValue arg(sqlite3_value** argv, int i) { return SqliteValue::from(argv[i]); }

// A null QString becomes SQL NULL, while an empty one that is not null stays an empty text.
void resultText(sqlite3_context* ctx, const QString& text)
{
    if (text.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Whole numbers come back as integers, like the server's numerics print without decimals.
void resultNumber(sqlite3_context* ctx, double value)
{
    // The bound lies just below 2 to the 53rd, so a whole double under it is exact and fits
    // qint64. Infinity fails the bound and NaN fails the first test, so neither reaches the cast.
    if (std::floor(value) == value && std::fabs(value) < 9.0e15)
        sqlite3_result_int64(ctx, qint64(value));
    else
        sqlite3_result_double(ctx, value);
}

QString numberText(double value)
{
    // Whole numbers go through qint64 because the general format with 15 digits would print 1e15
    // with an exponent.
    if (std::floor(value) == value && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// Cuts plain spaces only; QString::trimmed would also take tabs and line breaks.
QString spacesTrimmed(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return s.mid(b, e - b);
}

// Each wrong password of a session waits longer before it is refused (a quarter second more per
// failure, up to four seconds), so that guessing through one connection is slow.
void slowDownFailure(State& state)
{
    state.roleFailures = std::min(state.roleFailures + 1, 16);
    // Blocks the thread that runs the statement: 250 ms after the first failure, 500 ms after the
    // second and 4000 ms from the sixteenth on.
    QThread::msleep(250UL * static_cast<unsigned long>(state.roleFailures));
}

void setRole(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        // The name is compared exactly in the query, so funcao has to be stored in upper case and
        // without outer spaces.
        const QString role = spacesTrimmed(arg(argv, 0).text()).toUpper();
        const SqliteValue password = arg(argv, 1);
        SqliteStatement q(dbOf(ctx), "SELECT algoritmo, sal, iteracoes, hash FROM kavro.senha_funcao WHERE funcao = ?");
        q.bind(1, role);
        if (!q.step())
            throw std::runtime_error(QStringLiteral("ORA-01919: a função '%1' não existe").arg(role).toStdString());
        const bool known = q.text(0) == QLatin1String(RoleHash::algorithm);
        const QByteArray salt = QByteArray::fromHex(q.text(1).toLatin1());
        const int rounds = int(q.integer(2));
        // The order matters: the hash is computed only for a password that is present and an
        // algorithm this code knows. A row with another algorithm is refused just like a wrong
        // password.
        if (password.isNull() || !known || !RoleHash::matches(salt, rounds, q.text(3), password.text())) {
            slowDownFailure(stateOf(ctx));
            throw std::runtime_error(
                QStringLiteral("ORA-01979: senha ausente ou inválida para a função '%1'").arg(role).toStdString());
        }
        stateOf(ctx).roleEnabled = true;
        sqlite3_result_int(ctx, 1);
    });
}

void roleEnabled(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, stateOf(ctx).roleEnabled ? 1 : 0); }

void setNls(sqlite3_context* ctx, int, sqlite3_value**)
{
    stateOf(ctx).nlsSet = true;
    sqlite3_result_null(ctx);
}

void nlsSet(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, stateOf(ctx).nlsSet ? 1 : 0); }

void setCompany(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        // An argument that gives no number clears the company, and getCompany then returns NULL.
        stateOf(ctx).company = arg(argv, 0).number();
        sqlite3_result_null(ctx);
    });
}

void getCompany(sqlite3_context* ctx, int, sqlite3_value**)
{
    const auto& company = stateOf(ctx).company;
    if (company)
        resultNumber(ctx, *company);
    else
        sqlite3_result_null(ctx);
}

void errorMessage(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const QString cleaned = ErrorWording::clean(arg(argv, 0).text());
        if (cleaned.isNull()) {
            sqlite3_result_null(ctx);
            return;
        }
        QList<ErrorWording::Rule> rules;
        // The rules are read again on every call, so a change to the table counts from the next
        // message on. They reach reword in the order of ordem.
        SqliteStatement q(dbOf(ctx), "SELECT padrao, mensagem FROM kavro.mensagem_erro_regra ORDER BY ordem");
        while (q.step())
            rules.append({q.text(0), q.text(1)});
        resultText(ctx, ErrorWording::reword(cleaned, rules));
    });
}

// Touches only the session state. The row counts for onlineAccounting at once, but reaches the
// table only through writeInconsistencies.
void registerInconsistency(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::array<SqliteValue, 6> row;
    for (int i = 0; i < 6; ++i)
        row[i] = arg(argv, i);
    stateOf(ctx).pendingInconsistencies.append(row);
    sqlite3_result_null(ctx);
}

// Writes what is pending; the pending list stays until zera_inconsistencia.
void writeInconsistencies(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&] {
        SqliteStatement q(dbOf(ctx),
                          "INSERT INTO kavro_fis.inconsistencia_contabilizacao "
                          "(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES (?, ?, ?, ?, ?, ?)");
        for (const auto& row : stateOf(ctx).pendingInconsistencies) {
            // One prepared statement serves all rows, and it must be reset before it can take new
            // values. As the list is kept, a second call without a clear in between sends the same
            // rows again.
            q.reset();
            for (int i = 0; i < 6; ++i)
                row[i].bindTo(q.raw(), i + 1);
            q.step();
        }
        sqlite3_result_null(ctx);
    });
}

// Empties the list in memory only; rows already written stay in the table.
void clearInconsistencies(sqlite3_context* ctx, int, sqlite3_value**)
{
    stateOf(ctx).pendingInconsistencies.clear();
    sqlite3_result_null(ctx);
}

void onlineAccounting(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const qsizetype pending = stateOf(ctx).pendingInconsistencies.size();
        // The count covers the whole session, and the company argument only fills the message.
        // With two rows pending and company 12.0, the text names company 12 and 2 inconsistencies;
        // with none pending the result is 0.
        if (pending > 0) {
            const auto company = arg(argv, 0).number();
            throw std::runtime_error(QStringLiteral("CTB_ONLINE: contabilização on-line da empresa %1 com %2 inconsistência(s)")
                                         .arg(company ? numberText(*company) : QStringLiteral("-"))
                                         .arg(pending)
                                         .toStdString());
        }
        sqlite3_result_int(ctx, 0);
    });
}

// A user without any row sees every company.
void companyAllowed(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const auto company = arg(argv, 0).number();
        // Without a company the answer is no, even for a user who has no rows and would otherwise
        // see every company.
        if (!company) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        const QString user = stateOf(ctx).user.toUpper();
        bool hasRows = false;
        bool listed = false;
        SqliteStatement q(dbOf(ctx), "SELECT usuario, codigo_empresa FROM kavro.permissao_usuario_empresa");
        while (q.step()) {
            // Names are compared here and not in the query because SQLite's built-in upper() folds
            // ASCII letters only, while toUpper also handles accented ones.
            if (q.text(0).toUpper() != user)
                continue;
            hasRows = true;
            if (q.real(1) == *company)
                listed = true;
        }
        // A user with rows for companies 1 and 2 gets 1 for company 2 and 0 for company 3; a user
        // with no rows gets 1 for both.
        sqlite3_result_int(ctx, !hasRows || listed ? 1 : 0);
    });
}

// Allowed unless a rule of the user for that action and window denies.
void commandAllowed(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const QString action = arg(argv, 0).text();
        const QString window = arg(argv, 1).text();
        const QString user = stateOf(ctx).user.toUpper();
        bool denied = false;
        // A missing action or window matches no rule, so the command is allowed without a look at
        // the table.
        if (!action.isNull() && !window.isNull()) {
            // Only denying rows are read, so a row that permits the same command cannot outweigh
            // one that denies it.
            SqliteStatement q(dbOf(ctx), "SELECT usuario, acao, janela FROM kavro.regra_comando WHERE permitido = 0");
            while (q.step() && !denied)
                denied = q.text(0).toUpper() == user && q.text(1).toUpper() == action.toUpper()
                         && q.text(2).toUpper() == window.toUpper();
        }
        sqlite3_result_int(ctx, denied ? 0 : 1);
    });
}

// Mean of the month total and the company's stored totals of the same kind for the eleven
// months before it; months without a stored value do not count.
void creditAverage(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const QString kind = arg(argv, 4).text();
        // The comparison is exact: any kind other than a capital B or R, NULL included, gives NULL
        // and not an error.
        if (kind != QLatin1String("B") && kind != QLatin1String("R")) {
            sqlite3_result_null(ctx);
            return;
        }
        const auto year = arg(argv, 1).number();
        const auto month = arg(argv, 2).number();
        const auto company = arg(argv, 0).number();
        const auto value = decimalArgument(argv[3]);
        if (!company || !value || !year || !month) {
            sqlite3_result_null(ctx);
            return;
        }
        // Months are numbered in one unbroken row so that the window can cross a year. March 2024
        // is 2024 * 12 + 3 - 1 = 24290, and the range 24279 to 24289 runs from April 2023 to
        // February 2024. The query must number its rows by the same formula.
        const qint64 reference = std::llround(*year) * 12 + std::llround(*month) - 1;
        SqliteStatement q(dbOf(ctx), "SELECT valor FROM kavro_fis.historico_creditos_proporcional "
                                     "WHERE codigo_empresa = ? AND tipo = ? AND ano * 12 + mes - 1 BETWEEN ? AND ?");
        q.bind(1, *company);
        q.bind(2, kind);
        q.bind(3, reference - 11);
        q.bind(4, reference - 1);
        // Exact decimals, the server's numeric: a double of the month's total would lose the
        // digits beyond fifteen, and a rounding of the average to fifteen digits before the
        // statement's own rounding would round it twice.
        decimal::Decimal sum = *value;
        // The month itself is the first value, so the divisor is never zero and a company without
        // history gets its own total back. A total of 300 with stored values of 100 and 200 gives
        // 600 / 3 = 200.
        int count = 1;
        while (q.step()) {
            if (q.isNull(0))
                continue;
            sum += decimal::Decimal::fromStoredDouble(q.real(0));
            ++count;
        }
        // Twenty places: every average of amounts rounds to the same thousandth as its exact value.
        decimalResult(ctx, sum.dividedBy(decimal::Decimal::fromInteger(count), 20));
    });
}

void sysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&] {
        qint64 offset = 0;
        SqliteStatement q(dbOf(ctx), "SELECT deslocamento_segundos FROM kavro.relogio_servidor LIMIT 1");
        // With no row or a NULL offset, the host's local time is used as it is; an offset of 3600
        // puts the clock one hour ahead.
        if (q.step() && !q.isNull(0))
            offset = q.integer(0);
        const QDateTime now = QDateTime::currentDateTime().addSecs(offset);
        resultText(ctx, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    });
}

void user(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, stateOf(ctx).user.toUpper()); }

void sessionKey(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, stateOf(ctx).key); }

struct Entry {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

// registerAll walks this table, so a new routine needs only its callback and a line here. The
// number is the exact argument count, and SQLite refuses a call with any other.
constexpr Entry entries[] = {
    {"kavro_set_role", 2, setRole},
    {"kavro_role_ativa", 0, roleEnabled},
    {"kavro_set_nls_parameters", 0, setNls},
    {"kavro_nls_ativo", 0, nlsSet},
    {"kavro_set_empresa", 1, setCompany},
    {"kavro_get_empresa", 0, getCompany},
    {"kavro_mensagem_erro", 1, errorMessage},
    {"kavro_fis_registra_inconsistencia", 6, registerInconsistency},
    {"kavro_fis_grava_inconsistencia", 0, writeInconsistencies},
    {"kavro_fis_zera_inconsistencia", 0, clearInconsistencies},
    {"kavro_fis_contabiliza_online", 1, onlineAccounting},
    {"kavro_permissao_empresa", 1, companyAllowed},
    {"kavro_permissao_comando", 2, commandAllowed},
    {"kavro_fis_media_creditos_proporcional", 5, creditAverage},
    {"sysdate", 0, sysdate},
    {"kavro_user", 0, user},
    {"kavro_sessao", 0, sessionKey},
};

// Deletes only this registration's holder; the session state itself lives on until its last
// shared_ptr is gone.
void releaseState(void* p) { delete static_cast<std::shared_ptr<State>*>(p); }

} // namespace

void SqliteServerFunctions::registerAll(sqlite3* db, const std::shared_ptr<SqliteSessionState>& state)
{
    for (const Entry& e : entries) {
        // Each registration owns one reference; SQLite drops it when the connection closes.
        auto* holder = new std::shared_ptr<State>(state);
        // SQLITE_DETERMINISTIC is left out because the results depend on session state, tables or
        // the clock, and SQLite could otherwise reuse one within a statement. If registration
        // fails, SQLite itself calls releaseState, so the holder must not be deleted again before
        // the throw.
        const int rc = sqlite3_create_function_v2(db, e.name, e.args, SQLITE_UTF8, holder, e.fn, nullptr, nullptr, releaseState);
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("não foi possível registrar a rotina ") + e.name + ": " + sqlite3_errmsg(db));
    }
}

} // namespace kavroserver
