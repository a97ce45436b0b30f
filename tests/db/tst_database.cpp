/*
 * Runs queries through the data-access layer on real databases and checks values, types, error
 * texts and the state left on the connection. Most cases start with adopted(), which opens a host
 * connection for the running backend and attaches it to a Database named "Data_Base"; a Query made
 * without a name then works on that one. Several queries share this single connection, and many
 * cases depend on that, running a second statement while the first still has rows to give. The
 * Database holds a plain pointer to the connection, so the two are torn down in that order,
 * Database first, except where a case closes the host early on purpose. Failures are gathered as
 * message text by failureOf() and compared with what a user should read.
 */
#include "../queries/BackendRows.h"
#include "TestDatabases.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Interruption.h"
#include "db/Query.h"
#include "db/Session.h"

#include <QTest>
#include <map>
#include <memory>

using namespace db;

// Data-access semantics, each case on SQLite and on PostgreSQL.
class TstDatabase : public QObject {
    Q_OBJECT

    std::map<Backend, ConnectionSpec> m_specs;
    // Declared before m_db so that it is destroyed after it: m_db was given the raw pointer of
    // this connection and does not own it.
    std::unique_ptr<Connection> m_host;
    std::unique_ptr<Database> m_db;

    // A database "Data_Base" that has adopted a fresh host connection of the running backend.
    Database& adopted()
    {
        const Backend b = testdb::currentBackend();
        // The specification is kept per backend, so later cases reuse the same database. They
        // create temporary tables, which go away with the connection, and so do not meet each
        // other's data.
        if (!m_specs.count(b))
            m_specs[b] = testdb::freshDatabase(b);
        // The old Database goes first, so it does not outlive the connection it points to, and no
        // two databases named "Data_Base" exist while the new one is built.
        m_db.reset();
        m_host = Connection::open(m_specs[b]);
        m_db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        m_db->attachHandle(m_host.get());
        return *m_db;
    }

    // Gives the message of the DbError that f throws, or an empty text when f ends normally, so an
    // empty result means "no failure". Exceptions of other types pass through to the test
    // framework.
    static QString failureOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    }

