/*
 * Installs the fiscal schema either into a new folder of SQLite files or through an open
 * PostgreSQL connection. Both ways meet in installObjects, which runs the SQL scripts in
 * dependency order inside a transaction that the caller has opened. A failure travels up as an
 * exception: the transaction is rolled back and, for SQLite, the files are deleted as well. On
 * PostgreSQL the documents table can be partitioned by year, and further years can be added after
 * the install.
 */
#include <kavroserver/SchemaInstaller.h>

#include <kavroserver/RolePassword.h>
#include <kavroserver/SqliteSession.h>

#include "SqlScript.h"
#include "SqliteConnection.h"
#include <kavroserver/RoleHash.h>

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace kavroserver {

namespace {

// Run in this order. installObjects ties the partitioning step to the name "tables.sql", so
// renaming that entry without changing the comparison would silently skip the step.
const char* const schemaScripts[] = {"tables.sql", "indexes.sql", "filing.sql"};

// The error names the configuration path in use, which ESTORNOS_CONFIG may have changed.
QString requireRolePassword()
{
    const QString password = rolePasswordSetting();
    if (password.isEmpty())
        throw std::runtime_error(("a senha da função KAVRO_USER não está configurada: defina ESTORNOS_ROLE_PASSWORD "
                                  "ou a chave role/password em "
                                  + configFilePath())
                                     .toStdString());
    return password;
}

// The exception carries the database's message and the first 160 characters of the statement, so a
// statement passed here should hold no secret.
void run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error(
            (q.lastError().databaseText().trimmed() + QStringLiteral("\n  em: ") + sql.left(160).simplified()).toStdString());
}

// Statements run one by one, and the first failure stops the script because run throws.
void runScript(QSqlDatabase& db, const QString& name, Backend backend)
{
    for (const QString& statement : SqlScript::statements(name, backend))
        run(db, statement);
}

// SQLite only: the server has no role password, its role is its own role membership.
void storeRolePassword(QSqlDatabase& db, const QString& password)
{
    // Each install draws a new salt, so the same password gives a different hash each time. The
    // hash is computed over the raw salt bytes while the table keeps them as hex, so a reader must
    // decode the text before passing it to RoleHash::matches.
    const QByteArray salt = RoleHash::newSalt();
    QSqlQuery q(db);
    // The values are bound instead of going through run, whose error message would quote them as
    // part of the statement.
    q.prepare(QStringLiteral("INSERT INTO kavro.senha_funcao (funcao, algoritmo, sal, iteracoes, hash) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(QString::fromLatin1(RoleHash::roleName));
    q.addBindValue(QString::fromLatin1(RoleHash::algorithm));
    q.addBindValue(QString::fromLatin1(salt.toHex()));
    q.addBindValue(RoleHash::iterations);
    q.addBindValue(RoleHash::digest(salt, password, RoleHash::iterations));
    if (!q.exec())
        throw std::runtime_error(("não foi possível gravar a senha da função: " + q.lastError().databaseText()).toStdString());
}

// Nothing of the install goes to the server's log where the installing user may say so (a
// superuser may; others keep the server's logging and the install writes no secret anyway).
void quietServerLog(QSqlDatabase& db)
{
    // The last argument, true, limits each setting to the current transaction, so this must run
    // after the transaction has begun. A refusal of any one setting undoes the whole block, and
    // the handler lets the install go on.
    run(db, QStringLiteral("DO $$ BEGIN "
                           "PERFORM pg_catalog.set_config('log_statement', 'none', true); "
                           "PERFORM pg_catalog.set_config('log_min_duration_statement', '-1', true); "
                           "PERFORM pg_catalog.set_config('log_min_error_statement', 'panic', true); "
                           "EXCEPTION WHEN insufficient_privilege THEN NULL; END $$"));
}

// Needs an open transaction, because SET LOCAL has no effect outside one. The password is read for
// SQLite alone; PostgreSQL passes an empty one.
void installObjects(QSqlDatabase& db, Backend backend, const QString& password, bool partitioned = false)
{
    // In SQLite the attached files play the part of schemas. There is no IF NOT EXISTS, so a
    // server that already has one of these schemas makes the install fail instead of mixing with
    // it.
    if (backend == Backend::Postgres)
        for (const char* schema : {"kavro", "kavro_fis", "kavro_mat", "kavro_ven"})
            run(db, QStringLiteral("CREATE SCHEMA ") + QLatin1String(schema));
    for (const char* script : schemaScripts) {
        runScript(db, QLatin1String(script), backend);
        // Partitioned before the indexes, which the server then builds on every partition.
        if (partitioned && qstrcmp(script, "tables.sql") == 0)
            runScript(db, QStringLiteral("partitioning.sql"), backend);
    }
    // The views name their tables without a schema, so they resolve inside kavro_fis.
    if (backend == Backend::Postgres)
        run(db, QStringLiteral("SET LOCAL search_path TO kavro_fis, public"));
    runScript(db, QStringLiteral("views.sql"), backend);
    if (backend == Backend::Postgres) {
        // The routines and seed scripts run with the default search path again, so they do not
        // depend on the setting made for the views.
        run(db, QStringLiteral("SET LOCAL search_path TO DEFAULT"));
        runScript(db, QStringLiteral("postgres_routines.sql"), backend);
        // Trigger routines are run by the server, never called.
        if (partitioned)
            run(db, QStringLiteral("REVOKE EXECUTE ON FUNCTION kavro_fis.nota_fiscal_id_unico(), "
                                   "kavro_fis.nota_fiscal_item_documento(), kavro_fis.nota_fiscal_com_itens() FROM kavro_user"));
    } else {
        runScript(db, QStringLiteral("sqlite_session.sql"), backend);
    }
    // Seed rows come last, when the tables, views and routines or session objects are in place.
    runScript(db, QStringLiteral("seed.sql"), backend);
    runScript(db, QStringLiteral("filing_seed.sql"), backend);
    if (backend == Backend::Sqlite)
        storeRolePassword(db, password);
}

// Deletes each database file along with the side files SQLite may have left next to it. Missing
// files are passed over, since the result of remove is not checked, and the folder itself stays.
void removeSqliteFiles(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& file : sqliteSchemaFiles())
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(dir.absoluteFilePath(file + QLatin1String(suffix)));
}

// The files hold the role's verifier and every fiscal figure: a folder the install makes is its
// owner's only (0700), and the four files are made owner-only (0600) before SQLite opens them;
// SQLite gives its -wal and -shm files the same mode as the database file.
void makeOwnFolder(const QString& path)
{
    if (QFileInfo::exists(path))
        return; // a folder given to the install keeps its mode
    if (!QDir().mkpath(path))
        throw std::runtime_error(("não foi possível criar a pasta " + path).toStdString());
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw std::runtime_error(("não foi possível restringir a pasta " + path + " ao dono").toStdString());
}

void createOwnFiles(const QDir& dir)
{
    for (const QString& file : sqliteSchemaFiles()) {
        QFile f(dir.absoluteFilePath(file));
        // NewOnly makes the open fail if the file exists, and the mode is applied as the file is
        // created, so there is no moment with wider access. SQLite takes the resulting empty file
        // as a new database.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw std::runtime_error(("não foi possível criar " + f.fileName() + ": " + f.errorString()).toStdString());
    }
}

// addDatabase replaces a connection of the same name, so each install in the process takes a fresh
// number.
QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kavroserver-install-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

// The list is written by hand, not read from the scripts, so a table added to or removed from them
// has to be changed here too.
QStringList schemaTables()
{
    return {
        QStringLiteral("kavro.dual"),
        QStringLiteral("kavro.kavro_session_dados"),
        QStringLiteral("kavro.mensagem_erro_regra"),
        QStringLiteral("kavro.permissao_usuario_empresa"),
        QStringLiteral("kavro.regra_comando"),
        QStringLiteral("kavro.relogio_servidor"),
        QStringLiteral("kavro_mat.regiao_uf"),
        QStringLiteral("kavro_mat.estado"),
        QStringLiteral("kavro_mat.material"),
        QStringLiteral("kavro_ven.grupo_icms"),
        QStringLiteral("kavro_ven.produto"),
        QStringLiteral("kavro_ven.item_grupo_icms"),
        QStringLiteral("kavro_fis.empresa"),
        QStringLiteral("kavro_fis.parametro_livros"),
        QStringLiteral("kavro_fis.categoria_pedido"),
        QStringLiteral("kavro_fis.categoria_entrada"),
        QStringLiteral("kavro_fis.nota_fiscal"),
        QStringLiteral("kavro_fis.nota_fiscal_item"),
        QStringLiteral("kavro_fis.historico_creditos_proporcional"),
        QStringLiteral("kavro_fis.inconsistencia_contabilizacao"),
        QStringLiteral("kavro_fis.estorno_consumo_proprio"),
        QStringLiteral("kavro_fis.estorno_faturamento_efetivo"),
        QStringLiteral("kavro_fis.estorno_categoria_escriturada"),
        QStringLiteral("kavro_fis.estorno_categoria_devolucao"),
        QStringLiteral("kavro_fis.estorno_saidas_sem_retorno"),
        QStringLiteral("kavro_fis.estorno_benef_escriturada"),
        QStringLiteral("kavro_fis.estorno_material_escriturada"),
        QStringLiteral("kavro_fis.estorno_benef_devolucao"),
        QStringLiteral("kavro_fis.estorno_material_devolucao"),
        QStringLiteral("kavro_fis.efd_codigo_ajuste"),
        QStringLiteral("kavro_fis.efd_ajuste_estorno"),
        QStringLiteral("kavro_fis.efd_modelo_documento"),
        QStringLiteral("kavro_fis.efd_parametro"),
        QStringLiteral("kavro_fis.efd_base_fator"),
        QStringLiteral("kavro_fis.efd_fechamento"),
        QStringLiteral("kavro_fis.efd_conferencia"),
        QStringLiteral("kavro_fis.efd_participante"),
        QStringLiteral("kavro_fis.efd_recolhimento"),
    };
}

void installSqlite(const QString& folder)
{
    // Read before anything touches the disk, so a missing password leaves no folder behind.
    const QString password = requireRolePassword();
    const QDir dir(folder);
    makeOwnFolder(dir.absolutePath());
    // This check stands outside the try block on purpose of order: its exception must not reach
    // the handler below, which would delete the very files found here.
    for (const QString& file : sqliteSchemaFiles())
        if (QFileInfo::exists(dir.absoluteFilePath(file)))
            throw std::runtime_error(
                ("a pasta " + dir.absolutePath() + " já contém " + file + "; o esquema é instalado numa pasta nova")
                    .toStdString());

    const QString name = uniqueConnectionName();
    try {
        createOwnFiles(dir);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // The main database stays in memory and empty of schema objects; the tables live in the
        // files attached next to it.
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        SqliteConnection::attachSchemas(db, dir.absolutePath());
        // Readers keep reading while a writer works (the host and the module may hold two
        // connections on the same folder).
        for (const QString& file : sqliteSchemaFiles())
            run(db, QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(QFileInfo(file).completeBaseName()));
        if (!db.transaction())
            throw std::runtime_error(db.lastError().text().toStdString());
        try {
            installObjects(db, Backend::Sqlite, password);
            if (!db.commit())
                throw std::runtime_error(db.lastError().text().toStdString());
        } catch (...) {
            // Rolls back while the connection is still open, then rethrows to the outer handler,
            // which removes the connection and the files.
            db.rollback();
            throw;
        }
        db.close();
    } catch (...) {
        // By now db has gone out of scope, as removeDatabase requires. The connection goes before
        // the files, so that none is deleted while SQLite still has it open. If the failure came
        // before addDatabase, the name is unknown and the call does nothing.
        QSqlDatabase::removeDatabase(name);
        removeSqliteFiles(dir.absolutePath());
        throw;
    }
    QSqlDatabase::removeDatabase(name);
}

void installPostgres(QSqlDatabase& db) { installPostgres(db, PostgresInstallOptions{}); }

// The connection belongs to the caller and stays open. It should have no transaction in progress,
// because the commit or rollback here would end that one too. PostgreSQL rolls back CREATE
// statements like any other, so a failed install leaves no schema behind.
void installPostgres(QSqlDatabase& db, const PostgresInstallOptions& options)
{
    if (!db.isOpen() || db.driverName() != QLatin1String("QPSQL"))
        throw std::runtime_error("a instalação no servidor pede uma conexão QPSQL aberta");
    if (!db.transaction())
        throw std::runtime_error(db.lastError().text().toStdString());
    try {
        // Comes first so that its settings cover the statements that follow.
        quietServerLog(db);
        installObjects(db, Backend::Postgres, QString(), options.partitionDocumentsByYear);
        if (!db.commit())
            throw std::runtime_error(db.lastError().text().toStdString());
    } catch (...) {
        db.rollback();
        throw;
    }
}

// Other drivers get false without a query. On PostgreSQL the regclass cast raises an error if the
// table does not exist, so a server without the schema gives an exception and not false.
bool documentsPartitioned(QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_partitioned_table "
                               "WHERE partrelid = 'kavro_fis.nota_fiscal'::regclass)"))
        || !q.next())
        throw std::runtime_error(("partições das notas: " + q.lastError().databaseText()).toStdString());
    return q.value(0).toBool();
}

