// Every server object of the substitute schema, on SQLite and on PostgreSQL, with the same
// expectations on both.

#include "FreshDatabase.h"
#include "SchemaTestSupport.h"

#include <kavroserver/SchemaInstaller.h>
#include <kavroserver/SqliteSession.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using kavroserver::Backend;
using namespace schematest;

// Calls the schema's routines, tables and views by SQL on SQLite and PostgreSQL and expects the
// same answers from both. Each backend has one FreshDatabase for the whole run; a test opens its
// own connections through session(), takes the routine's spelling from spell() and executes it
// with run(). State such as the active company belongs to a connection, which is why several tests
// open two. Rows in ordinary tables are shared by the whole run, so a test that writes them
// deletes them when it ends, or first clears what it needs, as creditAverage does. The last five
// tests cover installation and attaching and have no data rows.
class TestSchemaObjects : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void companyPerSession_data() { backendsOnly(); }
    void companyPerSession();
    void rolePassword_data();
    void rolePassword();
    void nlsParameters_data() { backendsOnly(); }
    void nlsParameters();
    void errorWording_data();
    void errorWording();
    void errorWordingOfLiveErrors_data() { backendsOnly(); }
    void errorWordingOfLiveErrors();
    void inconsistencyRoundTrip_data() { backendsOnly(); }
    void inconsistencyRoundTrip();
    void sessionRows_data() { backendsOnly(); }
    void sessionRows();
    void companyRights_data() { backendsOnly(); }
    void companyRights();
    void commandRights_data() { backendsOnly(); }
    void commandRights();
    void creditAverage_data();
    void creditAverage();
    void serverClock_data() { backendsOnly(); }
    void serverClock();
    void monthName_data();
    void monthName();
    void dualAndUser_data() { backendsOnly(); }
    void dualAndUser();
    void documentViewsExposeReportColumns_data() { backendsOnly(); }
    void documentViewsExposeReportColumns();

    void sqliteViewsReadableFromPlainAttach();
    void sqliteInstallRefusesUsedFolder();
    void sqlitePrepareRefusesIncompleteFolder();
    void installRequiresRolePassword();
    void postgresInstallIntoUsedDatabaseChangesNothing();

private:
    // Fills one row per backend for the tests that need no other data; not a slot, so Qt Test does
    // not run it.
    static void backendsOnly();
    // Valid only between initTestCase and cleanupTestCase, because it dereferences the pointer
    // unchecked.
    FreshDatabase& fresh(Backend b) { return *m_fresh[b == Backend::Sqlite ? 0 : 1]; }
    // Opens a connection to the shared database of that backend. The tests leave the user out for
    // administrative work and name one when rights depend on it.
    QSqlDatabase session(Backend b, const QString& user = QString());

    std::unique_ptr<FreshDatabase> m_fresh[2];
};

namespace {

const Backend backends[] = {Backend::Sqlite, Backend::Postgres};

// The backend in front keeps row names distinct when the same case is added for both, as in
// "sqlite/wrong" and "postgres/0".
QByteArray rowName(Backend b, const char* name) { return QByteArray(backendName(b)) + '/' + name; }

} // namespace

void TestSchemaObjects::backendsOnly()
{
    QTest::addColumn<int>("backend");
    for (Backend b : backends)
        QTest::newRow(backendName(b)) << int(b);
}

void TestSchemaObjects::initTestCase()
{
    // Index 0 is SQLite and 1 is PostgreSQL, the mapping that fresh() relies on. A failed check
    // stops the run before the tests use a missing database.
    m_fresh[0] = std::make_unique<FreshDatabase>(Backend::Sqlite);
    QVERIFY2(m_fresh[0]->ok(), qPrintable(m_fresh[0]->error()));
    m_fresh[1] = std::make_unique<FreshDatabase>(Backend::Postgres);
    QVERIFY2(m_fresh[1]->ok(), qPrintable(m_fresh[1]->error()));
}

void TestSchemaObjects::cleanupTestCase()
{
    // The connections are local variables of the tests, so none of theirs is left when the
    // databases go.
    m_fresh[0].reset();
    m_fresh[1].reset();
}

QSqlDatabase TestSchemaObjects::session(Backend b, const QString& user)
{
    QSqlDatabase db = fresh(b).open(user);
    // Only a warning and a closed handle: QVERIFY returns without a value and so cannot be used in
    // a function that returns one. The caller's next statement then fails, with the reason already
    // printed.
    if (!db.isOpen())
        qWarning("session failed: %s", qPrintable(fresh(b).error()));
    return db;
}

void TestSchemaObjects::companyPerSession()
{
    QFETCH(int, backend);
    const Backend b = Backend(backend);
    // Setting is also written as a SELECT, so that a function of the embedded engine and a server
    // routine are called in the same way.
    const QString set = QStringLiteral("SELECT %1(?)").arg(spell(b, "kavro_set_empresa", "kavro.pkg_kavro_set_empresa"));
    const QString get = QStringLiteral("SELECT %1()").arg(spell(b, "kavro_get_empresa", "kavro.pkg_kavro_get_empresa"));
    // Two connections to one database, to show that the company belongs to the connection and not
    // to the database.
    QSqlDatabase one = session(b);
    QSqlDatabase two = session(b);

    Outcome r = run(one, get);
    QVERIFY2(r.ok, qPrintable(r.error));
    // A new session has no company, and that is NULL rather than 0.
    QVERIFY(r.value.isNull());

    // Bound as a double but expected back as "7", so the routine must not return a text such as
    // "7.0".
    QVERIFY(run(one, set, {7.0}).ok);
    QCOMPARE(run(one, get).value.toString(), QStringLiteral("7"));
    // Still NULL in the second session after the first has set its company.
    QVERIFY(run(two, get).value.isNull());

    QVERIFY(run(two, set, {3.0}).ok);
    QCOMPARE(run(two, get).value.toString(), QStringLiteral("3"));
    // The second session's value 3 has not replaced the first one's 7.
    QCOMPARE(run(one, get).value.toString(), QStringLiteral("7"));

    // Setting NULL is accepted and takes the session back to having no company.
    QVERIFY(run(one, set, {QVariant()}).ok);
    QVERIFY(run(one, get).value.isNull());
}

