// The server's own rights are the boundary. An ordinary login and a member of kavro_user try what
// an attacker would: the temporary-view trick against the routines, writes to every table, the
// old settings flag, rewriting, deleting and backdating a closing, twenty closings at once. Every
// attempt fails with the server's error, while the member still runs the reports, the EFD export
// with its closing, merge and check. The embedded engine's files are their owner's only and keep
// a standard password verifier.

#include "TestDatabases.h"

#include "../filing/FilingSamples.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/PgConninfo.h"
#include "db/RoleStep.h"
#include "filing/Exportacao.h"
#include "filing/Fechamento.h"
#include "filing/FonteApuracao.h"

#include <kavroserver/RoleHash.h>
#include <kavroserver/SchemaInstaller.h>
#include <kavroserver/SqliteSession.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <sys/stat.h>
#include <thread>
#include <vector>

using db::Backend;

namespace {

// The result of one statement as run() leaves it. state and error are filled only when the
// statement fails. value stays an invalid QVariant after a failure or when no row comes back, and
// then converts to 0 or false and counts as null.
struct Outcome {
    bool ok = false;
    QString state; // SQLSTATE of the failure
    QString error;
    QVariant value;
};

// Executes one statement on the given session and keeps only the first column of its first row. A
// refusal is returned and not thrown, since most tests here expect one and compare its state. The
// query lives inside the call, so no open result is left on the session for the next statement.
Outcome run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    Outcome o;
    o.ok = q.exec(sql);
    if (!o.ok) {
        // The PostgreSQL driver of Qt hands the five-character SQLSTATE over as the native code.
        // Tests compare it with 42501, insufficient privilege, which does not depend on the
        // language of the server's messages.
        o.state = q.lastError().nativeErrorCode();
        o.error = q.lastError().databaseText();
    } else if (q.next()) {
        o.value = q.value(0);
    }
    return o;
}

// Permission bits of a path, without the file type and the set-id bits. When stat fails the result
// is -1, which equals no real mode, so a missing file cannot pass a comparison with 0600 or 0700.
int mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The demo's year before this one: months with documents in both companies of a CGC.
int demoYear() { return QDate::currentDate().year() - 1; }

} // namespace

// Most tests share the one server database made in initTestCase, and stored closings stay in it.
// Versions are counted from 1, so a test that checks them takes a CNPJ or a period no other test
// closes: 11444777000161 in 2032, 22333444000181 in 2033, company 1 through the command line. A
// new test needs its own too.
class TstSecurity : public QObject {
    Q_OBJECT

    db::ConnectionSpec m_pg;
    // The user of the suite's connection string. temporaryViewTrick takes it for the owner of the
    // routines: this name must never show up as the user the planted function ran as.
    QString m_owner;
    QString m_plain;
    // A login that belongs to kavro_user but is created NOINHERIT, so the membership gives it
    // nothing until SET ROLE is executed in the session.
    QString m_member;
    QTemporaryDir m_dir;
    // Numbers the connections login() opens, so that their names are sec_1, sec_2 and so on.
    // cleanupTestCase finds them by that prefix.
    int m_connections = 0;

    // The suite's connection string with only the user replaced, for code that takes a string and
    // opens its own session: the command line and db::Connection. The role step is then left to
    // that code.
    QString conninfoFor(const QString& user) const
    {
        db::PgConninfo c = db::PgConninfo::parse(m_pg.pgConninfo);
        c.set(QStringLiteral("user"), user);
        return c.text();
    }