// Returns false if the documents table is not partitioned, and true if the year has its partition,
// whether new or already there. It opens no transaction, so the caller's own is what keeps the
// move of rows, the new table and its grants together.
bool addDocumentYearPartition(QSqlDatabase& db, int year)
{
    // The upper bound of a partition is the first day of the next year, so 9998 is the last year
    // whose bound still has four digits.
    if (year < 1 || year > 9998)
        throw std::runtime_error("ano fora do intervalo de partições: " + std::to_string(year));
    if (!documentsPartitioned(db))
        return false;
    const QString name = QStringLiteral("kavro_fis.nota_fiscal_%1").arg(year, 4, 10, QLatin1Char('0'));
    QSqlQuery exists(db);
    // to_regclass gives NULL for an unknown name where a cast would raise an error. A repeated
    // call for the same year therefore ends here with true and changes nothing.
    if (!exists.exec(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(name)) || !exists.next())
        throw std::runtime_error(("partições das notas: " + exists.lastError().databaseText()).toStdString());
    if (exists.value(0).toBool())
        return true;
    // The year's documents that the default partition holds move into the new one (named
    // directly, the default partition fires none of the partitioned table's statement triggers).
    const QString from = QStringLiteral("'%1-01-01'").arg(year, 4, 10, QLatin1Char('0'));
    // The end is exclusive, as in PostgreSQL's FROM and TO: 2024 covers '2024-01-01' up to but not
    // including '2025-01-01', so any time on 31 December still belongs to it.
    const QString to = QStringLiteral("'%1-01-01'").arg(year + 1, 4, 10, QLatin1Char('0'));
    run(db, QStringLiteral("CREATE TEMPORARY TABLE nota_fiscal_ano_movido AS "
                           "SELECT * FROM kavro_fis.nota_fiscal_outros_anos WHERE data_emissao >= %1 AND data_emissao < %2")
                .arg(from, to));
    // The rows must leave the default partition before the new one is created, because PostgreSQL
    // refuses a partition while the default holds rows that fall in its range.
    run(db, QStringLiteral("DELETE FROM kavro_fis.nota_fiscal_outros_anos WHERE data_emissao >= %1 AND data_emissao < %2")
                .arg(from, to));
    run(db,
        QStringLiteral("CREATE TABLE %1 PARTITION OF kavro_fis.nota_fiscal FOR VALUES FROM (%2) TO (%3)").arg(name, from, to));
    // Inserting through the partitioned table routes the rows to the new partition. Columns are
    // matched by position, so the default partition and its parent must keep the same column
    // order.
    run(db, QStringLiteral("INSERT INTO kavro_fis.nota_fiscal SELECT * FROM nota_fiscal_ano_movido"));
    // The name is fixed, so the table has to go before another year is added on the same
    // connection.
    run(db, QStringLiteral("DROP TABLE nota_fiscal_ano_movido"));
    // The partition grants what the partitioned table grants, to the same roles, and nothing to
    // anyone else: a partition read by its own name is held to the same rights.
    run(db, QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(name));
    // aclexplode yields one row per grantee and privilege, so a role with SELECT and INSERT gets
    // two GRANT statements. Grantee 0 stands for PUBLIC, and the owner is left out. QString fills
    // in %1 here, while each %s is left for the server's format.
    run(db, QStringLiteral(
                "DO $$ DECLARE a record; BEGIN "
                "FOR a IN SELECT g.grantee, g.privilege_type FROM pg_catalog.pg_class c, "
                "LATERAL pg_catalog.aclexplode(c.relacl) g "
                "WHERE c.oid = 'kavro_fis.nota_fiscal'::regclass AND g.grantee <> c.relowner LOOP "
                "EXECUTE pg_catalog.format('GRANT %s ON %1 TO %s', a.privilege_type, "
                "CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE pg_catalog.quote_ident(pg_catalog.pg_get_userbyid(a.grantee)) END); "
                "END LOOP; END $$")
                .arg(name));
    return true;
}

} // namespace kavroserver