void TestSchemaObjects::rolePassword_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("role");
    // QVariant instead of QString, so that a row can hold no password at all.
    QTest::addColumn<QVariant>("password");
    QTest::addColumn<QString>("error"); // empty: accepted
    const QString right = FreshDatabase::rolePassword();
    // The embedded engine's role password; the server has none (its role is role membership,
    // which the security suite takes through its attacks).
    for (Backend b : {Backend::Sqlite}) {
        QTest::newRow(rowName(b, "right")) << int(b) << "KAVRO_USER" << QVariant(right) << QString();
        // The role's name is matched without regard to case.
        QTest::newRow(rowName(b, "role name in lower case")) << int(b) << "kavro_user" << QVariant(right) << QString();
        // One extra character makes the password wrong; the expected text is the message up to the
        // role's name, since the driver may add its own words around it.
        QTest::newRow(rowName(b, "wrong")) << int(b) << "KAVRO_USER" << QVariant(right + "x")
                                           << "ORA-01979: senha ausente ou inválida para a função 'KAVRO_USER'";
        // A missing password must give the same error number as a wrong one, not a silent NULL
        // result.
        QTest::newRow(rowName(b, "null password")) << int(b) << "KAVRO_USER" << QVariant() << "ORA-01979";
        QTest::newRow(rowName(b, "unknown role"))
            << int(b) << "OUTRA_FUNCAO" << QVariant(right) << "ORA-01919: a função 'OUTRA_FUNCAO' não existe";
    }
}

void TestSchemaObjects::rolePassword()
{
    QFETCH(int, backend);
    QFETCH(QString, role);
    QFETCH(QVariant, password);
    QFETCH(QString, error);
    const Backend b = Backend(backend);
    // A new connection for each row, so a role activated by an earlier row cannot affect this one.
    QSqlDatabase db = session(b);
    const QString flag = QStringLiteral("SELECT %1()").arg(spell(b, "kavro_role_ativa", "kavro.role_ativa"));
    // The role starts inactive, so the 1 expected after success can only come from the call.
    QCOMPARE(run(db, flag).value.toInt(), 0);

    const Outcome r = run(db, QStringLiteral("SELECT %1(?, ?)").arg(spell(b, "kavro_set_role", "kavro.set_role")),
                          {role, password});
    if (error.isEmpty()) {
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.value.toInt(), 1);
        QCOMPARE(run(db, flag).value.toInt(), 1);
    } else {
        QVERIFY(!r.ok);
        // contains() and not equality, because the error holds the driver's wording as well.
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
        // A refused attempt must leave the role inactive.
        QCOMPARE(run(db, flag).value.toInt(), 0);
    }
}

void TestSchemaObjects::nlsParameters()
{
    QFETCH(int, backend);
    const Backend b = Backend(backend);
    QSqlDatabase db = session(b);
    const QString flag = QStringLiteral("SELECT %1()").arg(spell(b, "kavro_nls_ativo", "kavro.nls_ativo"));
    // The flag is off in a new session, so the setting is made per connection and has to be
    // repeated for each one.
    QCOMPARE(run(db, flag).value.toInt(), 0);
    const Outcome r = run(db,
                          QStringLiteral("SELECT %1()").arg(spell(b, "kavro_set_nls_parameters", "kavro.set_nls_parameters")));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(run(db, flag).value.toInt(), 1);
    // DateStyle is a PostgreSQL setting; for SQLite the flag is the whole check.
    if (b == Backend::Postgres) {
        // ISO keeps dates printed year first, which other statements depend on when they cut the
        // month out of the text; DMY decides how ambiguous input is read.
        QCOMPARE(run(db, QStringLiteral("SELECT current_setting('DateStyle')")).value.toString(), QStringLiteral("ISO, DMY"));
        // A day-first text now reads as day, month, year.
        QCOMPARE(run(db, QStringLiteral("SELECT CAST('31/01/2024' AS date)")).value.toDate(), QDate(2024, 1, 31));
    }
}

void TestSchemaObjects::errorWording_data()
{
    QTest::addColumn<int>("backend");
    // Both columns are QVariant because a NULL message and a NULL answer are cases of their own.
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<QVariant>("expected");
    struct Case {
        const char* name;
        QVariant raw;
        QVariant expected;
    };
    // The part in brackets is what the backend names: the constraint on the server, table and
    // column in SQLite.
    const QString duplicated = QStringLiteral("Registro duplicado: já existe um registro com a mesma chave (%1).");
    // The texts are whole driver errors, with ERROR and DETAIL in front and the driver's own
    // ending, so the routine has to find the useful part. Order matters where two patterns fit:
    // "column xyz of relation empresa does not exist" must be reported as a missing column. Text
    // that is nothing but driver wording gives NULL, and unknown text is kept with its blanks
    // reduced and its line breaks preserved.
    const Case cases[] = {
        {"unique, server",
         QStringLiteral("ERROR:  duplicate key value violates unique constraint \"empresa_pkey\"\nDETAIL:  Key "
                        "(codigo_empresa)=(1) already exists.\n(23505) QPSQL: Unable to create query"),
         duplicated.arg("empresa_pkey")},
        {"unique, embedded", QStringLiteral("UNIQUE constraint failed: empresa.codigo_empresa Unable to fetch row"),
         duplicated.arg("empresa.codigo_empresa")},
        {"foreign key on insert",
         QStringLiteral("ERROR:  insert or update on table \"nota_fiscal\" violates foreign key constraint "
                        "\"nota_fiscal_codigo_empresa_fkey\"\nDETAIL:  Key (codigo_empresa)=(9) is not present in table "
                        "\"empresa\".\n(23503) QPSQL: Unable to create query"),
         QStringLiteral("Referência inválida: o registro relacionado não existe (nota_fiscal_codigo_empresa_fkey).")},
        {"foreign key on delete",
         QStringLiteral("ERROR:  update or delete on table \"nota_fiscal\" violates foreign key constraint "
                        "\"nota_fiscal_item_id_nota_fiscal_fkey\" on table \"nota_fiscal_item\"\n(23503) QPSQL: Unable "
                        "to create query"),
         QStringLiteral("O registro não pode ser excluído nem alterado: existem registros dependentes em nota_fiscal_item.")},
        {"foreign key, embedded", QStringLiteral("FOREIGN KEY constraint failed Unable to fetch row"),
         QStringLiteral("Referência inválida: o registro relacionado não existe ou há registros dependentes.")},
        {"not null, server",
         QStringLiteral("ERROR:  null value in column \"razao_social\" of relation \"empresa\" violates not-null "
                        "constraint\nDETAIL:  Failing row contains (5, null).\n(23502) QPSQL: Unable to create query"),
         QStringLiteral("O campo razao_social é de preenchimento obrigatório.")},
        {"not null, embedded", QStringLiteral("NOT NULL constraint failed: empresa.razao_social Unable to fetch row"),
         QStringLiteral("O campo empresa.razao_social é de preenchimento obrigatório.")},
        {"role password",
         QStringLiteral("ERROR:  ORA-01979: senha ausente ou inválida para a função 'KAVRO_USER'\nCONTEXT:  PL/pgSQL "
                        "function kavro.set_role(text,text) line 20 at RAISE\n(28P01) QPSQL: Unable to create query"),
         QStringLiteral("Senha inválida para a função de acesso do banco de dados. Verifique a senha configurada para o "
                        "módulo.")},
        {"missing relation",
         QStringLiteral("ERROR:  relation \"kavro_fis.nao_existe\" does not exist\nLINE 1: SELECT * FROM "
                        "kavro_fis.nao_existe\n                      ^\n(42P01) QPSQL: Unable to create query"),
         QStringLiteral("O objeto kavro_fis.nao_existe não existe no banco de dados ou o usuário não tem acesso a ele.")},
        {"missing table, embedded", QStringLiteral("no such table: kavro_fis.nao_existe Unable to execute statement"),
         QStringLiteral("O objeto kavro_fis.nao_existe não existe no banco de dados ou o usuário não tem acesso a ele.")},
        {"missing column before relation",
         QStringLiteral("ERROR:  column \"xyz\" of relation \"empresa\" does not exist\n(42703) QPSQL: Unable to create "
                        "query"),
         QStringLiteral("A coluna xyz não existe no banco de dados.")},
        {"insufficient privilege",
         QStringLiteral("ERROR:  permission denied for table senha_funcao\n(42501) QPSQL: Unable to create query"),
         QStringLiteral("Usuário sem permissão de acesso a senha_funcao.")},
        {"insufficient privilege, ORA", QStringLiteral("ORA-01031: insufficient privileges"),
         QStringLiteral("Usuário sem privilégios suficientes para esta operação.")},
        {"online accounting keeps its tag",
         QStringLiteral("ERROR:  CTB_ONLINE: contabilização on-line da empresa 1 com 2 inconsistência(s)\nCONTEXT:  "
                        "PL/pgSQL function kavro_fis.contabiliza_online(numeric) line 6 at RAISE\n(P0001) QPSQL: Unable "
                        "to create query"),
         QStringLiteral("CTB_ONLINE: contabilização on-line da empresa 1 com 2 inconsistência(s)")},
        {"unknown, cleaned",
         QStringLiteral("ERROR:  algo   inesperado\r\nDETAIL:  mais\tdetalhe\r\n(XX000) QPSQL: Unable to create query"),
         QStringLiteral("algo inesperado\nDETAIL: mais detalhe")},
        {"unknown, wrapper only around", QStringLiteral("Parameter count mismatch"), QVariant()},
        {"unknown, plain", QStringLiteral("Falha ao gravar o lote 12"), QStringLiteral("Falha ao gravar o lote 12")},
        {"null", QVariant(), QVariant()},
    };
    // Each text is tried on both backends, PostgreSQL wording on SQLite too, so the two versions
    // of the routine have to know the same rules.
    for (Backend b : backends)
        for (const Case& c : cases)
            QTest::newRow(rowName(b, c.name)) << int(b) << c.raw << c.expected;
}