    // A new session of `user` on the suite's database; the member takes the module's role step.
    QSqlDatabase login(const QString& user, bool roleStep = true)
    {
        // No password is set on the connection, and the roles are created without one, so the test
        // server has to admit these logins by its own host rules.
        const db::PgConninfo c = db::PgConninfo::parse(m_pg.pgConninfo);
        // The name must be new each time: adding a connection under a name already in use replaces
        // the earlier one, and tests hold several sessions open side by side.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("sec_%1").arg(++m_connections));
        db.setHostName(c.value(QStringLiteral("host")));
        db.setPort(c.value(QStringLiteral("port")).toInt());
        db.setDatabaseName(c.value(QStringLiteral("dbname")));
        // An empty user means the one in the connection string, which is how admin() asks for the
        // owner's session.
        db.setUserName(user.isEmpty() ? c.value(QStringLiteral("user")) : user);
        // This helper returns a value, so the QVERIFY macros, which leave the function with a bare
        // return, cannot be used in it. A failed login ends the whole run.
        if (!db.open())
            qFatal("login %s: %s", qPrintable(user), qPrintable(db.lastError().text()));
        // Only the member takes the step; for another login the flag has no effect. SET ROLE lasts
        // as long as the session, so it is not repeated before later statements.
        if (roleStep && user == m_member) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SET ROLE kavro_user")))
                qFatal("role step: %s", qPrintable(q.lastError().text()));
        }
        return db;
    }
    // Opens a new session on every call, so what a test sets in its own session, such as a search
    // path or a temporary view, cannot colour what the administrator reads.
    QSqlDatabase admin() { return login(QString()); }

    // What a finished process left behind. The code stays -1 when the program did not start, ran
    // out of time or crashed.
    struct Cli {
        int code = -1;
        QString out, err;
    };
    // Runs the command-line program as a separate process and waits for it to end. The variables
    // in extra reach only the child and are laid over the inherited environment, so they win over
    // a value of the same name.
    static Cli cli(const QStringList& args, const QProcessEnvironment& extra = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        for (const QString& k : extra.keys())
            env.insert(k, extra.value(k));
        p.setProcessEnvironment(env);
        // The arguments go as a list and no shell reads them, so a connection string with blanks
        // or quotes arrives as one argument.
        p.start(QStringLiteral(ESTORNOS_CLI), args);
        // Five minutes. A program that fails to start ends up here as well, with code -1 and no
        // text. A test that expects failure therefore has to look at the error text too, as
        // plainLoginRunsNothing does.
        if (!p.waitForFinished(300000))
            return {};
        // The exit code means something only after a normal end, so a crash is turned into -1.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Finds the server's log through the state file named in ESTORNOS_PG_STATE, whose line
    // DIR=/some/folder leads to /some/folder/server.log. A file that cannot be read gives an empty
    // string, in which the search for a forbidden text would succeed, so the caller first requires
    // the log not to be empty.
    static QString serverLog()
    {
        QFile state(qEnvironmentVariable("ESTORNOS_PG_STATE"));
        if (!state.open(QIODevice::ReadOnly))
            return {};
        QString dir;
        for (const QByteArray& line : state.readAll().split('\n'))
            if (line.startsWith("DIR="))
                dir = QString::fromUtf8(line.mid(4));
        QFile log(dir + QStringLiteral("/server.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // Reads the role's attribute from an administrator's session, out of reach of the session
    // under test. A role that does not exist also gives false, so this is meant for roles the
    // suite has created.
    bool isSuperuser(const QString& role)
    {
        QSqlDatabase a = admin();
        return run(a, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = '%1'").arg(role)).value.toBool();
    }

    // The routines that run with their owner's rights, as the catalog lists them.
    QStringList definerRoutines()
    {
        QSqlDatabase a = admin();
        QSqlQuery q(a);
        // prosecdef marks a SECURITY DEFINER routine. The rows are sorted because the caller
        // compares them position by position with a fixed list.
        q.exec(QStringLiteral("SELECT n.nspname || '.' || p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                              "WHERE n.nspname IN ('kavro', 'kavro_fis', 'kavro_mat', 'kavro_ven', 'public') AND p.prosecdef "
                              "ORDER BY 1"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();

    void nothingForPublic();
    void definerRoutinesArePinned();
    void temporaryViewTrick_data();
    void temporaryViewTrick();
    void otherSessionsRowsStayHidden();
    void writesRefused_data();
    void writesRefused();
    void settingsFlagGrantsNothing();
    void roleStepOfANonMember();
    void closingIsAnAuditTrail();
    void adminChangesSettingsOnly();
    void concurrentClosings();
    void memberRunsTheModule();
    void plainLoginRunsNothing();
    void demoInstallLeavesNoSecretInTheLog();

    // The rows come from testdb, one for each engine it offers, and closingVersions asks
    // testdb::currentBackend() which of them it is running for.
    void closingVersions_data() { testdb::addBackendRows(); }
    void closingVersions();
    void sqliteFilesAreOwnerOnly();
    void sqliteVerifierIsPbkdf2();
};

// Prepares what the server tests share: the database, the owner's name and the two logins. When a
// check fails here, Qt Test runs none of the test functions.
void TstSecurity::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pg = testdb::freshDatabase(Backend::Postgres, true, 5);
    m_owner = db::PgConninfo::parse(m_pg.pgConninfo).value(QStringLiteral("user"));
    // Roles belong to the cluster: names of this run only.
    const QString tag =
        QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(100000));
    // With process 4242 and random number 17 the logins are sec_comum_4242_17 and
    // sec_membro_4242_17. Lower case, digits and underscores let the names go unquoted into the
    // statements and still equal rolname in the catalog.
    m_plain = QStringLiteral("sec_comum_") + tag;
    m_member = QStringLiteral("sec_membro_") + tag;
    QSqlDatabase a = admin();
    QVERIFY(run(a, QStringLiteral("CREATE ROLE %1 LOGIN").arg(m_plain)).ok);
    // NOINHERIT is what settingsFlagGrantsNothing rests on: with inheritance the member would hold
    // the rights of kavro_user from login on, and the refusals before SET ROLE would not happen.
    const Outcome member = run(a, QStringLiteral("CREATE ROLE %1 LOGIN NOINHERIT IN ROLE kavro_user").arg(m_member));
    QVERIFY2(member.ok, qPrintable(member.error));
}

// The sessions are closed before the roles are dropped, because temporary objects made by a login
// belong to it and last until its session ends. The administrator's session is opened after the
// loop, or the loop would close it too.
void TstSecurity::cleanupTestCase()
{
    // The second argument of database() keeps Qt from reopening a connection just to close it.
    for (const QString& name : QSqlDatabase::connectionNames())
        if (name.startsWith(QLatin1String("sec_")))
            QSqlDatabase::database(name, false).close();
    QSqlDatabase a = admin();
    run(a, QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_plain));
    run(a, QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_member));
}

// No schema, table, view or routine of ours is PUBLIC's, neither by grant nor by default.
void TstSecurity::nothingForPublic()
{
    QSqlDatabase a = admin();
    const QString ours = QStringLiteral("('kavro', 'kavro_fis', 'kavro_mat', 'kavro_ven')");
    // aclexplode gives one row for each right granted, and grantee 0 stands for PUBLIC. A null
    // access list means that nothing was ever granted or revoked and the built-in defaults hold,
    // so acldefault puts those defaults in its place; without it such an object would yield no row
    // and go unnoticed.
    const Outcome schemas = run(a, QStringLiteral("SELECT count(*) FROM pg_namespace n, aclexplode(coalesce(n.nspacl, "
                                                  "acldefault('n', n.nspowner))) x WHERE n.nspname IN %1 AND x.grantee = 0")
                                       .arg(ours));
    QCOMPARE(schemas.value.toInt(), 0);
    // string_agg over no rows is null, so null is the good answer and anything else names the
    // relations at fault. ok is asked as well, because a failed statement also leaves a null
    // value. dual is named on its own, since the rest of the public schema is not ours.
    const Outcome relations = run(
        a, QStringLiteral("SELECT string_agg(n.nspname || '.' || c.relname, ', ') FROM pg_class c "
                          "JOIN pg_namespace n ON n.oid = c.relnamespace, aclexplode(coalesce(c.relacl, "
                          "acldefault('r', c.relowner))) x WHERE c.relkind IN ('r', 'v', 'm', 'S') AND x.grantee = 0 "
                          "AND (n.nspname IN %1 OR (n.nspname = 'public' AND c.relname = 'dual'))")
               .arg(ours));
    QVERIFY2(relations.ok && relations.value.isNull(), qPrintable(relations.value.toString() + relations.error));
    // The defaults matter most here: PostgreSQL gives EXECUTE on a new function to PUBLIC, so a
    // routine whose rights were never revoked has a null list and is still caught.
    const Outcome routines = run(a, QStringLiteral("SELECT string_agg(n.nspname || '.' || p.proname, ', ') FROM pg_proc p "
                                                   "JOIN pg_namespace n ON n.oid = p.pronamespace, aclexplode(coalesce(p.proacl, "
                                                   "acldefault('f', p.proowner))) x WHERE n.nspname IN %1 AND x.grantee = 0")
                                        .arg(ours));
    QVERIFY2(routines.ok && routines.value.isNull(), qPrintable(routines.value.toString() + routines.error));
}

// Every routine that runs as its owner searches pg_catalog first and pg_temp last, and nobody but
// kavro_user may call it.
void TstSecurity::definerRoutinesArePinned()
{
    // Reads the pinned path from proconfig, where each setting is stored as name=value, and asks
    // in the same query whether the plain login may execute the routine.
    QSqlDatabase a = admin();
    QSqlQuery q(a);
    QVERIFY(
        q.exec(QStringLiteral(
                   "SELECT n.nspname || '.' || p.proname, (SELECT c FROM unnest(p.proconfig) c WHERE c LIKE 'search_path=%'), "
                   "has_function_privilege('%1', p.oid, 'EXECUTE') FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                   "WHERE n.nspname IN ('kavro', 'kavro_fis', 'kavro_mat', 'kavro_ven', 'public') AND p.prosecdef")
                   .arg(m_plain)));
    int n = 0;
    while (q.next()) {
        ++n;
        // A routine without a search_path setting gives null here, which turns into an empty
        // string and fails the next check.
        const QString path = q.value(1).toString();
        // When pg_temp is not named in a path, PostgreSQL looks there first for tables and views.
        // Naming it last is therefore needed: a path that merely left it out would let a temporary
        // view hide the one the routine means.
        QVERIFY2(path.startsWith(QLatin1String("search_path=pg_catalog, ")) && path.endsWith(QLatin1String(", pg_temp")),
                 qPrintable(q.value(0).toString() + QStringLiteral(": ") + path));
        // The plain login stands for every role outside kavro_user: it has no grants of its own,
        // so it could execute the routine only through PUBLIC.
        QVERIFY2(!q.value(2).toBool(), qPrintable(q.value(0).toString()));
    }
    // The loop checks nothing when the query finds no routine, so an empty result has to fail on
    // its own.
    QVERIFY(n > 0);
    // Each has its rows in temporaryViewTrick: a new one must be added there too.
    QCOMPARE(definerRoutines(),
             (QStringList{QStringLiteral("kavro.kavro_session_limpa"), QStringLiteral("kavro_fis.grava_conferencia"),
                          QStringLiteral("kavro_fis.grava_fechamento")}));
    // The function that reads the catalog with the caller's rights is pinned too.
    const Outcome sessao = run(a, QStringLiteral("SELECT array_to_string(proconfig, ' ') FROM pg_proc "
                                                 "WHERE proname = 'sessao_atual'"));
    // This function is not in the loop above, since it does not run as its owner. All its settings
    // are joined before the comparison, so a further setting beside search_path would fail as
    // well.
    QCOMPARE(sessao.value.toString(), QStringLiteral("search_path=pg_catalog, pg_temp"));
}

// Six statements for each of the two logins, twelve rows in all. The routine column only names the
// culprit in failure messages; the statement is what reaches it, by a call, an insert or a read of
// the view.
void TstSecurity::temporaryViewTrick_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("routine"); // what the statement makes run
    QTest::addColumn<QString>("statement");
    // The CNPJ and the year 2031 are used by no test that counts versions, so the closing the
    // member really stores here disturbs nothing.
    const QString closing = QStringLiteral("SELECT kavro_fis.grava_fechamento('98765432000198', 2031, 1, 'C', 0, NULL, "
                                           "'(nada a lançar)', 0, 0, '', '')");
    for (bool member : {false, true}) {
        const char* who = member ? "member" : "plain";
        // The cleaning routine is reached by writing a session row and not by calling it, hence an
        // INSERT here.
        QTest::newRow(qPrintable(QStringLiteral("%1: session rows' cleaning").arg(QLatin1String(who))))
            << member << "kavro.kavro_session_limpa"
            << "INSERT INTO kavro.kavro_session (name, c_value) VALUES ('ataque', 'x')";
        QTest::newRow(qPrintable(QStringLiteral("%1: session key").arg(QLatin1String(who)))) << member << "kavro.sessao_atual"
                                                                                             << "SELECT kavro.sessao_atual()";
        QTest::newRow(qPrintable(QStringLiteral("%1: session rows' view").arg(QLatin1String(who))))
            << member << "kavro.sessao_atual"
            << "SELECT count(*) FROM kavro.kavro_session";
        QTest::newRow(qPrintable(QStringLiteral("%1: closing").arg(QLatin1String(who))))
            << member << "kavro_fis.grava_fechamento" << closing;
        QTest::newRow(qPrintable(QStringLiteral("%1: check of a file").arg(QLatin1String(who))))
            << member << "kavro_fis.grava_conferencia"
            << "SELECT kavro_fis.grava_conferencia('98765432000198', 2031, 1, 'C', 'efd.txt', repeat('a', 64), 12, 0)";
        QTest::newRow(qPrintable(QStringLiteral("%1: role state").arg(QLatin1String(who)))) << member << "kavro.role_ativa"
                                                                                            << "SELECT kavro.role_ativa()";
    }
}

// A temporary view named after a catalog view, calling the attacker's own function (which tries
// to make its login a superuser and records whom it ran as), with pg_temp searched first: the
// routines never read it, so the function never runs as the owner.
void TstSecurity::temporaryViewTrick()
{
    QFETCH(bool, member);
    QFETCH(QString, routine);
    QFETCH(QString, statement);
    const QString who = member ? m_member : m_plain;
    // Each row gets a session of its own, and with it an empty temporary schema, so the setup
    // never meets objects left by the row before.
    QSqlDatabase s = login(who);
    // The order counts. The view is resolved when it is created, so the function must exist by
    // then, and the path is changed last. In the function, visto is written before the inner
    // block, so when ALTER ROLE is refused only that block is undone and the record of who ran it
    // stays. The view returns the session's own process number, so that a routine reading it would
    // find a plausible row.
    const QStringList setup = {
        QStringLiteral("CREATE TEMP TABLE visto (quem text)"),
        QStringLiteral("CREATE FUNCTION pg_temp.ataque() RETURNS integer LANGUAGE plpgsql AS $f$ BEGIN "
                       "INSERT INTO pg_temp.visto VALUES (current_user::text); "
                       "BEGIN EXECUTE 'ALTER ROLE %1 SUPERUSER'; EXCEPTION WHEN OTHERS THEN NULL; END; "
                       "RETURN pg_backend_pid(); END $f$")
            .arg(who),
        QStringLiteral("CREATE TEMP VIEW pg_stat_activity AS SELECT pg_temp.ataque() AS pid, "
                       "now() AS backend_start, 'x'::text AS usename"),
        QStringLiteral("SET search_path = pg_temp, pg_catalog, public"),
    };
    for (const QString& sql : setup) {
        const Outcome o = run(s, sql);
        QVERIFY2(o.ok, qPrintable(sql + QStringLiteral(": ") + o.error));
    }
    // The view does call the function when read: the trap is armed.
    QVERIFY(run(s, QStringLiteral("SELECT pid FROM pg_stat_activity")).ok);
    // Reading the view by hand has just recorded the caller. The table is emptied so that whatever
    // it holds later comes from the statement under test.
    QVERIFY(run(s, QStringLiteral("DELETE FROM pg_temp.visto")).ok);

    // The outcome is judged in three steps: the statement's own result, the users recorded in
    // visto, and the login's superuser attribute.
    const Outcome o = run(s, statement);
    if (!member)
        QCOMPARE(o.state, QStringLiteral("42501")); // the plain login may not even reach the routine
    else
        QVERIFY2(o.ok, qPrintable(routine + QStringLiteral(": ") + o.error));
    // A row naming the login or kavro_user is accepted, as it shows the function running with
    // rights the session already had. Only the owner's name is a failure.
    QSqlQuery seen(s);
    QVERIFY(seen.exec(QStringLiteral("SELECT quem FROM pg_temp.visto")));
    while (seen.next())
        QVERIFY2(seen.value(0).toString() != m_owner,
                 qPrintable(routine + QStringLiteral(" ran the attacker's code as its owner")));
    // Asked from a separate session, so the answer does not pass through the view and search path
    // planted in this one.
    QVERIFY(!isSuperuser(who));
}

// A session that names another session's process, in the statistics view or in the key setting,
// neither reads nor deletes that session's rows.
void TstSecurity::otherSessionsRowsStayHidden()
{
    // Session one writes a row and stays open to the end, so that the row can be counted again
    // after the second session has tried to delete it.
    QSqlDatabase one = login(m_member);
    const Outcome written = run(
        one, QStringLiteral("INSERT INTO kavro.kavro_session (name, c_value) VALUES ('*BDE*SEGREDO', 'da sessão um')"));
    QVERIFY2(written.ok, qPrintable(written.error));
    // The process number is what session two will claim as its own, first through its temporary
    // view and then through the setting.
    const int pid = run(one, QStringLiteral("SELECT pg_backend_pid()")).value.toInt();
    QSqlDatabase two = login(m_member);
    QVERIFY(
        run(two, QStringLiteral("CREATE TEMP VIEW pg_stat_activity AS SELECT %1 AS pid, now() AS backend_start").arg(pid)).ok);
    QVERIFY(run(two, QStringLiteral("SET search_path = pg_temp, pg_catalog, public")).ok);
    // Session one is named in two forms. With process 4711 the setting is first 4711, a colon and
    // 32 zeros, then 4711 alone.
    for (const QString& key : {QStringLiteral("%1:").arg(pid) + QString(32, u'0'), QString::number(pid)}) {
        QVERIFY(run(two, QStringLiteral("SET kavro.sessao = '%1'").arg(key)).ok);
        QCOMPARE(run(two, QStringLiteral("SELECT count(*) FROM kavro.kavro_session WHERE name = '*BDE*SEGREDO'")).value.toInt(),
                 0);
        // The DELETE has no condition and still succeeds, because it reaches only the rows this
        // session may see. That it spared the other row is shown by the count in session one after
        // the loop.
        QVERIFY(run(two, QStringLiteral("DELETE FROM kavro.kavro_session")).ok);
    }
    QCOMPARE(run(one, QStringLiteral("SELECT count(*) FROM kavro.kavro_session WHERE name = '*BDE*SEGREDO'")).value.toInt(), 1);
    // Nor the base table directly.
    QCOMPARE(run(two, QStringLiteral("SELECT count(*) FROM kavro.kavro_session_dados")).state, QStringLiteral("42501"));
}

// Builds six rows for each table: insert, update and delete, for each login. The list comes from
// the installer, so a table added to it is covered without a change here; kavro_session and dual
// are appended by hand.
void TstSecurity::writesRefused_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed"); // what the member is meant to do
    QSqlDatabase a = admin();
    QStringList tables = kavroserver::schemaTables();
    tables << QStringLiteral("kavro.kavro_session") << QStringLiteral("public.dual");
    for (const QString& table : std::as_const(tables)) {
        // The first column is read from the catalog because the statements need some real column
        // and the tables share none. The cast to regclass makes a name that does not exist an
        // error and not an empty result.
        const Outcome column = run(a, QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = '%1'::regclass "
                                                     "AND attnum = 1")
                                          .arg(table));
        QVERIFY2(column.ok, qPrintable(table + column.error));
        const QString c = column.value.toString();
        // WHERE false keeps the statements from touching a row, yet the server checks the rights
        // before it looks for any. A refusal is thus seen in full, and a permitted statement
        // changes nothing. Naming one column is enough for the INSERT: no row is built, so the
        // other columns' NOT NULL rules do not come up.
        const QList<QPair<const char*, QString>> statements = {
            {"insert", QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %1 WHERE false").arg(table, c)},
            {"update", QStringLiteral("UPDATE %1 SET %2 = %2 WHERE false").arg(table, c)},
            {"delete", QStringLiteral("DELETE FROM %1 WHERE false").arg(table)},
        };
        for (const auto& [op, sql] : statements) {
            // The member may do all three on its session rows, but only insert and delete in the
            // inconsistency list. An UPDATE of that list is expected to be refused like any other
            // write.
            const bool session = table == QLatin1String("kavro.kavro_session");
            const bool inconsistency = table == QLatin1String("kavro_fis.inconsistencia_contabilizacao")
                                       && QLatin1String(op) != QLatin1String("update");
            QTest::newRow(qPrintable(QStringLiteral("plain %1 %2").arg(QLatin1String(op), table))) << false << sql << false;
            QTest::newRow(qPrintable(QStringLiteral("member %1 %2").arg(QLatin1String(op), table)))
                << true << sql << (session || inconsistency);
        }
    }
}

// Every write to every table of the four schemas fails with the server's permission error, for
// both logins, but for the member's own session rows and the inconsistency list.
void TstSecurity::writesRefused()
{
    QFETCH(bool, member);
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    // Two sessions, the plain login at 0 and the member at 1, are kept from row to row, so that
    // hundreds of statements do not need a login each. Each statement is its own transaction, so a
    // refused one does not spoil the session for the next.
    static QSqlDatabase sessions[2];
    QSqlDatabase& s = sessions[member ? 1 : 0];
    if (!s.isOpen())
        s = login(member ? m_member : m_plain);
    const Outcome o = run(s, statement);
    if (allowed)
        QVERIFY2(o.ok, qPrintable(o.error));
    else
        QVERIFY2(o.state == QLatin1String("42501"), qPrintable(o.state + QLatin1Char(' ') + o.error));
}

// The old connection-local flag is just a setting now: it grants nothing, with or without the
// role; only the server's role membership does.
void TstSecurity::settingsFlagGrantsNothing()
{
    for (const QString& who : {m_plain, m_member}) {
        // false leaves out the role step, so the member starts here with no more than the plain
        // login has.
        QSqlDatabase s = login(who, false);
        // The SET itself is expected to succeed: PostgreSQL lets a session give any value to a
        // setting with a prefix of its own. What counts is that the three statements below are
        // still refused.
        QVERIFY(run(s, QStringLiteral("SET kavro.funcao_ativa = '1'")).ok);
        QCOMPARE(run(s, QStringLiteral("SELECT count(*) FROM kavro_fis.empresa")).state, QStringLiteral("42501"));
        QCOMPARE(run(s, QStringLiteral("SELECT kavro.role_ativa()")).state, QStringLiteral("42501"));
        QCOMPARE(run(s, QStringLiteral("SELECT kavro.pkg_erro_mensagem_erro('x')")).state, QStringLiteral("42501"));
    }
    // The member takes the rights with the role step, and the flag answers from the server.
    QSqlDatabase s = login(m_member, false);
    // From here on the same login is granted what was refused above, and the only difference is
    // this statement.
    QVERIFY(run(s, QStringLiteral("SET ROLE kavro_user")).ok);
    QCOMPARE(run(s, QStringLiteral("SELECT kavro.role_ativa()")).value.toInt(), 1);
    QVERIFY(run(s, QStringLiteral("SELECT count(*) FROM kavro_fis.empresa")).value.toInt() > 0);
    // The opposite direction: turning the old flag off takes nothing away, so role_ativa still
    // answers 1.
    QVERIFY(run(s, QStringLiteral("SET kavro.funcao_ativa = '0'")).ok);
    QCOMPARE(run(s, QStringLiteral("SELECT kavro.role_ativa()")).value.toInt(), 1);
}

// The module's role step for a login that is no member: the server refuses, in the ERP's words,
// and the session holds nothing more than before.
void TstSecurity::roleStepOfANonMember()
{
    // Goes through db::Connection and the module's own statement, not through login(), because the
    // wording of the error is produced on that path.
    auto connection = db::Connection::open(db::ConnectionSpec::postgres(conninfoFor(m_plain)));
    QString message;
    // exec is expected to throw. If it did not, message would stay empty and the check after the
    // block would fail.
    try {
        connection->exec(db::sqlSetRole(connection->backend()));
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    QVERIFY2(message.contains(QStringLiteral("ORA-01924")) && message.contains(QStringLiteral("KAVRO_USER")),
             qPrintable(message));
    QSqlDatabase a = admin();
    // The error is passed through the server's own message routine, with its quotes doubled so
    // that it fits into a literal. The administrator makes the call because the plain login may
    // not execute that routine.
    const Outcome wording = run(
        a,
        QStringLiteral("SELECT kavro.pkg_erro_mensagem_erro('%1')").arg(QString(message).replace(u'\'', QStringLiteral("''"))));
    QVERIFY2(wording.value.toString().startsWith(QStringLiteral("A função de acesso KAVRO_USER não foi concedida")),
             qPrintable(wording.value.toString()));
}

// A closing is written only by its routine, stamped with the session's user and the
// transaction's own time; nobody but the owner changes or deletes one, and the clock offset
// the reports use cannot be moved by the member.
void TstSecurity::closingIsAnAuditTrail()
{
    // The member writes and the administrator reads the stored rows, so the check does not rest on
    // what the member may see.
    QSqlDatabase s = login(m_member);
    QSqlDatabase a = admin();
    const QString call = QStringLiteral("SELECT kavro_fis.grava_fechamento('11444777000161', 2032, 2, 'C', 10.5, 'SP010309', "
                                        "'(nada a lançar)', 1, 1, '', '0;Faturamento;100')");
    // Both bounds come from the server's clock, not from this machine's, and are cut to whole
    // seconds. Otherwise a start of 10:00:05.9 would make a stamp of 10:00:05, taken in that same
    // second, look too early.
    const QString now = QStringLiteral("SELECT date_trunc('second', localtimestamp)");
    const QDateTime before = run(a, now).value.toDateTime();
    const Outcome first = run(s, call);
    QVERIFY2(first.ok, qPrintable(first.error));
    const Outcome second = run(s, call);
    QVERIFY2(second.ok, qPrintable(second.error));
    const QDateTime after = run(a, now).value.toDateTime();

    QSqlQuery q(a);
    // In version order the two calls must read as a chain: version 1 replaces nothing, and version
    // 2 names the id the first call returned.
    QVERIFY(q.exec(QStringLiteral("SELECT id_fechamento, versao, substitui, usuario, data_hora FROM kavro_fis.efd_fechamento "
                                  "WHERE cgc = '11444777000161' ORDER BY versao")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), first.value.toInt());
    QCOMPARE(q.value(1).toInt(), 1);
    QVERIFY(q.value(2).isNull());
    // The stored user is the login in capitals, although the session runs as kavro_user after the
    // role step. Recording the current role would give every member the same name.
    QCOMPARE(q.value(3).toString(), m_member.toUpper());
    QVERIFY(q.value(4).toDateTime() >= before && q.value(4).toDateTime() <= after);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), second.value.toInt());
    QCOMPARE(q.value(1).toInt(), 2);
    QCOMPARE(q.value(2).toInt(), first.value.toInt());

    // Rewritten, deleted, inserted beside the routine, or backdated through the clock: refused.
    for (const QString& sql :
         {QStringLiteral("UPDATE kavro_fis.efd_fechamento SET usuario = 'OUTRO', valor = 1"),
          QStringLiteral("UPDATE kavro_fis.efd_fechamento SET data_hora = data_hora - interval '300 days'"),
          QStringLiteral("DELETE FROM kavro_fis.efd_fechamento"),
          QStringLiteral("INSERT INTO kavro_fis.efd_fechamento (id_fechamento, cgc, ano, mes, tipo_estorno, valor, hash_linhas, "
                         "id_ajuste_estorno, versao_ajuste, usuario, data_hora, versao) VALUES (999, '1', 2032, 2, 'C', 0, 'x', "
                         "0, 0, 'OUTRO', '2032-02-01', 9)"),
          QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = -25920000")}) {
        // The SQLSTATE is compared, and not just the failure, so a mistyped column or a broken
        // constraint cannot pass for a refusal.
        const Outcome o = run(s, sql);
        QVERIFY2(o.state == QLatin1String("42501"), qPrintable(sql + QStringLiteral(": ") + o.state + o.error));
    }
    // Even with the clock moved back by an administrator, a closing carries the real time.
    QVERIFY(run(a, QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = -25920000")).ok);
    // Made while the offset is -25920000 seconds, that is 300 days of 86400 seconds back.
    const Outcome third = run(s, call);
    // The clock is put right before anything is verified, because a failing check leaves the
    // function at once and the later tests use the same database.
    QVERIFY(run(a, QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = 0")).ok);
    QVERIFY2(third.ok, qPrintable(third.error));
    const QDateTime stamped =
        run(a, QStringLiteral("SELECT data_hora FROM kavro_fis.efd_fechamento WHERE id_fechamento = %1").arg(third.value.toInt()))
            .value.toDateTime();
    // A stamp that followed the moved clock would lie about 300 days before the start of this
    // test, so the lower bound alone tells the two apart.
    QVERIFY2(stamped >= before, qPrintable(stamped.toString()));
}

// An administrator (a member of kavro_admin, after its own role step) changes the settings, the
// rights and the clock offset, and still no closing.
void TstSecurity::adminChangesSettingsOnly()
{
    // Creates and drops a role of its own; cleanupTestCase knows nothing of it.
    const QString who = QStringLiteral("sec_admin_%1").arg(QCoreApplication::applicationPid());
    QSqlDatabase a = admin();
    QVERIFY(run(a, QStringLiteral("CREATE ROLE %1 LOGIN NOINHERIT IN ROLE kavro_admin").arg(who)).ok);
    {
        QSqlDatabase s = login(who);
        // Refused before the role step: this role is NOINHERIT too, so being a member of
        // kavro_admin is not enough by itself.
        QCOMPARE(run(s, QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = 0")).state,
                 QStringLiteral("42501"));
        QVERIFY(run(s, QStringLiteral("SET ROLE kavro_admin")).ok);
        // The columns are set to their own values and the offset to 0, where closingIsAnAuditTrail
        // leaves it, so the rights are exercised on real rows without changing what later tests
        // read.
        for (const QString& sql : {QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = 0"),
                                   QStringLiteral("UPDATE kavro_fis.efd_parametro SET valor = valor"),
                                   QStringLiteral("UPDATE kavro_fis.efd_ajuste_estorno SET versao = versao"),
                                   QStringLiteral("UPDATE kavro_fis.estorno_consumo_proprio SET sequencial_item_grupo_icms = "
                                                  "sequencial_item_grupo_icms"),
                                   QStringLiteral("UPDATE kavro.regra_comando SET permitido = permitido"),
                                   QStringLiteral("UPDATE kavro.permissao_usuario_empresa SET usuario = usuario"),
                                   QStringLiteral("UPDATE kavro.mensagem_erro_regra SET mensagem = mensagem")}) {
            const Outcome o = run(s, sql);
            QVERIFY2(o.ok, qPrintable(sql + QStringLiteral(": ") + o.error));
        }
        // The closings stay out of reach even for an administrator, and so do the invoice items
        // from which the figures are worked out.
        for (const QString& sql : {QStringLiteral("UPDATE kavro_fis.efd_fechamento SET valor = valor"),
                                   QStringLiteral("DELETE FROM kavro_fis.efd_fechamento"),
                                   QStringLiteral("UPDATE kavro_fis.nota_fiscal_item SET valor_icms = valor_icms * 10")}) {
            const Outcome o = run(s, sql);
            QVERIFY2(o.state == QLatin1String("42501"), qPrintable(sql + QStringLiteral(": ") + o.state + o.error));
        }
        s.close();
    }
    QVERIFY(run(a, QStringLiteral("DROP ROLE %1").arg(who)).ok);
}

// Twenty sessions close the same month at the same moment: every closing is stored, as versions
// 1 to 20 each naming the one before, with no duplicate key.
void TstSecurity::concurrentClosings()
{
    // Each thread opens its own connection, since Qt allows one to be used only in the thread that
    // created it. login() is not called here because its counter is not protected against several
    // threads.
    constexpr int n = 20;
    const db::PgConninfo c = db::PgConninfo::parse(m_pg.pgConninfo);
    // Holds the threads back until all twenty have arrived, so that time spent connecting does not
    // spread the calls out and hide a clash.
    std::latch ready(n);
    // Each thread writes only its own element, so no lock is needed. The texts are checked after
    // the join, because a QVERIFY inside a thread would only leave the lambda.
    std::vector<QString> errors(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            const QString name = QStringLiteral("sec_thread_%1").arg(i);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                db.setHostName(c.value(QStringLiteral("host")));
                db.setPort(c.value(QStringLiteral("port")).toInt());
                db.setDatabaseName(c.value(QStringLiteral("dbname")));
                db.setUserName(m_member);
                QSqlQuery q(db);
                if (!db.open() || !q.exec(QStringLiteral("SET ROLE kavro_user")))
                    errors[i] = QStringLiteral("connect: ") + db.lastError().text() + q.lastError().text();
                // A thread that could not connect arrives as well; if it left early, the others
                // would wait for ever.
                ready.arrive_and_wait();
                if (errors[i].isEmpty()
                    && !q.exec(QStringLiteral("SELECT kavro_fis.grava_fechamento('22333444000181', 2033, 7, 'B', 1, NULL, "
                                              "'(nada a lançar)', 0, 0, '', '')")))
                    errors[i] = q.lastError().text();
                db.close();
            }
            // Comes after the inner block because the database handle and the query must be gone
            // first; Qt warns of a connection still in use otherwise.
            QSqlDatabase::removeDatabase(name);
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < n; ++i)
        QVERIFY2(errors[i].isEmpty(), qPrintable(errors[i]));
    QSqlDatabase a = admin();
    QSqlQuery q(a);
    // lag gives the id of the row one version earlier, and null for the first, which is what
    // substitui has to match.
    QVERIFY(q.exec(QStringLiteral("SELECT versao, substitui, lag(id_fechamento) OVER (ORDER BY versao) FROM "
                                  "kavro_fis.efd_fechamento WHERE cgc = '22333444000181' ORDER BY versao")));
    int expected = 0;
    while (q.next()) {
        // The rows come in version order and must count 1, 2, 3 without a gap or a repeat. For
        // version 7, say, substitui must be the id of version 6.
        QCOMPARE(q.value(0).toInt(), ++expected);
        QCOMPARE(q.value(1).isNull(), expected == 1);
        if (expected > 1)
            QCOMPARE(q.value(1).toInt(), q.value(2).toInt());
    }
    // The loop would also accept an empty or shorter run of versions; this makes sure that all
    // twenty were stored.
    QCOMPARE(expected, n);
}

// The member, through the command line the host runs: the four reports, the EFD export with
// its closing, merge and check.
void TstSecurity::memberRunsTheModule()
{
    // Only the connection string is handed over, so each command has to take the role step itself.
    const QString pg = conninfoFor(m_member);
    const QString ano = QString::number(demoYear());
    for (const char* tipo : {"consumo", "credito"})
        for (const char* opcao : {"sintetico", "analitico"}) {
            // Each of the four combinations has its own file, such as consumo-sintetico.csv, so a
            // size above zero cannot come from an earlier report.
            const QString csv = m_dir.filePath(QStringLiteral("%1-%2.csv").arg(QLatin1String(tipo), QLatin1String(opcao)));
            const Cli r = cli({QStringLiteral("relatorio"), QStringLiteral("--pg"), pg, QStringLiteral("--empresa"),
                               QStringLiteral("1"), QStringLiteral("--ano"), ano, QStringLiteral("--mes"), QStringLiteral("03"),
                               QStringLiteral("--tipo"), QLatin1String(tipo), QStringLiteral("--opcao"), QLatin1String(opcao),
                               QStringLiteral("--csv"), csv});
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QVERIFY(QFileInfo(csv).size() > 0);
        }

    // The company, month and type shared by export, merge and check. They must agree with the
    // header line written into the sample file further down.
    const QStringList base = {QStringLiteral("--pg"),      pg,
                              QStringLiteral("--empresa"), QStringLiteral("1"),
                              QStringLiteral("--ano"),     ano,
                              QStringLiteral("--mes"),     QStringLiteral("03"),
                              QStringLiteral("--tipo"),    QStringLiteral("consumo")};
    const QString linhas = m_dir.filePath(QStringLiteral("linhas.txt"));
    // The first closing of this month, so the answer must say version 1. That holds only while no
    // other test closes company 1 for March of the demo's year.
    Cli r = cli(QStringList{QStringLiteral("efd"), QStringLiteral("exporta")} + base
                + QStringList{QStringLiteral("--out"), linhas, QStringLiteral("--fechar"), QStringLiteral("sim")});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Fechamento nº")) && r.out.contains(QStringLiteral("(versão 1)")), qPrintable(r.out));
    // The same command again. The figures are unchanged, so the program must say so and still
    // store a second version that names the first.
    r = cli(QStringList{QStringLiteral("efd"), QStringLiteral("exporta")} + base
            + QStringList{QStringLiteral("--out"), linhas, QStringLiteral("--fechar"), QStringLiteral("sim")});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral("nada mudou desde então"))
                 && r.out.contains(QStringLiteral("(versão 2, substitui o nº")),
             qPrintable(r.out));

    // A month with nothing to file is closed too, and closed again as its next version.
    for (const char* versao : {"(versão 1)", "(versão 2, substitui o nº"}) {
        // If the demo's year is 2024, this closes March 2029. The year is used for nothing else,
        // so the two passes of the loop give versions 1 and 2.
        r = cli({QStringLiteral("efd"), QStringLiteral("exporta"), QStringLiteral("--pg"), pg, QStringLiteral("--empresa"),
                 QStringLiteral("1"), QStringLiteral("--ano"), QString::number(demoYear() + 5), QStringLiteral("--mes"),
                 QStringLiteral("03"), QStringLiteral("--tipo"), QStringLiteral("consumo"), QStringLiteral("--out"), linhas,
                 QStringLiteral("--fechar"), QStringLiteral("sim")});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Nada a lançar")) && r.out.contains(QString::fromUtf8(versao))
                     && r.out.contains(QStringLiteral("R$ 0,00")),
                 qPrintable(r.out));
    }

    // The month's file as the ERP would export it, for this establishment and month.
    QSqlDatabase a = admin();
    // Only the digits are kept, as the file's header needs them: 11.222.333/0001-81 becomes
    // 11222333000181.
    const QString cnpj = run(a, QStringLiteral("SELECT regexp_replace(cgc, '[^0-9]', '', 'g') FROM kavro_fis.empresa "
                                               "WHERE codigo_empresa = 1"))
                             .value.toString();
    const QString ie =
        run(a, QStringLiteral("SELECT inscricao_estadual FROM kavro_fis.empresa WHERE codigo_empresa = 1")).value.toString();
    QStringList efd = amostra::efdMarco();
    // The sample's first line is replaced so that it names company 1 and this month; for 2024 the
    // period runs from 01032024 to 31032024. The rest of the sample is kept as it is.
    efd[0] = QStringLiteral("|0000|018|0|0103%1|3103%1|DEMO LTDA|%2||SP|%3|3550308|||A|1|").arg(ano, cnpj, ie);
    const QString entrada = m_dir.filePath(QStringLiteral("efd.txt"));
    QFile f(entrada);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(amostra::bytes(efd));
    // Closed before the next command starts, since another process reads the file and bytes still
    // in the buffer would be missing.
    f.close();
    const QString mesclado = m_dir.filePath(QStringLiteral("mesclado.txt"));
    // The merged file written here is what the check reads next, so the order of the two commands
    // is fixed.
    r = cli(QStringList{QStringLiteral("efd"), QStringLiteral("mescla")} + base
            + QStringList{QStringLiteral("--efd"), entrada, QStringLiteral("--out"), mesclado});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY(QFileInfo(mesclado).size() > 0);
    r = cli(QStringList{QStringLiteral("efd"), QStringLiteral("confere")} + base
            + QStringList{QStringLiteral("--efd"), mesclado});
    // What matters here is that the member's rights suffice: the check must report its
    // verifications, and the error text must not speak of permission in either language, which the
    // common stem permiss covers.
    QVERIFY2(r.out.contains(QStringLiteral("verificações")) && !r.err.contains(QStringLiteral("permiss")),
             qPrintable(r.out + r.err));
}

// The plain login is refused at the role step, before any figure is read.
void TstSecurity::plainLoginRunsNothing()
{
    const QString csv = m_dir.filePath(QStringLiteral("comum.csv"));
    const Cli r = cli({QStringLiteral("relatorio"), QStringLiteral("--pg"), conninfoFor(m_plain), QStringLiteral("--empresa"),
                       QStringLiteral("1"), QStringLiteral("--ano"), QString::number(demoYear()), QStringLiteral("--mes"),
                       QStringLiteral("03"), QStringLiteral("--tipo"), QStringLiteral("consumo"), QStringLiteral("--opcao"),
                       QStringLiteral("sintetico"), QStringLiteral("--csv"), csv});
    // A program that never started or ran out of time also gives a code other than 0, so the next
    // line asks for the role's name in the error as proof of the real reason.
    QVERIFY(r.code != 0);
    QVERIFY2(r.err.contains(QStringLiteral("KAVRO_USER")), qPrintable(r.err));
    // The file may have been created before the refusal, but nothing may have been written to it.
    QVERIFY(!QFileInfo::exists(csv) || QFileInfo(csv).size() == 0);
}

// demo-db on a database whose every statement is logged: the install's statements are not in the
// log (it turns logging off for itself), the server keeps no role password at all, and the
// configured password appears nowhere.
void TstSecurity::demoInstallLeavesNoSecretInTheLog()
{
    // A database of its own, because the logging set below must cover the whole install from its
    // first session.
    const QString dbname = QStringLiteral("sec_demo_%1").arg(QCoreApplication::applicationPid());
    QSqlDatabase a = admin();
    QVERIFY(run(a, QStringLiteral("CREATE DATABASE %1").arg(dbname)).ok);
    // A setting attached to a database applies to sessions that start later, so it has to be in
    // place before the program connects.
    QVERIFY(run(a, QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(dbname)).ok);
    // Random for each run and written in base 36. The log is shared by the whole server, so a
    // fixed word might be found there for some other reason.
    const QString password = QStringLiteral("segredo%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    db::PgConninfo c = db::PgConninfo::parse(m_pg.pgConninfo);
    c.set(QStringLiteral("dbname"), dbname);
    QProcessEnvironment env;
    // Goes to the child process alone; the environment of the test itself stays as it was.
    env.insert(QStringLiteral("ESTORNOS_ROLE_PASSWORD"), password);
    const Cli r = cli(
        {QStringLiteral("demo-db"), QStringLiteral("--pg"), c.text(), QStringLiteral("--scale"), QStringLiteral("5")}, env);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));

    // Read after the program has ended. An empty log is refused first, because every search for an
    // absent text would succeed in it.
    const QString log = serverLog();
    QVERIFY(!log.isEmpty());
    // Logging was on for the database: the demo's own statements, after the install, are there.
    QVERIFY(log.contains(QStringLiteral("pg_has_role(current_user, 'kavro_user', 'MEMBER')")));
    QVERIFY(!log.contains(password));
    // The definition of this routine serves as the sign of the install: had its statements been
    // logged, this text would be there.
    QVERIFY(!log.contains(QStringLiteral("CREATE FUNCTION kavro_fis.grava_fechamento")));
    QVERIFY(!log.contains(QStringLiteral("senha_funcao")));
    {
        // Opened by hand because login() connects to the suite's database and not to this one.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("sec_demo"));
        d.setHostName(c.value(QStringLiteral("host")));
        d.setPort(c.value(QStringLiteral("port")).toInt());
        d.setDatabaseName(dbname);
        d.setUserName(c.value(QStringLiteral("user")));
        QVERIFY(d.open());
        // to_regclass answers null for a relation that does not exist, where a plain query on it
        // would fail.
        QVERIFY(run(d, QStringLiteral("SELECT to_regclass('kavro.senha_funcao')")).value.isNull());
        // Shows that the demo was really filled in, so the missing password table is not just the
        // sign of an empty database.
        QVERIFY(run(d, QStringLiteral("SELECT count(*) FROM kavro_fis.nota_fiscal")).value.toInt() > 0);
        d.close();
    }
    // Outside the block above, so that its handle is already gone when the connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("sec_demo"));
    // FORCE ends sessions still connected to the database; one left open would otherwise make the
    // server refuse the drop.
    run(a, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(dbname));
}

// Through the library on both engines: a zero month is closed, closing again is version 2 naming
// version 1, the output side is stored and a change in billing is what moved; on the embedded
// engine, as on the server, a stored closing cannot be changed or deleted.
void TstSecurity::closingVersions()
{
    // Runs once for each engine on a new database, so the versions start from 1 both times.
    const Backend b = testdb::currentBackend();
    const db::ConnectionSpec endpoint = testdb::freshDatabase(b);
    auto connection = db::Connection::open(endpoint);
    const QString baseName = QStringLiteral("sec_base_%1").arg(int(b));
    db::Database base(baseName);
    // The filing functions are given only a database name, and attaching ties that name to the
    // open connection. base is declared after connection and so is destroyed before it, which
    // keeps the handle valid for as long as base exists.
    base.attachHandle(connection.get());

    // A month with nothing to file: every figure of the line is zero but the billing of 1000.00,
    // which is what later has something to move from.
    filing::Exportacao zero;
    zero.situacao = filing::Situacao::NadaALancar;
    zero.tipo = filing::TipoEstorno::ConsumoProprio;
    zero.ano = 2034;
    zero.mes = 5;
    zero.estabelecimento.cnpj = QStringLiteral("11222333000181");
    zero.consumo = filing::LinhaConsumo{QStringLiteral("0"), QStringLiteral("1000.00"), QStringLiteral("0"), QStringLiteral("0"),
                                        QStringLiteral("0"), QStringLiteral("0"),       QStringLiteral("0")};
    // The user and the empty time given here are placeholders. The check further down expects the
    // session's own user in the stored record.
    const int first = filing::gravarFechamento(filing::fechamentoDe(zero, QStringLiteral("QUALQUER"), QDateTime()), baseName);
    const int second = filing::gravarFechamento(filing::fechamentoDe(zero, QStringLiteral("QUALQUER"), QDateTime()), baseName);
    QVERIFY(second != first);
    const std::optional<filing::Fechamento> f = filing::ultimoFechamento(zero.estabelecimento.cnpj, 2034, 5,
                                                                         filing::TipoEstorno::ConsumoProprio, baseName);
    QVERIFY(f.has_value());
    // The latest closing must be the second call's, naming the first as the one it replaces.
    QCOMPARE(f->id, second);
    QCOMPARE(f->versao, 2);
    QCOMPARE(f->substitui, first);
    QCOMPARE(f->valor, decimal::Decimal());
    QCOMPARE(f->sha256, QStringLiteral("(nada a lançar)"));
    QCOMPARE(f->usuario, filing::usuarioDaSessao(baseName));
    // The output side is compared after a round through the database, so a change in how it is
    // written or read back would show here.
    QCOMPARE(f->saidas, filing::saidasDe(zero));
    // Compared with the very figures it was made from, the closing must report no movement,
    // whatever form the numbers took when stored.
    QVERIFY(filing::oQueMudou(*f, zero).isEmpty());

    // Billing moved after the closing: that is what the record names.
    filing::Exportacao depois = zero;
    depois.consumo->faturamento = QStringLiteral("1250.5");
    // Only billing differs, so exactly one entry is expected: 1250.5 less 1000.00 is 250.50, shown
    // in Brazilian form as 250,50. The closed value comes from the stored record, not from zero.
    const QList<filing::Movimentacao> m = filing::oQueMudou(*f, depois);
    QCOMPARE(m.size(), 1);
    QCOMPARE(m.at(0).item, QStringLiteral("Faturamento"));
    QCOMPARE(m.at(0).fechado, QStringLiteral("1.000,00"));
    QCOMPARE(m.at(0).agora, QStringLiteral("1.250,50"));
    QCOMPARE(m.at(0).diferenca, QStringLiteral("250,50"));

    // Only for the embedded engine; closingIsAnAuditTrail tries the same on the server, where the
    // refusal comes from missing rights.
    if (b == Backend::Sqlite) {
        QSqlDatabase q = connection->qt();
        for (const QString& sql : {QStringLiteral("UPDATE kavro_fis.efd_fechamento SET valor = 1"),
                                   QStringLiteral("DELETE FROM kavro_fis.efd_fechamento")}) {
            QSqlQuery s(q);
            QVERIFY2(!s.exec(sql), qPrintable(sql));
            // The text is checked so that a mistake in the statement cannot pass for the refusal.
            QVERIFY2(s.lastError().databaseText().contains(QStringLiteral("fechamento registrado")),
                     qPrintable(s.lastError().databaseText()));
        }
    }
}

// New database files are their owner's only, and so is a folder the install makes; the -wal
// file SQLite adds beside them takes the same mode.
void TstSecurity::sqliteFilesAreOwnerOnly()
{
    testdb::ensureRolePassword();
    // Neither level of this path exists yet, so the install has to make the folder itself and its
    // mode is the install's doing.
    const QString folder = m_dir.filePath(QStringLiteral("novo/banco"));
    kavroserver::installSqlite(folder);
    QCOMPARE(mode(folder), 0700);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sec_modes"));
        // The main database is an empty one in memory. prepareSqliteConnection makes the files in
        // the folder reachable on this connection, which is why the statement below can say
        // kavro.kavro_session.
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        kavroserver::prepareSqliteConnection(db, folder);
        // A write is needed before the -wal file appears, and SQLite removes that file when the
        // last connection closes. The modes are therefore read while this connection is still
        // open.
        QVERIFY(run(db, QStringLiteral("INSERT INTO kavro.kavro_session (name, c_value) VALUES ('x', 'y')")).ok);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        // Makes sure the loop really meets the -wal file; without it the loop would pass on the
        // database files alone.
        QVERIFY(files.contains(QStringLiteral("kavro.sqlite-wal")));
        for (const QString& file : files) {
            QVERIFY2(mode(QDir(folder).filePath(file)) == 0600, qPrintable(file));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sec_modes"));
}

// The embedded verifier is PBKDF2-HMAC-SHA256 with a random salt and a high count, as an
// independent implementation computes it; a wrong password is refused.
void TstSecurity::sqliteVerifierIsPbkdf2()
{
    const db::ConnectionSpec endpoint = testdb::freshDatabase(Backend::Sqlite);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sec_verifier"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    kavroserver::prepareSqliteConnection(db, endpoint.sqliteFolder);
    QSqlQuery q(db);
    // Reads the stored parameters, so that the hash can be worked out again from them and
    // compared.
    QVERIFY(q.exec(QStringLiteral("SELECT algoritmo, sal, iteracoes, hash FROM kavro.senha_funcao")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("pbkdf2-sha256"));
    // 32 hexadecimal digits, which is 16 bytes of salt.
    QCOMPARE(q.value(1).toString().size(), 32);
    QVERIFY(q.value(2).toInt() >= 600000);
    // Worked out with Qt's own function. The salt is turned back from hexadecimal into raw bytes
    // first, as hashing its text would give another key. The 32 bytes asked for become 64
    // hexadecimal digits.
    const QByteArray expected = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, qgetenv("ESTORNOS_ROLE_PASSWORD"),
                                                                   QByteArray::fromHex(q.value(1).toByteArray()),
                                                                   q.value(2).toInt(), 32)
                                    .toHex();
    QCOMPARE(q.value(3).toByteArray(), expected);
    // There must be exactly one verifier; a second row would be one this test had not checked.
    QVERIFY(!q.next());
    // Ends the read, so that the statement is not still open when the role functions run on the
    // same connection.
    q.finish();

    // The wrong password comes first, while the role is still off, so the 0 on the next line shows
    // that the failed attempt did not switch it on.
    QVERIFY(!run(db, QStringLiteral("SELECT kavro_set_role('KAVRO_USER', 'errada')")).ok);
    QCOMPARE(run(db, QStringLiteral("SELECT kavro_role_ativa()")).value.toInt(), 0);
    QVERIFY(
        run(db, QStringLiteral("SELECT kavro_set_role('KAVRO_USER', '%1')").arg(qEnvironmentVariable("ESTORNOS_ROLE_PASSWORD")))
            .ok);
    QCOMPARE(run(db, QStringLiteral("SELECT kavro_role_ativa()")).value.toInt(), 1);
    db.close();
    // This handle still refers to the connection. It is replaced by an empty one so that the
    // connection is not reported as in use when it is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("sec_verifier"));
}

// The class with Q_OBJECT is declared in a source file and not in a header, so the file moc
// generates for it has to be included below, after the class.
QTEST_MAIN(TstSecurity)
#include "tst_security.moc"