private slots:
    // Runs after each data row, also when a check failed half-way, and keeps the order Database,
    // then connection.
    void cleanup()
    {
        m_db.reset();
        m_host.reset();
    }

    void bindsByName_data() { testdb::addBackendRows(); }
    void bindsByName()
    {
        adopted();
        Query q(QStringLiteral("data_base")); // database names match without regard to case
        q.setSql(
            QStringList{QStringLiteral("SELECT CAST(:valor AS numeric) AS a, CAST(:VALOR AS numeric) + 1 AS b,"),
                        QStringLiteral("       CAST(:Texto AS varchar(20)) AS c, CAST(:nada AS varchar(5)) AS d FROM dual")});
        // One entry per distinct name, upper-cased, in order of first use: :valor and :VALOR share
        // a single value, which is why one setFloat of 2.5 gives 2.5 in A and 3.5 in B.
        QCOMPARE(q.paramNames(), (QStringList{"VALOR", "TEXTO", "NADA"}));
        q.setFloat(QStringLiteral("Valor"), 2.5);
        // The quote, semicolon and dashes would break the statement if the value were pasted into
        // its text; coming back unchanged shows it travelled as data.
        q.setString(QStringLiteral("texto"), QStringLiteral("it's ' ; --"));
        q.setNull(QStringLiteral("NADA"));
        q.open();
        QCOMPARE(q.fieldNames(), (QStringList{"A", "B", "C", "D"}));
        QCOMPARE(q.fieldByName(QStringLiteral("a")).asFloat(), 2.5);
        QCOMPARE(q.fieldByName(QStringLiteral("B")).decimalText(), QStringLiteral("3.5"));
        QCOMPARE(q.fieldByName(QStringLiteral("c")).asString(), QStringLiteral("it's ' ; --"));
        QVERIFY(q.fieldByName(QStringLiteral("d")).isNull());
        QVERIFY(!q.value(QStringLiteral("d")).isValid() || q.value(QStringLiteral("d")).isNull());
    }

    void interruptedStatement_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("forward");
        // The reading mode is a second column, since a statement may be stopped during a whole
        // read as well as during a forward one.
        for (const bool forward : {false, true})
            rowsForEachBackend(forward ? QStringLiteral("forward") : QStringLiteral("whole"),
                               [&](QTestData& r) { r << forward; });
    }
    // A statement still working when the installed Interruption asks to stop is stopped: the
    // caller gets Interrupted, and the connection takes the next statement.
    void interruptedStatement()
    {
        QFETCH(bool, forward);
        adopted();
        const bool pg = testdb::currentBackend() == Backend::Postgres;
        int asked = 0;
        Query longa;
        longa.setUnidirectional(forward);
        // Minutes of work before the first row, were it not stopped.
        longa.setSql(pg ? QStringLiteral("SELECT 1 AS n FROM pg_sleep(600)")
                        : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000000000) "
                                         "SELECT count(*) AS n FROM n"));
        {
            // Says no twice and yes from the third question on, so the statement has to be under
            // way, and asked repeatedly, before it is stopped. The inner block ends the
            // Interruption's life before the later checks.
            db::Interruption stop([&] { return ++asked >= 3; });
            QVERIFY_THROWS_EXCEPTION(db::Interrupted, longa.open());
        }
        QVERIFY(asked >= 3);
        QVERIFY(!longa.isOpen());
        // The guard has left its scope; were it still installed, its answer would stay true and
        // could stop the next query too.
        QVERIFY(!db::Interruption::active());
        Query depois;
        depois.setSql(QStringLiteral("SELECT 7 AS n"));
        depois.open();
        QCOMPARE(depois.field(0).asInteger(), 7);
    }

    void textStaysText_data() { testdb::addBackendRows(); }
    // Texts shaped like dates stay texts, read as a whole or forward; only a column declared a
    // date reads as a date.
    void textStaysText()
    {
        adopted();
        Query ddl;
        ddl.setSql(QStringLiteral("CREATE TEMP TABLE formas (k INTEGER, s VARCHAR(30), d TIMESTAMP)"));
        ddl.execSql();
        Query ins;
        ins.setSql(QStringLiteral("INSERT INTO formas (k, s, d) VALUES (:k, :s, :d)"));
        const QStringList textos{"2024-01-15", "2024-01-15 00:00:00", "2024-01-15 10:20:30"};
        // One Query is executed three times with new values and no new setSql. Column d gets the
        // same midnight each time, while s takes a different date-like shape.
        for (int k = 0; k < textos.size(); ++k) {
            ins.setInteger(QStringLiteral("k"), k);
            ins.setString(QStringLiteral("s"), textos.at(k));
            ins.setDateTime(QStringLiteral("d"), QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
            ins.execSql();
        }
        for (const bool forward : {false, true}) {
            Query q;
            q.setUnidirectional(forward);
            q.setSql(QStringLiteral("SELECT s, d, s AS outra FROM formas ORDER BY k"));
            q.open();
            for (const QString& texto : textos) {
                QVERIFY(!q.eof());
                for (const char* campo : {"S", "OUTRA"}) {
                    // The type of the stored value is compared, not just its text, because a date
                    // turned back into a string could look the same. OUTRA reads the same column
                    // under another name, to show that an alias does not change the result.
                    QCOMPARE(q.fieldByName(QLatin1String(campo)).value().typeId(), int(QMetaType::QString));
                    QCOMPARE(q.fieldByName(QLatin1String(campo)).asString(), texto);
                }
                QCOMPARE(q.fieldByName(QStringLiteral("D")).value().typeId(), int(QMetaType::QDateTime));
                q.next();
            }
            QVERIFY(q.eof());
        }
    }

    void typesRoundTrip_data() { testdb::addBackendRows(); }
    void typesRoundTrip()
    {
        adopted();
        Query ddl;
        ddl.setSql(QStringLiteral("CREATE TEMP TABLE tipos (n NUMERIC(15,2), i INTEGER, s VARCHAR(30), d TIMESTAMP)"));
        ddl.execSql();
        Query ins;
        ins.setSql(QStringLiteral("INSERT INTO tipos (n, i, s, d) VALUES (:n, :i, :s, :d)"));
        ins.setFloat(QStringLiteral("n"), 1234.56);
        ins.setInteger(QStringLiteral("i"), 42);
        ins.setString(QStringLiteral("s"), QStringLiteral("Indústria Ação"));
        ins.setDateTime(QStringLiteral("d"), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58)));
        ins.execSql();
        // The values of the first run are replaced by nulls in the same Query, so the second row
        // is null in all four columns.
        ins.setNull(QStringLiteral("n"));
        ins.setNull(QStringLiteral("i"));
        ins.setNull(QStringLiteral("s"));
        ins.setNull(QStringLiteral("d"));
        ins.execSql();

        Query q;
        // The equality finds the first row only if the bound date and the stored one match to the
        // second. NULLS LAST fixes the order, since SQLite puts nulls first by default and
        // PostgreSQL puts them last.
        q.setSql(QStringLiteral("SELECT n, i, s, d FROM tipos WHERE d = :d OR d IS NULL ORDER BY i NULLS LAST"));
        q.setDateTime(QStringLiteral("d"), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58)));
        q.open();
        QCOMPARE(q.recordCount(), 2);
        q.first();
        QCOMPARE(q.fieldByName(QStringLiteral("N")).decimalText(), QStringLiteral("1234.56"));
        // The same number has two spellings: decimalText() uses a point, 1234.56, and asString() a
        // decimal comma, 1234,56.
        QCOMPARE(q.fieldByName(QStringLiteral("N")).asString(), QStringLiteral("1234,56"));
        QCOMPARE(q.fieldByName(QStringLiteral("I")).asInteger(), 42);
        QCOMPARE(q.fieldByName(QStringLiteral("S")).asString(), QStringLiteral("Indústria Ação"));
        QCOMPARE(q.fieldByName(QStringLiteral("D")).asDateTime(), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58)));
        QCOMPARE(q.fieldByName(QStringLiteral("D")).asString(), QStringLiteral("31/01/2024 23:59:58"));
        q.next();
        QVERIFY(!q.eof());
        for (const QString& f : {QStringLiteral("N"), QStringLiteral("I"), QStringLiteral("S"), QStringLiteral("D")})
            QVERIFY2(q.fieldByName(f).isNull(), qPrintable(f));
        // A null read as a number gives 0.0, so callers that must tell null from zero have to ask
        // isNull().
        QCOMPARE(q.fieldByName(QStringLiteral("N")).asFloat(), 0.0);
        q.next();
        QVERIFY(q.eof());
    }

    // A report reads its rows forward only: the values must be those of an ordinary read, and
    // another statement on the same connection between rows (the title block asks the user's
    // name) must not cut the rows short.
    void forwardReading_data() { testdb::addBackendRows(); }
    void forwardReading()
    {
        const bool pg = testdb::currentBackend() == Backend::Postgres;
        adopted();
        Query ddl;
        ddl.setSql(
            QStringLiteral("CREATE TEMP TABLE fwd (k INTEGER, g BIGINT, n NUMERIC(15,4), f DOUBLE PRECISION, s VARCHAR(30), "
                           "d TIMESTAMP, dia DATE)"));
        ddl.execSql();
        // Values picked for the edges of a read: 9000000000 does not fit 32 bits, '2026-02-30'
        // looks like a date but names no day, row 3 is null apart from its key, and row 4 has a
        // very large double and a text with a comma and a quote.
        ddl.setSql(
            QStringLiteral("INSERT INTO fwd VALUES (1, 9000000000, 1234.5678, 0.1, 'Ação', '2024-01-31 23:59:58', '2024-02-29'), "
                           "(2, -5, -0.0001, -2.5, '2026-02-30', '2024-01-31 23:59:58', '2024-03-01'), "
                           "(3, NULL, NULL, NULL, NULL, NULL, NULL), "
                           "(4, 0, 0, 1e300, 'x,\"y', '1999-12-31 00:00:00', '1999-12-31')"));
        ddl.execSql();
        // A document's items repeat its texts and amounts: repeated values, and values of one
        // length that differ, one after the other.
        ddl.setSql(QStringLiteral("INSERT INTO fwd VALUES (6, 1, 1234.5678, 0.1, 'Ação', '2024-01-31 23:59:58', '2024-02-29'), "
                                  "(7, 1, 1234.5679, 0.1, 'Açãp', '2024-01-31 23:59:59', '2024-02-28'), "
                                  "(8, 1, 1234.5679, 0.1, 'Açãp', '2024-01-31 23:59:59', '2024-02-28')"));
        ddl.execSql();
        // A timestamp with four decimals of a second, finer than the milliseconds of QDateTime. It
        // is added on PostgreSQL only, which makes 4 + 3 + 1 = 8 rows there and 7 on SQLite.
        if (pg) {
            ddl.setSql(QStringLiteral("INSERT INTO fwd (k, d) VALUES (9, TIMESTAMP '2024-01-31 23:59:58.1236')"));
            ddl.execSql();
        }
        // dobro is an expression, so it has no declared column type to take its value type from;
        // both ways of reading must still agree on it.
        const QString sql = QStringLiteral("SELECT k, g, n, f, s, d, dia, k * 2 AS dobro FROM fwd WHERE k > :desde ORDER BY k");

        Query whole;
        whole.setSql(sql);
        whole.setInteger(QStringLiteral("desde"), 0);
        whole.open();
        Query forward;
        forward.setSql(sql);
        forward.setUnidirectional(true);
        forward.setInteger(QStringLiteral("desde"), 0);
        forward.open();
        QCOMPARE(forward.fieldNames(), whole.fieldNames());
        Query other;
        other.setSql(QStringLiteral("SELECT COUNT(*) AS total FROM fwd"));
        int rows = 0;
        // Both readers advance in step. The check inside the loop catches a forward read that ends
        // early, and the one after the loop catches a read that goes on too long.
        for (; !whole.eof(); whole.next(), forward.next(), ++rows) {
            QVERIFY(!forward.eof());
            for (int i = 0; i < whole.fieldCount(); ++i) {
                const QString where = QStringLiteral("row %1 field %2").arg(rows).arg(whole.field(i).name());
                QVERIFY2(forward.field(i).value() == whole.field(i).value(), qPrintable(where));
                // Compared apart from the value, because QVariant can find two numbers of
                // different types equal.
                QVERIFY2(forward.field(i).value().typeId() == whole.field(i).value().typeId(), qPrintable(where));
                QCOMPARE(forward.field(i).asString(), whole.field(i).asString());
                QCOMPARE(forward.field(i).decimalText(), whole.field(i).decimalText());
            }
            // Runs while the forward reader still stands on a row, on the same connection, once
            // per row; the next comparison then shows whether that reader lost its place.
            other.open();
            QCOMPARE(other.field(0).asInteger(), pg ? 8 : 7);
            other.close();
        }
        QVERIFY(forward.eof());
        QCOMPARE(rows, pg ? 8 : 7);
        if (pg) {
            whole.last();
            // The stored 58.1236 seconds must read as 58.124, rounded to the nearest millisecond
            // and not cut to 58.123.
            QCOMPARE(whole.fieldByName(QStringLiteral("D")).asDateTime(), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58, 124)));
            // Rows still to come when another statement wants the connection are set aside, beyond
            // what the client keeps in memory in a temporary file, and come back whole and in order.
            Query many;
            many.setSql(QStringLiteral("SELECT i, repeat('x', 100) || i AS s FROM generate_series(1, :n) AS i ORDER BY i"));
            many.setUnidirectional(true);
            many.setInteger(QStringLiteral("n"), 60000);
            many.open();
            int i = 0;
            for (; !many.eof(); many.next()) {
                ++i;
                if (many.field(0).asInteger() != i || many.field(1).asString() != QString(100, u'x') + QString::number(i))
                    QFAIL(qPrintable(QStringLiteral("row %1 reads %2").arg(i).arg(many.field(0).asInteger())));
                // Hits at rows 20000, 40000 and 60000: twice with many rows still to come, and
                // once with the last row current and nothing left behind it.
                if (i % 20000 == 0) {
                    other.open();
                    QCOMPARE(other.field(0).asInteger(), 8);
                    other.close();
                }
            }
            QCOMPARE(i, 60000);
            // A failure after thousands of rows were sent reaches the reader once the rows before
            // it are read, whether they came as read or were set aside for another statement, and
            // the connection takes the next statement.
            many.close();
            // Rows 1 to 49999 give their own number; at 50000 the expression becomes 1 / 0 and the
            // server fails. The reader should therefore see exactly 49999 good rows before the
            // error.
            many.setSql(
                QStringLiteral("SELECT CASE WHEN i < 50000 THEN i ELSE 1 / (i - i) END AS v FROM generate_series(1, :n) AS i"));
            many.setInteger(QStringLiteral("n"), 60000);
            // The first round reads straight through to the failure. The second runs another
            // statement at row 10, so the remaining rows, and the error behind them, are fetched
            // ahead and must be kept for the reader.
            for (const bool setAside : {false, true}) {
                many.open();
                int read = 0;
                const QString late = failureOf([&] {
                    for (; !many.eof(); many.next()) {
                        if (many.field(0).asInteger() != ++read)
                            QFAIL(qPrintable(QStringLiteral("row %1 reads %2").arg(read).arg(many.field(0).asInteger())));
                        if (setAside && read == 10) {
                            other.open();
                            QCOMPARE(other.field(0).asInteger(), 8);
                            other.close();
                        }
                    }
                });
                // The failure comes out of next(), not open(), so code that reads forward has to
                // expect a DbError in the middle of its loop.
                QVERIFY2(late.contains(QStringLiteral("division by zero")), qPrintable(late));
                QCOMPARE(read, 49999);
                many.close();
                other.open();
                QCOMPARE(other.field(0).asInteger(), 8);
                other.close();
            }
            // A reader dropped half-way leaves the connection to the next statement.
            many.open();
            many.next();
            many.close();
            other.open();
            QCOMPARE(other.field(0).asInteger(), 8);
            other.close();
        }

        // A text shaped like a date that names no day stays text; a real one reads as a date.
        whole.first();
        // Moves to the row with k = 2, whose text is '2026-02-30' and whose DATE column holds 1
        // March, read as a QDateTime at midnight.
        whole.next();
        QCOMPARE(whole.fieldByName(QStringLiteral("S")).value().typeId(), int(QMetaType::QString));
        QCOMPARE(whole.fieldByName(QStringLiteral("D")).asDateTime(), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58)));
        QCOMPARE(whole.fieldByName(QStringLiteral("DIA")).asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));

        // The server's failure reaches the caller as its message, and nothing stays open.
        forward.setSql(QStringLiteral("SELECT k FROM tabela_que_nao_existe WHERE k > :desde"));
        forward.setInteger(QStringLiteral("desde"), 0);
        const QString missing = failureOf([&] { forward.open(); });
        QVERIFY2(missing.contains(pg ? QStringLiteral("does not exist") : QStringLiteral("no such table")), qPrintable(missing));
        QVERIFY(!forward.isOpen());
        forward.setSql(QStringLiteral("SELECT CAST(s AS numeric) AS n FROM fwd WHERE k > :desde"));
        forward.setInteger(QStringLiteral("desde"), 0);
        // Checked on PostgreSQL only: SQLite casts a text such as 'Ação' to 0 instead of failing.
        if (pg) {
            const QString msg = failureOf([&] { forward.open(); });
            // The user sees the server's sentence without its leading severity word.
            QVERIFY2(msg.contains(QStringLiteral("invalid input syntax")) && !msg.startsWith(QStringLiteral("ERROR")),
                     qPrintable(msg));
            QVERIFY(!forward.isOpen());
            other.open(); // the connection is still usable
            QCOMPARE(other.field(0).asInteger(), 8);
        }
    }

    void hostClosesWhileReading_data() { testdb::addBackendRows(); }
    void hostClosesWhileReading()
    {
        adopted();
        // Rows still coming when the host closes its connection stay readable, whole and in order.
        Query q;
        q.setSql(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < :n) SELECT i FROM s"));
        q.setUnidirectional(true);
        q.setInteger(QStringLiteral("n"), 30000);
        q.open();
        // open() already stands on the first row, so the count below starts at 1 and the loop
        // begins with next().
        QCOMPARE(q.field(0).asInteger(), 1);
        // Closes the connection under a Database that still has it attached and a Query that still
        // has rows to deliver, the reverse of the usual teardown order.
        m_host.reset();
        int read = 1;
        for (q.next(); !q.eof(); q.next())
            if (q.field(0).asInteger() != ++read)
                QFAIL(qPrintable(QStringLiteral("row %1 reads %2").arg(read).arg(q.field(0).asInteger())));
        QCOMPARE(read, 30000);
        q.close();
        // The rows already under way could be finished, but a new open() needs a connection and
        // has to fail with a message.
        QVERIFY(!failureOf([&] { q.open(); }).isEmpty());
    }

    // Settings for one statement hold for it alone, whether the connection was idle or inside a
    // transaction of the host's, and whether the rows are read forward or kept.
    void serverSettingsForOneStatement_data() { testdb::addBackendRows(); }
    void serverSettingsForOneStatement()
    {
        const bool pg = testdb::currentBackend() == Backend::Postgres;
        adopted();
        // SQLite has no current_setting(), so a constant '8', the PostgreSQL default of this
        // limit, takes its place. There the case shows that asking for a server setting neither
        // fails nor changes the result.
        const QString read = pg ? QStringLiteral("SELECT current_setting('join_collapse_limit') AS v, :k AS k")
                                : QStringLiteral("SELECT '8' AS v, :k AS k");
        Query plain;
        plain.setSql(read);
        plain.setInteger(QStringLiteral("k"), 1);
        Query tx;
        for (const bool inTransaction : {false, true}) {
            for (const bool forward : {false, true}) {
                const QString where = QStringLiteral("transaction %1 forward %2").arg(inTransaction).arg(forward);
                if (inTransaction) {
                    tx.setSql(QStringLiteral("BEGIN"));
                    tx.execSql();
                    // A witness for the host's transaction: the table exists only as long as that
                    // transaction's work does. It also has to be gone before the next round, which
                    // creates it again.
                    tx.setSql(QStringLiteral("CREATE TEMP TABLE host_work (x INTEGER)"));
                    tx.execSql();
                }
                Query q;
                q.setSql(read);
                q.setInteger(QStringLiteral("k"), 1);
                q.setUnidirectional(forward);
                q.setServerSettings({{QStringLiteral("join_collapse_limit"), QStringLiteral("12")}});
                q.open();
                QVERIFY2(!q.eof(), qPrintable(where));
                QCOMPARE(q.field(0).asString(), pg ? QStringLiteral("12") : QStringLiteral("8"));
                // Opened while q is still open, so the old value must be back as soon as q has
                // started, not just after it closes.
                plain.open();
                QCOMPARE(plain.field(0).asString(), QStringLiteral("8"));
                plain.close();
                q.close();
                if (inTransaction) {
                    // The host's transaction was neither ended nor replaced: its work is undone.
                    tx.setSql(QStringLiteral("ROLLBACK"));
                    tx.execSql();
                    tx.setSql(QStringLiteral("SELECT COUNT(*) FROM host_work"));
                    // Had the setting committed the host's transaction, the table would have
                    // survived the ROLLBACK and this open would succeed.
                    QVERIFY_THROWS_EXCEPTION(DbError, tx.open());
                }
            }
        }
        if (pg) {
            Query bad;
            bad.setSql(read);
            bad.setInteger(QStringLiteral("k"), 1);
            // Not a number, so the server refuses the setting before the statement itself can run;
            // the message must name the setting.
            bad.setServerSettings({{QStringLiteral("join_collapse_limit"), QStringLiteral("muitos")}});
            const QString msg = failureOf([&] { bad.open(); });
            QVERIFY2(msg.contains(QStringLiteral("join_collapse_limit")), qPrintable(msg));
            plain.open(); // nothing stays open on the connection
            QCOMPARE(plain.field(0).asString(), QStringLiteral("8"));
        }
    }

    void navigationAndCachedEdits_data() { testdb::addBackendRows(); }
    void navigationAndCachedEdits()
    {
        adopted();
        Query ddl;
        ddl.setSql(QStringLiteral("CREATE TEMP TABLE nav (k INTEGER, sel INTEGER)"));
        ddl.execSql();
        ddl.setSql(QStringLiteral("INSERT INTO nav VALUES (1, 0), (2, 0), (3, 0)"));
        ddl.execSql();

        Query q;
        q.setSql(QStringLiteral("SELECT k, sel FROM nav ORDER BY k"));
        q.open();
        QVERIFY(q.bof());
        QCOMPARE(q.fieldByName(QStringLiteral("k")).asInteger(), 1);
        q.next();
        // Marks the row with k = 2, the one edited next, so that it can be found again after
        // moving away.
        const Query::Bookmark mark = q.bookmark();
        q.edit();
        q.setFieldValue(QStringLiteral("SEL"), 1);
        q.post();
        q.last();
        // last() makes eof() true at once although the row with k = 3 is still current and
        // readable. After next(), by contrast, eof() means that the rows are used up.
        QVERIFY(q.eof());
        QCOMPARE(q.fieldByName(QStringLiteral("k")).asInteger(), 3);
        QCOMPARE(q.recordCount(), 3);
        q.prior();
        q.prior();
        QCOMPARE(q.fieldByName(QStringLiteral("k")).asInteger(), 1);
        // From the first row there is nothing before: the third prior() leads to bof().
        q.prior();
        QVERIFY(q.bof());
        q.gotoBookmark(mark);
        QCOMPARE(q.fieldByName(QStringLiteral("SEL")).asInteger(), 1); // the edit stays in the cache

        // ...and was never written to the database.
        q.close();
        // A new open() reads from the database again and drops the cached rows together with their
        // edits, hence 0 where 1 was seen before.
        q.open();
        q.next();
        QCOMPARE(q.fieldByName(QStringLiteral("SEL")).asInteger(), 0);
        // A field can be changed only between edit() and post(); outside of that the call throws.
        QVERIFY_THROWS_EXCEPTION(DbError, q.setFieldValue(QStringLiteral("SEL"), 1)); // not in edit mode
    }

    void serverMessages_data() { testdb::addBackendRows(); }
    void serverMessages()
    {
        const Backend b = testdb::currentBackend();
        adopted();
        Query q;
        q.setSql(QStringLiteral("SELECT * FROM kavro_fis.tabela_que_nao_existe"));
        const QString msg = failureOf([&] { q.open(); });
        QVERIFY2(msg.contains(b == Backend::Sqlite ? QStringLiteral("no such table") : QStringLiteral("does not exist")),
                 qPrintable(msg));
        // Neither the severity prefix nor the name of the Qt driver may reach the user.
        QVERIFY2(!msg.startsWith(QStringLiteral("ERROR")) && !msg.contains(QStringLiteral("QPSQL")), qPrintable(msg));
        QVERIFY(!q.isOpen());

        // A statement that does not parse: clear error, nothing opened.
        q.setSql(QStringLiteral("SELEC 1 FROM dual"));
        // The servers word syntax errors differently, so the case asks just for some message.
        QVERIFY(!failureOf([&] { q.open(); }).isEmpty());
        QVERIFY(!q.isOpen());
    }

    void oneStatement_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("sql");
        const QList<QPair<const char*, QString>> texts{
            {"after a semicolon", QStringLiteral("SELECT 1 AS x FROM dual; DROP TABLE alvo")},
            {"after a comment", QStringLiteral("SELECT 1 AS x FROM dual -- it's\n; DROP TABLE alvo")},
            {"a change first", QStringLiteral("DROP TABLE alvo; SELECT 1 AS x FROM dual")},
        };
        // Two backends, three texts and three ways to run them give 18 rows. Whole reading,
        // forward reading and execSql are tried apart because each has to refuse the second
        // statement.
        for (const Backend b : {Backend::Sqlite, Backend::Postgres})
            for (const auto& [name, sql] : texts)
                for (const auto& [how, open, forward] :
                     {std::tuple{"open", true, false}, std::tuple{"forward", true, true}, std::tuple{"execSql", false, false}})
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(testdb::backendName(b), how, name)))
                        << int(b) << open << forward << sql;
    }
    // A text with a second statement is refused by the server as a whole: nothing of it runs.
    void oneStatement()
    {
        QFETCH(bool, open);
        QFETCH(bool, forward);
        QFETCH(QString, sql);
        adopted();
        Query setup;
        // The table that the second statement tries to drop; it is empty, so a later count of 0
        // proves that it still exists.
        setup.setSql(QStringLiteral("CREATE TEMP TABLE alvo (x INTEGER)"));
        setup.execSql();
        Query q;
        q.setUnidirectional(forward);
        q.setSql(sql);
        const QString failure = failureOf([&] { open ? q.open() : q.execSql(); });
        QVERIFY2(!failure.isEmpty(), "a second statement was accepted");
        Query still;
        still.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM alvo"));
        still.open();
        // Had the DROP run, this query would have failed on a missing table. That holds for the
        // text that begins with the DROP as well: the first statement must not take effect before
        // the second is refused.
        QCOMPARE(still.field(0).asInteger(), 0);
    }

    void literalsAsWritten_data() { testdb::addBackendRows(); }
    // Statement text reaches the server as written: a '?' or a colon in a literal, after a comment
    // that holds an apostrophe, is no marker; binds are binds.
    void literalsAsWritten()
    {
        adopted();
        Query q;
        // The list holds lines of one statement, and the first ends in a comment: they must be
        // joined with a line break, or the WHERE line would become part of that comment. The
        // fourth column is one literal whose doubled quote reads as ?'?.
        q.setSql(QStringList{QStringLiteral("SELECT '?' AS a, ':b' AS b, :c AS c /* don't */, '?''?' AS d FROM dual -- it's"),
                             QStringLiteral("WHERE '?' = '?'")});
        // The bound value is a question mark too, so a marker and a value that look alike must not
        // be confused.
        q.setString(QStringLiteral("c"), QStringLiteral("?"));
        q.open();
        QCOMPARE(q.field(0).asString(), QStringLiteral("?"));
        QCOMPARE(q.field(1).asString(), QStringLiteral(":b"));
        QCOMPARE(q.field(2).asString(), QStringLiteral("?"));
        QCOMPARE(q.field(3).asString(), QStringLiteral("?'?"));
    }

    void refusedValues_data() { testdb::addBackendRows(); }
    // A text bind with a NUL character would be cut there by the client library: refused.
    // Bytes travel whole.
    void refusedValues()
    {
        adopted();
        Query q;
        q.setSql(QStringLiteral("SELECT :t AS t FROM dual"));
        q.setString(QStringLiteral("t"), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));
        QVERIFY(failureOf([&] { q.open(); }).contains(QStringLiteral("NUL")));
        // Six bytes: zero, one, 0xff, a backslash, an x and a quote. The length is given because
        // the constructor would otherwise stop at the leading zero byte.
        const QByteArray bytes("\x00\x01\xff\\x'", 6);
        // The cast tells PostgreSQL that the parameter is binary; SQLite takes the type from the
        // bound value.
        q.setSql(testdb::currentBackend() == Backend::Postgres ? QStringLiteral("SELECT CAST(:t AS bytea) AS t FROM dual")
                                                               : QStringLiteral("SELECT :t AS t FROM dual"));
        q.setValue(QStringLiteral("t"), bytes);
        q.open();
        QCOMPARE(q.field(0).asBytes(), bytes);
    }

    // Search text in quotes needs a server that reads quoted text as written: a session switched
    // off is switched on again before such text runs.
    void standardStrings()
    {
        m_specs.try_emplace(Backend::Postgres, testdb::freshDatabase(Backend::Postgres));
        m_host = Connection::open(m_specs[Backend::Postgres]);
        // Order matters here: the session is switched off first, and requireLiteralTexts() then
        // has to notice and undo it. adopted() is not used because this happens before the
        // connection is attached.
        m_host->exec(QStringLiteral("SET standard_conforming_strings = off"));
        m_host->requireLiteralTexts();
        m_db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        m_db->attachHandle(m_host.get());
        Query check;
        check.setSql(QStringLiteral("SELECT current_setting('standard_conforming_strings') AS v"));
        check.open();
        QCOMPARE(check.field(0).asString(), QStringLiteral("on"));
    }

    void bindErrors_data() { testdb::addBackendRows(); }
    void bindErrors()
    {
        adopted();
        Query q;
        q.setSql(QStringLiteral("SELECT :a AS x FROM dual"));
        // An unknown name is refused when it is set and quoted as the caller wrote it; a missing
        // value shows up only at open() and is named as scanned, in upper case.
        QCOMPARE(failureOf([&] { q.setFloat(QStringLiteral("b"), 1); }), QStringLiteral("Parâmetro 'b' não encontrado."));
        QCOMPARE(failureOf([&] { q.open(); }), QStringLiteral("O parâmetro 'A' está sem valor."));
        QVERIFY(!q.isOpen());
        q.setString(QStringLiteral("a"), QStringLiteral("ok"));
        // Changing the statement keeps the value of a name that stays.
        q.setSql(QStringLiteral("SELECT :A AS y FROM dual"));
        // The value given as "a" serves :A in the new text; if setSql had dropped it, this open()
        // would fail for want of a value.
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("Y")).asString(), QStringLiteral("ok"));
    }

    void handleAdoption_data() { testdb::addBackendRows(); }
    void handleAdoption()
    {
        Database& d = adopted();
        QVERIFY(d.hasHandle());
        // The parameter list cannot change while a handle is attached.
        QVERIFY(!failureOf([&] { d.setParams(ParamList(QStringList{"A=1"})); }).isEmpty());
        // Detaching lifts the lock, so the same call that was refused above can now go through.
        // With A given twice, the first value, 1, is the one read.
        d.detachHandle();
        d.setParams(ParamList(QStringList{"A=1", "A=2"}));
        QCOMPARE(d.params().value(QStringLiteral("A")), QStringLiteral("1"));

        // A handle of another session, or no connection at all, is refused.
        Session other(QStringLiteral("Other"));
        auto foreign = Connection::open(m_specs[testdb::currentBackend()], other);
        // The user reads it in Portuguese; the platform's own text stays as the technical one.
        const QString refused = QStringLiteral(
            "A conexão recebida do programa anfitrião não é uma conexão aberta desta sessão de banco de dados.");
        const QString original = QStringLiteral("Database handle owned by a different session");
        int notAConnection = 0;
        // attachHandle() takes an untyped pointer, so the compiler cannot tell a connection from
        // the address of an int. An open connection of the session "Other" and a pointer to no
        // connection must both be refused with the same texts.
        for (const void* handle : {static_cast<const void*>(foreign.get()), static_cast<const void*>(&notAConnection)}) {
            try {
                d.attachHandle(handle);
                QFAIL("a handle of no session of ours was taken");
            } catch (const DbError& e) {
                QCOMPARE(e.message(), refused);
                QCOMPARE(e.technical(), original);
            }
        }
        // A refused handle leaves the Database without one, ready for the valid attach that
        // follows.
        QVERIFY(!d.hasHandle());

        // Closing the database only drops an adopted handle: the host's connection stays usable.
        d.attachHandle(m_host.get());
        Query q;
        q.setSql(QStringLiteral("SELECT 1 AS um FROM dual"));
        q.open();
        d.close();
        QVERIFY(!q.isOpen()); // datasets using the database were closed
        QVERIFY(m_host->qt().isOpen());
        // After close() the Database has no connection of its own to fall back on here, so the
        // host's is attached again before the same Query is reopened.
        d.attachHandle(m_host.get());
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("UM")).asInteger(), 1);
    }

    void ownConnectionRunsAfterConnect_data() { testdb::addBackendRows(); }
    void ownConnectionRunsAfterConnect()
    {
        adopted();
        // Only the Database is dropped: adopted() was called for the cached specification and for
        // m_host, which stays open and is attached further down.
        m_db.reset();
        Database d(QStringLiteral("Own_Base"));
        ParamList params;
        // With a server name among its parameters and no handle attached, the Database opens a
        // connection of its own when a query first needs it.
        params.append(QStringLiteral("SERVER NAME"), m_specs[testdb::currentBackend()].serverName());
        d.setParams(params);
        int runs = 0;
        d.setAfterConnect([&](Database&) { ++runs; });
        Query q(QStringLiteral("own_base"));
        q.setSql(QStringLiteral("SELECT 1 AS um FROM dual"));
        q.open();
        q.close();
        q.open();
        // Two opens of the query but one run of the hook: closing a query keeps the Database
        // connected, so the second open does not connect again.
        QCOMPARE(runs, 1);
        // Adopting a handle never runs the hook.
        d.close();
        // The Database's own connection is closed first; the query then runs over the host's, and
        // the count of 1 shows that attaching does not count as connecting.
        d.attachHandle(m_host.get());
        q.open();
        QCOMPARE(runs, 1);
    }
};

// Runs the cases under a QCoreApplication, without a display.
QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