void TestSchemaObjects::errorWording()
{
    QFETCH(int, backend);
    QFETCH(QVariant, raw);
    QFETCH(QVariant, expected);
    const Backend b = Backend(backend);
    QSqlDatabase db = session(b);
    // An empty row value is bound as a NULL of type string, so the parameter still has a type.
    const Outcome r = run(db, QStringLiteral("SELECT %1(?)").arg(spell(b, "kavro_mensagem_erro", "kavro.pkg_erro_mensagem_erro")),
                          {raw.isNull() ? QVariant(QMetaType::fromType<QString>()) : raw});
    QVERIFY2(r.ok, qPrintable(r.error));
    // NULL is compared first, because toString() turns it into an empty text and would hide the
    // difference.
    QCOMPARE(r.value.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(r.value.toString(), expected.toString());
}

// Errors the backend itself raises, passed back the way the error window passes them.
void TestSchemaObjects::errorWordingOfLiveErrors()
{
    QFETCH(int, backend);
    const Backend b = Backend(backend);
    QSqlDatabase db = session(b);
    const QString wording = QStringLiteral("SELECT %1(?)").arg(spell(b, "kavro_mensagem_erro", "kavro.pkg_erro_mensagem_erro"));

    // The error may come from prepare or from execution, depending on the driver; run() returns
    // the text in either case.
    const Outcome missing = run(db, QStringLiteral("SELECT * FROM kavro_fis.tabela_que_nao_existe"));
    QVERIFY(!missing.ok);
    // Both backends must lead to the same sentence although their own errors differ.
    QCOMPARE(run(db, wording, {missing.error}).value.toString(),
             QStringLiteral("O objeto kavro_fis.tabela_que_nao_existe não existe no banco de dados ou o usuário não tem "
                            "acesso a ele."));

    // Written without parameters so that the identical statement can run twice: the first must
    // succeed and the second must hit the unique key.
    const QString insert = QStringLiteral("INSERT INTO kavro.regra_comando (usuario, acao, janela, permitido) VALUES "
                                          "('X', 'print', 'F_Teste', 1)");
    QVERIFY(run(db, insert).ok);
    const Outcome duplicate = run(db, insert);
    QVERIFY(!duplicate.ok);
    // Deleted before the wording is compared, so that a mismatch there does not leave the rule
    // behind for later tests.
    QVERIFY(run(db, QStringLiteral("DELETE FROM kavro.regra_comando WHERE usuario = 'X'")).ok);
    // Only the beginning is compared, because the key's name at the end differs between the
    // backends. On failure the raw error is printed.
    QVERIFY2(run(db, wording, {duplicate.error})
                 .value.toString()
                 .startsWith(QStringLiteral("Registro duplicado: já existe um registro com a mesma chave")),
             qPrintable(duplicate.error));

    // Setting a role by password is tested on the embedded engine alone, as in rolePassword.
    if (b == Backend::Sqlite) {
        const Outcome wrongRole = run(db, QStringLiteral("SELECT kavro_set_role(?, ?)"),
                                      {QStringLiteral("KAVRO_USER"), QStringLiteral("errada")});
        QVERIFY(!wrongRole.ok);
        QVERIFY(run(db, wording, {wrongRole.error}).value.toString().startsWith(QStringLiteral("Senha inválida")));
    }
}

void TestSchemaObjects::inconsistencyRoundTrip()
{
    QFETCH(int, backend);
    const Backend b = Backend(backend);
    QSqlDatabase one = session(b);
    QSqlDatabase two = session(b);
    // Parameters in order: company, date, key, species, document, description. Recording keeps the
    // entry with the session; it reaches the table only through the write routine below.
    const QString record = QStringLiteral("SELECT %1(?, ?, ?, ?, ?, ?)")
                               .arg(spell(b, "kavro_fis_registra_inconsistencia", "kavro_fis.registra_inconsistencia"));
    const QString online =
        QStringLiteral("SELECT %1(?)").arg(spell(b, "kavro_fis_contabiliza_online", "kavro_fis.contabiliza_online"));
    const QString write = QStringLiteral("SELECT %1()")
                              .arg(spell(b, "kavro_fis_grava_inconsistencia",
                                         "kavro_fis.pkg_inconsistencia_contabil_grava_inconsistencia"));
    const QString clear = QStringLiteral("SELECT %1()")
                              .arg(spell(b, "kavro_fis_zera_inconsistencia",
                                         "kavro_fis.pkg_inconsistencia_contabil_zera_inconsistencia"));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM kavro_fis.inconsistencia_contabilizacao");
    // The counts below are absolute, so the table has to start empty.
    QVERIFY(run(one, QStringLiteral("DELETE FROM kavro_fis.inconsistencia_contabilizacao")).ok);

    // With nothing recorded, online accounting answers 0 and raises no error.
    QCOMPARE(run(one, online, {1.0}).value.toInt(), 0);
    // 47 characters repeated eight times, 376 in all. The text must come back whole at the end,
    // which a column or buffer cut at 250 would prevent.
    const QString longText = QStringLiteral("Conta contábil não encontrada para a operação; ").repeated(8);
    QVERIFY(longText.size() > 250);
    Outcome r = run(
        one, record,
        {1.0, QStringLiteral("2024-03-31 10:20:30"), 501.0, QStringLiteral("NFE"), QStringLiteral("000123"), longText});
    QVERIFY2(r.ok, qPrintable(r.error));
    // Recorded second but dated earlier, so the order of the rows read back shows the sort by date
    // and not the order of recording.
    QVERIFY(run(one, record,
                {1.0, QStringLiteral("2024-03-01 00:00:00"), 502.0, QStringLiteral("CTE"), QStringLiteral("000124"),
                 QStringLiteral("Centro de custo inativo")})
                .ok);

    // With recorded entries the same call fails, and its message carries the tag and the number of
    // entries.
    r = run(one, online, {1.0});
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QStringLiteral("CTB_ONLINE")), qPrintable(r.error));
    QVERIFY2(r.error.contains(QStringLiteral("2 inconsistência(s)")), qPrintable(r.error));
    QCOMPARE(run(two, online, {1.0}).value.toInt(), 0); // the other session holds nothing

    // The failed accounting has written nothing; the entries are still held by the session.
    QCOMPARE(run(one, count).value.toInt(), 0);
    QVERIFY(run(one, write).ok);
    // Read from the other session, so the rows are really stored and visible outside the one that
    // wrote them.
    QCOMPARE(run(two, count).value.toInt(), 2);

    QSqlQuery rows(two);
    QVERIFY(rows.exec(QStringLiteral("SELECT codigo_empresa, data, chave, especie, documento, descricao_erro "
                                     "FROM kavro_fis.inconsistencia_contabilizacao ORDER BY data")));
    // First the row of 1 March, key 502, then the row of 31 March.
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 1);
    // asDateTime levels the drivers' types; midnight has to survive as a time, not turn into a
    // missing one.
    QCOMPARE(asDateTime(rows.value(1)), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    QCOMPARE(rows.value(2).toInt(), 502);
    QCOMPARE(rows.value(3).toString(), QStringLiteral("CTE"));
    QVERIFY(rows.next());
    QCOMPARE(asDateTime(rows.value(1)), QDateTime(QDate(2024, 3, 31), QTime(10, 20, 30)));
    // Leading zeros show that the document number is kept as text.
    QCOMPARE(rows.value(4).toString(), QStringLiteral("000123"));
    QCOMPARE(rows.value(5).toString(), longText);
    QVERIFY(!rows.next());

    QVERIFY(run(one, clear).ok);
    // After clearing, accounting passes again although the stored rows are still in the table: it
    // looks at the session's entries.
    QCOMPARE(run(one, online, {1.0}).value.toInt(), 0);
    // Writing with nothing recorded succeeds and adds nothing, so the count stays at 2.
    QVERIFY(run(one, write).ok);
    QCOMPARE(run(one, count).value.toInt(), 2);
    // The table is shared by all sessions, so the rows have to go before the next test counts
    // them.
    QVERIFY(run(one, QStringLiteral("DELETE FROM kavro_fis.inconsistencia_contabilizacao")).ok);
}

void TestSchemaObjects::sessionRows()
{
    QFETCH(int, backend);
    const Backend b = Backend(backend);
    QSqlDatabase host = session(b);
    const QString insert = QStringLiteral("INSERT INTO kavro.kavro_session (name, c_value, n_value) VALUES (?, ?, ?)");
    // Inserted with the higher n_value first, so that only the ORDER BY below can produce the
    // expected order.
    QVERIFY(run(host, insert, {QStringLiteral("*BDE*USER NAME"), QStringLiteral("fiscal"), 2}).ok);
    // A name without a value: the row must exist and its text must come back as NULL, not as an
    // empty string.
    QVERIFY(run(host, insert, {QStringLiteral("*BDE*SERVER NAME"), QVariant(QMetaType::fromType<QString>()), 1}).ok);
    // Does not begin with the searched prefix, so the LIKE filter has something to leave out.
    QVERIFY(run(host, insert, {QStringLiteral("OUTRA"), QStringLiteral("x"), 0}).ok);

    // The asterisks are ordinary characters in LIKE; only the percent sign is a wildcard here.
    QSqlQuery q(host);
    QVERIFY(q.exec(QStringLiteral("SELECT name, c_value, n_value FROM kavro.kavro_session "
                                  "WHERE name LIKE '*BDE*%' ORDER BY n_value")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("*BDE*SERVER NAME"));
    QVERIFY(q.value(1).isNull());
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("fiscal"));
    QCOMPARE(q.value(2).toInt(), 2);
    QVERIFY(!q.next());

    // Each session has its own rows: a second session of the same database neither sees the
    // first one's rows nor deletes them, and the first keeps its rows apart from the second's.
    QSqlDatabase other = session(b);
    QCOMPARE(run(other, QStringLiteral("SELECT COUNT(*) FROM kavro.kavro_session")).value.toInt(), 0);
    QVERIFY(run(other, insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1}).ok);
    // If rows were shared, this would delete the host's "fiscal" row. The second session's own row
    // is spared because its value is '3'.
    QVERIFY(run(other, QStringLiteral("DELETE FROM kavro.kavro_session WHERE name LIKE '*BDE*%' AND c_value <> '3'")).ok);
    // All three of the host's rows are still there after the other session's DELETE.
    QCOMPARE(run(host, QStringLiteral("SELECT COUNT(*) FROM kavro.kavro_session")).value.toInt(), 3);
    QVERIFY(run(host, QStringLiteral("DELETE FROM kavro.kavro_session WHERE name LIKE '*BDE*%'")).ok);
    // run() returns the first row's first column, and after the delete OUTRA is the one row left.
    QCOMPARE(run(host, QStringLiteral("SELECT name FROM kavro.kavro_session")).value.toString(), QStringLiteral("OUTRA"));
    // The host's DELETE matched this name too, yet the row stays, so isolation holds in both
    // directions.
    QCOMPARE(run(other, QStringLiteral("SELECT c_value FROM kavro.kavro_session")).value.toString(), QStringLiteral("3"));
    // Each session has to delete its own rows, since neither can reach the other's.
    QVERIFY(run(host, QStringLiteral("DELETE FROM kavro.kavro_session")).ok);
    QVERIFY(run(other, QStringLiteral("DELETE FROM kavro.kavro_session")).ok);
}

void TestSchemaObjects::companyRights()
{
    QFETCH(int, backend);
    const Backend b = Backend(backend);
    // Two named users: one gets rows in the rights table, the other stays without any for
    // comparison.
    QSqlDatabase fiscal = session(b, QStringLiteral("fiscal"));
    QSqlDatabase auditor = session(b, QStringLiteral("auditor"));
    QVERIFY(fiscal.isOpen() && auditor.isOpen());
    const QString allowed = QStringLiteral("SELECT %1(?)").arg(spell(b, "kavro_permissao_empresa", "kavro.permissao_empresa"));

    // No rows for the user: every company, even one not registered.
    QCOMPARE(run(fiscal, allowed, {1}).value.toInt(), 1);
    // 99 stands for a company that was never registered; the answer does not depend on the company
    // table.
    QCOMPARE(run(fiscal, allowed, {99}).value.toInt(), 1);

    const QString grant = QStringLiteral("INSERT INTO kavro.permissao_usuario_empresa (usuario, codigo_empresa) VALUES (?, ?)");
    QSqlDatabase admin = session(b);
    // The rights table stores the name as the server reports it, so the login is converted by
    // serverUser() first.
    QVERIFY(run(admin, grant, {fresh(b).serverUser(QStringLiteral("fiscal")), 1}).ok);
    QVERIFY(run(admin, grant, {fresh(b).serverUser(QStringLiteral("fiscal")), 3}).ok);

    QCOMPARE(run(fiscal, allowed, {1}).value.toInt(), 1);
    // The first grant changes the meaning from everything allowed to only what is listed: with
    // rows for 1 and 3, company 2 is refused.
    QCOMPARE(run(fiscal, allowed, {2}).value.toInt(), 0);
    // The number may arrive as a double, and 3.0 has to match the stored 3.
    QCOMPARE(run(fiscal, allowed, {3.0}).value.toInt(), 1);
    // No company at all is refused for a user with a list; the answer is 0 and not NULL.
    QCOMPARE(run(fiscal, allowed, {QVariant(QMetaType::fromType<double>())}).value.toInt(), 0);
    QCOMPARE(run(auditor, allowed, {2}).value.toInt(), 1); // other users keep seeing everything

    // Left in place, these rows would keep the user restricted in later tests of the same run.
    QVERIFY(run(admin, QStringLiteral("DELETE FROM kavro.permissao_usuario_empresa")).ok);
}

void TestSchemaObjects::commandRights()
{
    QFETCH(int, backend);
    const Backend b = Backend(backend);
    QSqlDatabase fiscal = session(b, QStringLiteral("fiscal"));
    QSqlDatabase auditor = session(b, QStringLiteral("auditor"));
    QSqlDatabase admin = session(b);
    const QString allowed = QStringLiteral("SELECT %1(?, ?)").arg(spell(b, "kavro_permissao_comando", "kavro.permissao_comando"));
    // One row per user, action and window; the last column is 1 to allow and 0 to refuse.
    const QString rule = QStringLiteral("INSERT INTO kavro.regra_comando (usuario, acao, janela, permitido) VALUES (?, ?, ?, ?)");

    // Without a rule the command is allowed, so a refusal always needs a row.
    QCOMPARE(run(fiscal, allowed, {QStringLiteral("print"), QStringLiteral("F_REstornoConsumoProprio")}).value.toInt(), 1);
    QVERIFY(run(admin, rule,
                {fresh(b).serverUser(QStringLiteral("fiscal")), QStringLiteral("print"),
                 QStringLiteral("F_REstornoConsumoProprio"), 0})
                .ok);
    // An explicit permission next to the refusal, to show that the action is part of the match.
    QVERIFY(run(admin, rule,
                {fresh(b).serverUser(QStringLiteral("fiscal")), QStringLiteral("export"),
                 QStringLiteral("F_REstornoConsumoProprio"), 1})
                .ok);

    QCOMPARE(run(fiscal, allowed, {QStringLiteral("print"), QStringLiteral("F_REstornoConsumoProprio")}).value.toInt(), 0);
    // Action and window are both matched without regard to case.
    QCOMPARE(run(fiscal, allowed, {QStringLiteral("PRINT"), QStringLiteral("f_restornoconsumoproprio")}).value.toInt(), 0);
    QCOMPARE(run(fiscal, allowed, {QStringLiteral("export"), QStringLiteral("F_REstornoConsumoProprio")}).value.toInt(), 1);
    // The refusal holds for the named window; printing elsewhere falls back to the default, which
    // is allowed.
    QCOMPARE(run(fiscal, allowed, {QStringLiteral("print"), QStringLiteral("F_Outra")}).value.toInt(), 1);
    // Another user asking for the same action and window is not touched by the rule.
    QCOMPARE(run(auditor, allowed, {QStringLiteral("print"), QStringLiteral("F_REstornoConsumoProprio")}).value.toInt(), 1);

    // Rules are shared between sessions, so they are removed for the tests that follow.
    QVERIFY(run(admin, QStringLiteral("DELETE FROM kavro.regra_comando")).ok);
}

void TestSchemaObjects::creditAverage_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QVariant>("company");
    // Year and month are passed as text, which allows the case of a month written with a blank.
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("expected");
    // The expected value is the mean of the given total and the totals stored in the eleven months
    // before it. For March 2024 with 400, the months from April 2023 hold 100, 200 and 300, so
    // 1000 / 4 is 250; the 1000 of March 2023 is too old. For February 2024 with 0, that 1000 is
    // inside and the stored 300 of February itself is ignored: 1300 / 4 is 325.
    struct Case {
        const char* name;
        int company;
        const char* year;
        const char* month;
        QVariant value;
        const char* kind;
        // NULL is expected for a kind other than an upper-case B or R, and when the given total is
        // NULL.
        QVariant expected;
    };
    // History (company, year, month, kind, value): see creditAverage().
    const Case cases[] = {
        {"three stored months in the window", 1, "2024", "03", 400.0, "B", 250.0},
        {"other kind has its own history", 1, "2024", "03", 150.0, "R", 100.0},
        {"no history: the month itself", 3, "2024", "03", 123.45, "B", 123.45},
        {"the month itself is not read back", 1, "2024", "02", 0.0, "B", 325.0},
        {"window crosses the year", 1, "2024", "01", 10.0, "B", 327.5},
        {"twelve months back is outside", 1, "2024", "04", 0.0, "B", 150.0},
        {"stored null does not count", 2, "2024", "06", 30.0, "R", 30.0},
        {"repeating decimal", 2, "2024", "03", 1.0, "B", 1001.0 / 3.0},
        {"month with blanks", 1, "2024", " 3", 400.0, "B", 250.0},
        {"unknown kind", 1, "2024", "03", 400.0, "X", QVariant()},
        {"kind in lower case", 1, "2024", "03", 400.0, "b", QVariant()},
        {"null total", 1, "2024", "03", QVariant(QMetaType::fromType<double>()), "B", QVariant()},
    };
    for (Backend b : backends)
        for (const Case& c : cases)
            QTest::newRow(rowName(b, c.name))
                << int(b) << QVariant(c.company) << c.year << c.month << c.value << c.kind << c.expected;
}

void TestSchemaObjects::creditAverage()
{
    QFETCH(int, backend);
    QFETCH(QVariant, company);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QVariant, value);
    QFETCH(QString, kind);
    QFETCH(QVariant, expected);
    const Backend b = Backend(backend);
    QSqlDatabase db = session(b);
    // Each data row inserts the same history again, so what the previous row left is removed
    // first.
    QVERIFY(run(db, QStringLiteral("DELETE FROM kavro_fis.historico_creditos_proporcional")).ok);
    const QString store = QStringLiteral("INSERT INTO kavro_fis.historico_creditos_proporcional "
                                         "(codigo_empresa, ano, mes, tipo, valor) VALUES (?, ?, ?, ?, ?)");
    // Company 1 has totals on both sides of the window's edge and of the new year, and one of kind
    // R. Company 2 gives 999 + 1 + 1 over 3, a repeating decimal, and has one stored NULL, which
    // must count neither in the sum nor in the divisor: 30 stays 30. Company 3 has no history.
    const struct {
        int company, year, month;
        const char* kind;
        QVariant value;
    } history[] = {
        {1, 2023, 3, "B", 1000.0}, {1, 2023, 5, "B", 100.0},
        {1, 2023, 12, "B", 200.0}, {1, 2024, 2, "B", 300.0},
        {1, 2024, 1, "R", 50.0},   {2, 2024, 2, "B", 999.0},
        {2, 2024, 1, "B", 1.0},    {2, 2024, 5, "R", QVariant(QMetaType::fromType<double>())},
    };
    for (const auto& h : history)
        QVERIFY(run(db, store, {h.company, h.year, h.month, QString::fromLatin1(h.kind), h.value}).ok);

    const Outcome r = run(db,
                          QStringLiteral("SELECT %1(?, ?, ?, ?, ?)")
                              .arg(spell(b, "kavro_fis_media_creditos_proporcional", "kavro_fis.media_creditos_proporcional")),
                          {company, year, month, value, kind});
    QVERIFY2(r.ok, qPrintable(r.error));
    // Checked before the number, as a NULL would otherwise read as 0.
    QCOMPARE(r.value.isNull(), expected.isNull());
    if (!expected.isNull()) {
        const double got = r.value.toDouble();
        // A tolerance is needed because 1001 / 3 has no finite form and the backends may round it
        // at different places.
        QVERIFY2(qAbs(got - expected.toDouble()) < 1e-9, qPrintable(r.value.toString()));
    }
}

void TestSchemaObjects::serverClock()
{
    QFETCH(int, backend);
    const Backend b = Backend(backend);
    QSqlDatabase db = session(b);
    const QString now = QStringLiteral("SELECT %1() FROM dual").arg(spell(b, "sysdate", "kavro.sysdate"));
    // The offset is stored in a table and moves the clock that the routine reports, so a test can
    // shift time without touching the machine's clock.
    const QString shift = QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = ?");

    const QDateTime before = asDateTime(run(db, now).value);
    QVERIFY(before.isValid());
    // The server's time has whole seconds on both backends; a fraction would upset comparisons
    // with dates stored as text.
    QCOMPARE(before.time().msec(), 0);
    // Compared with local time, so the routine may not answer in UTC where the two differ. Five
    // seconds leave room for a slow run.
    QVERIFY2(qAbs(before.secsTo(QDateTime::currentDateTime())) <= 5, qPrintable(before.toString(Qt::ISODate)));

    QVERIFY(run(db, shift, {-7200}).ok);
    const QDateTime moved = asDateTime(run(db, now).value);
    // Set back before the result is checked, so that a failure below does not leave the clock two
    // hours behind for other tests.
    QVERIFY(run(db, shift, {0}).ok);
    // The seconds that pass between the two readings are added to the offset: with 2 seconds the
    // difference is -7198. That is why the range goes up to -7195.
    const qint64 diff = before.secsTo(moved);
    QVERIFY2(diff >= -7200 && diff <= -7195, qPrintable(QString::number(diff)));
}

void TestSchemaObjects::monthName_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("month");
    QTest::addColumn<QVariant>("expected");
    // Names are padded with blanks to nine characters, the length of FEVEREIRO, and the blanks are
    // part of the expected result.
    const char* names[] = {"JANEIRO  ", "FEVEREIRO", "MARÇO    ", "ABRIL    ", "MAIO     ", "JUNHO    ",
                           "JULHO    ", "AGOSTO   ", "SETEMBRO ", "OUTUBRO  ", "NOVEMBRO ", "DEZEMBRO "};
    for (Backend b : backends) {
        for (int m = 1; m <= 12; ++m)
            QTest::newRow(rowName(b, names[m - 1])) << int(b) << m << QVariant(QString::fromUtf8(names[m - 1]));
        // Numbers outside 1 to 12 give NULL and no error, checked directly below and above the
        // range.
        QTest::newRow(rowName(b, "0")) << int(b) << 0 << QVariant();
        QTest::newRow(rowName(b, "13")) << int(b) << 13 << QVariant();
    }
}

void TestSchemaObjects::monthName()
{
    QFETCH(int, backend);
    QFETCH(int, month);
    QFETCH(QVariant, expected);
    const Backend b = Backend(backend);
    QSqlDatabase db = session(b);
    const Outcome r = run(db, QStringLiteral("SELECT %1(?)").arg(spell(b, "kavro_mes_extenso", "kavro.mes_extenso")), {month});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.value.isNull(), expected.isNull());
    if (!expected.isNull()) {
        // An exact comparison, trailing blanks included.
        QCOMPARE(r.value.toString(), expected.toString());
        // Counts characters, not bytes: the Ç takes two bytes in UTF-8, so padding by bytes would
        // leave MARÇO one blank short.
        QCOMPARE(r.value.toString().size(), 9);
    }
}

void TestSchemaObjects::dualAndUser()
{
    QFETCH(int, backend);
    const Backend b = Backend(backend);
    QSqlDatabase db = session(b, QStringLiteral("fiscal"));
    // The one-row table must be reachable without its schema, with it, and in upper case, as
    // statements spell it in each of these ways.
    QCOMPARE(run(db, QStringLiteral("SELECT COUNT(*) FROM dual")).value.toInt(), 1);
    QCOMPARE(run(db, QStringLiteral("SELECT COUNT(*) FROM kavro.dual")).value.toInt(), 1);
    QCOMPARE(run(db, QStringLiteral("SELECT COUNT(*) FROM KAVRO.DUAL")).value.toInt(), 1);
    // SQLite has no logins, so the user's name comes from a function of the session; PostgreSQL
    // gives the login itself in upper case.
    const QString user = b == Backend::Sqlite ? QStringLiteral("SELECT kavro_user() FROM dual")
                                              : QStringLiteral("SELECT upper(session_user) FROM dual");
    QCOMPARE(run(db, user).value.toString(), fresh(b).serverUser(QStringLiteral("fiscal")));
}

void TestSchemaObjects::documentViewsExposeReportColumns()
{
    QFETCH(int, backend);
    QSqlDatabase db = session(Backend(backend));
    // The columns both views must have. Selecting them by name fails on an absent column even when
    // the view holds no rows, so this part needs no data.
    const QString common = QStringLiteral(
        "CODIGO_EMPRESA, SITUACAO_NFE, DATA_EMISSAO, DATA_SAIDA_ENTRADA, CODIGO_MATERIAL, BASE_CALCULO_ICMS, "
        "VALOR_ICMS, VALOR_CONTABIL, DOCUMENTO, ESPECIE, SERIE, CATEGORIA, CODIGO_PRODUTO, DESCRICAO, CST_ICMS, CFOP, "
        "ALIQUOTA_ICMS, ALIQUOTA_REDUCAO_ICMS, ID_NOTA_FISCAL");
    Outcome r = run(db, QStringLiteral("SELECT %1, SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO_CATEGORIA_PEDIDO, UF_CLIENTE, "
                                       "VALOR_CREDITO_PRESUMIDO FROM KAVRO_FIS.V_NOTA_SAIDA_ICMS NSI")
                            .arg(common));
    QVERIFY2(r.ok, qPrintable(r.error));
    // The input view has the input category's columns in place of the order category, state and
    // presumed credit.
    r = run(db, QStringLiteral("SELECT %1, SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO_CATEGORIA_ENTRADA "
                               "FROM kavro_fis.v_nota_entrada_icms NEI")
                    .arg(common));
    QVERIFY2(r.ok, qPrintable(r.error));

    // An output item and an input item land in their own view, with header and category.
    QVERIFY(run(db, QStringLiteral("INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (90, 'Teste', '1')"))
                .ok);
    // Values are given by position, so this statement depends on the table having exactly these
    // three columns in this order.
    QVERIFY(run(db, QStringLiteral("INSERT INTO kavro_fis.categoria_pedido VALUES (90, 'VEN', 'Venda')")).ok);
    // The two documents differ only in their id and in S or E, so that mark alone decides the view
    // they land in. Issue and movement fall in different months, late in the evening and early in
    // the morning.
    const QString header = QStringLiteral(
        "INSERT INTO kavro_fis.nota_fiscal (id_nota_fiscal, codigo_empresa, entrada_saida, documento, especie, serie, "
        "data_emissao, data_saida_entrada, situacao_nfe, uf_cliente, sequencial_categoria_pedido) "
        "VALUES (?, 90, ?, 1, 'NFE', '1', '2024-05-31 23:10:00', '2024-06-01 08:00:00', 'A', 'SP', 90)");
    QVERIFY(run(db, header, {9001, QStringLiteral("S")}).ok);
    QVERIFY(run(db, header, {9002, QStringLiteral("E")}).ok);
    // The same item line for both documents; the document id is its one parameter.
    const QString item = QStringLiteral(
        "INSERT INTO kavro_fis.nota_fiscal_item (id_nota_fiscal, numero_item, codigo_material, descricao, cst_icms, cfop, "
        "valor_contabil, base_calculo_icms, aliquota_icms, valor_icms) VALUES (?, 1, 1001, 'Chapa', '000', 5101, "
        "1234.56, 1234.56, 18, 222.22)");
    QVERIFY(run(db, item, {9001}).ok);
    QVERIFY(run(db, item, {9002}).ok);
    QSqlQuery q(db);
    // Column names in upper case and the view in lower case: names must be found in either
    // spelling.
    QVERIFY(q.exec(QStringLiteral("SELECT DESCRICAO_CATEGORIA_PEDIDO, CATEGORIA, VALOR_CONTABIL, DATA_EMISSAO "
                                  "FROM kavro_fis.v_nota_saida_icms WHERE codigo_empresa = 90")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Venda"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("VEN"));
    QCOMPARE(q.value(2).toDouble(), 1234.56);
    // The time of day must come through the view, not just the date.
    QCOMPARE(asDateTime(q.value(3)), QDateTime(QDate(2024, 5, 31), QTime(23, 10)));
    // Exactly one row, so the document marked E does not appear among the outputs.
    QVERIFY(!q.next());
    QCOMPARE(
        run(db, QStringLiteral("SELECT COUNT(*) FROM kavro_fis.v_nota_entrada_icms WHERE codigo_empresa = 90")).value.toInt(), 1);
    // Dependent rows go first: items before documents, and documents before the category and
    // company they refer to. The statements have no condition and empty the tables, so other tests
    // cannot keep rows there.
    for (const char* cleanup : {"DELETE FROM kavro_fis.nota_fiscal_item", "DELETE FROM kavro_fis.nota_fiscal",
                                "DELETE FROM kavro_fis.categoria_pedido", "DELETE FROM kavro_fis.empresa"})
        QVERIFY(run(db, QString::fromLatin1(cleanup)).ok);
}

// Any SQLite client that attaches the schema file, under any name, reads the stored views.
void TestSchemaObjects::sqliteViewsReadableFromPlainAttach()
{
    // A connection name of its own, so that neither the default connection nor those of
    // FreshDatabase are replaced. The inner block ends before removeDatabase, because the handle
    // and the query must be gone by then.
    const QString name = QStringLiteral("plain_attach");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Opened directly, without prepareSqliteConnection, so the views have to work without the
        // functions and attached names that a prepared session has.
        db.setDatabaseName(QDir(fresh(Backend::Sqlite).sqliteFolder()).filePath(QStringLiteral("kavro_mat.sqlite")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Attached under a name the schema does not use: a view with a fixed database name inside
        // would fail here.
        QVERIFY(q.exec(QStringLiteral("ATTACH DATABASE '%1' AS outro_nome")
                           .arg(QDir(fresh(Backend::Sqlite).sqliteFolder()).filePath(QStringLiteral("kavro_fis.sqlite")))));
        QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM outro_nome.v_nota_saida_icms")), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM outro_nome.v_nota_entrada_icms")));
    }
    QSqlDatabase::removeDatabase(name);
}

void TestSchemaObjects::sqliteInstallRefusesUsedFolder()
{
    const QString folder = fresh(Backend::Sqlite).sqliteFolder();
    // Installing over an existing schema must throw; the folder is the one the other tests are
    // using.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, kavroserver::installSqlite(folder));
    // The installed schema is still whole.
    QSqlDatabase db = session(Backend::Sqlite);
    // Read through a new connection, so the files themselves are still usable and not just a
    // session that was open before.
    QCOMPARE(run(db, QStringLiteral("SELECT COUNT(*) FROM kavro.dual")).value.toInt(), 1);
}

void TestSchemaObjects::sqlitePrepareRefusesIncompleteFolder()
{
    QTemporaryDir empty;
    const QString name = QStringLiteral("incomplete");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // The main database is in memory, so the one thing missing is the folder's content.
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        try {
            kavroserver::prepareSqliteConnection(db, empty.path());
            QFAIL("an empty folder was accepted");
        } catch (const std::runtime_error& e) {
            // The message must name an absent file, so that the user learns what is wrong with the
            // folder.
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("kavro_fis.sqlite")), e.what());
        }
        // Nothing was attached.
        QSqlQuery q(db);
        // SQLite lists one row per open database. A count of 1 is the main one alone, so the
        // refusal came before anything was attached.
        QVERIFY(q.exec(QStringLiteral("PRAGMA database_list")));
        int databases = 0;
        while (q.next())
            ++databases;
        QCOMPARE(databases, 1);
    }
    QSqlDatabase::removeDatabase(name);
}

void TestSchemaObjects::installRequiresRolePassword()
{
    // The environment belongs to the whole process, so both variables are kept and put back for
    // the tests that follow.
    const QByteArray saved = qgetenv("ESTORNOS_ROLE_PASSWORD");
    const QByteArray savedConfig = qgetenv("ESTORNOS_CONFIG");
    QTemporaryDir dir;
    qunsetenv("ESTORNOS_ROLE_PASSWORD");
    // Points to a file that does not exist yet, so that a configuration on the machine cannot
    // supply the password.
    qputenv("ESTORNOS_CONFIG", dir.filePath(QStringLiteral("nao-existe.conf")).toUtf8());
    const QString folder = dir.filePath(QStringLiteral("db"));
    // The outcome is stored and checked further down, after the variables are back: a failing
    // check leaves the function at once.
    bool thrown = false;
    try {
        kavroserver::installSqlite(folder);
    } catch (const std::runtime_error& e) {
        // An error for another reason does not count; the message has to name the setting that is
        // absent.
        thrown = QString::fromUtf8(e.what()).contains(QStringLiteral("ESTORNOS_ROLE_PASSWORD"));
    }
    // The setting must be checked before files are created, or a failed attempt would leave a
    // folder that a second installation refuses.
    const bool leftFiles = QFileInfo::exists(QDir(folder).filePath(QStringLiteral("kavro.sqlite")));

    // The INI file is the second place the setting is read from.
    {
        // The block closes the file at its end, so the content is written out before it is read
        // below.
        QFile ini(dir.filePath(QStringLiteral("nao-existe.conf")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[role]\npassword=" + saved + "\n");
    }
    // The variable is still unset here, so the value can only come from the file.
    const QString fromFile = kavroserver::rolePasswordSetting();
    qputenv("ESTORNOS_ROLE_PASSWORD", saved);
    // qgetenv gives an empty result for an unset variable, so an empty one is removed rather than
    // set to nothing.
    if (savedConfig.isEmpty())
        qunsetenv("ESTORNOS_CONFIG");
    else
        qputenv("ESTORNOS_CONFIG", savedConfig);
    QVERIFY(thrown);
    QVERIFY(!leftFiles);
    QCOMPARE(fromFile, QString::fromUtf8(saved));
}

void TestSchemaObjects::postgresInstallIntoUsedDatabaseChangesNothing()
{
    QSqlDatabase db = session(Backend::Postgres);
    // A marker row in the database that is already installed; it would vanish if the installer
    // recreated the table.
    QVERIFY(run(db, QStringLiteral("INSERT INTO kavro.kavro_session (name) VALUES ('marca')")).ok);
    // Uses the same connection as the marker, because session rows are visible only to the session
    // that wrote them.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, kavroserver::installPostgres(db));
    QCOMPARE(run(db, QStringLiteral("SELECT COUNT(*) FROM kavro.kavro_session")).value.toInt(), 1);
    // The number of wording rules still equals SQLite's, so the refused installation has not
    // loaded them a second time.
    QCOMPARE(run(db, QStringLiteral("SELECT COUNT(*) FROM kavro.mensagem_erro_regra")).value.toInt(),
             run(session(Backend::Sqlite), QStringLiteral("SELECT COUNT(*) FROM kavro.mensagem_erro_regra")).value.toInt());
    QVERIFY(run(db, QStringLiteral("DELETE FROM kavro.kavro_session")).ok);
}

// The suite needs no windows, so it runs on QCoreApplication and works without a display.
QTEST_GUILESS_MAIN(TestSchemaObjects)
#include "tst_schema_objects.moc"
