/*
 * Builds demo databases that differ in backend, years of history and partitioning, then compares
 * report rows, document counts and key errors between them. demo() creates each combination once
 * and keeps it in m_demo; run() reads reports through it and count() runs plain SQL through it.
 * Since tests share these databases, the one that changes data works inside a transaction that it
 * rolls back. The report comparisons vary one property at a time, so a difference points to that
 * property.
 */
#include "ReportFixture.h"
#include "TestDatabases.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "estorno/queries/PrepararConsulta.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <map>
#include <memory>
#include <tuple>

using estorno::Variante;

// QTest stores row values by their registered type, so the Variante column and its QFETCH depend
// on this line.
Q_DECLARE_METATYPE(estorno::Variante)

// A year's statements do not depend on the history around it: the demo data with three years
// before the reported one gives the rows of the demo with one, and on PostgreSQL the documents
// partitioned by year give the rows of the plain tables.
class TstReportHistory : public QObject {
    Q_OBJECT

    static constexpr int kYear = 2025;
    // The same for every combination, so that two databases differ only in the parts of the m_demo
    // key.
    static constexpr int kScale = 8;

    struct Demo {
        // Has to outlive database, which is given just a raw pointer to it; members are destroyed
        // in reverse order of declaration.
        std::unique_ptr<db::Connection> connection;
        std::unique_ptr<db::Database> database;
        QString name;
    };
    // Per backend, years of history and partitioning.
    std::map<std::tuple<int, int, bool>, Demo> m_demo;

    // Returns the database of one combination and creates it on the first request. The reference
    // stays valid when further combinations are added, because std::map does not move its
    // elements.
    Demo& demo(db::Backend b, int history, bool partitioned)
    {
        Demo& d = m_demo[{int(b), history, partitioned}];
        if (!d.connection) {
            // All three parts of the key go into the name, since several of these databases are
            // open at once and queries choose theirs by name.
            d.name = QStringLiteral("Historia_%1_%2_%3").arg(QLatin1String(testdb::backendName(b))).arg(history).arg(partitioned);
            d.connection = db::Connection::open(testdb::freshHistoryDatabase(b, kScale, kYear, history, partitioned));
            d.database = std::make_unique<db::Database>(d.name);
            d.database->attachHandle(d.connection.get());
        }
        return d;
    }

    // Takes the year as a parameter, so that years before kYear can be reported too. The company
    // is 1 in every call.
    ReportRows run(db::Backend b, int history, bool partitioned, Variante v, int year, const QString& mes)
    {
        Demo& d = demo(b, history, partitioned);
        db::Query q(d.name);
        estorno::prepararConsulta(q, v, {1.0, double(year), mes});
        q.open();
        return ReportFixture::read(q);
    }

    // Returns the first column of the first row as a number, so the SQL has to yield an integer;
    // the privilege queries cast their boolean to int for this reason. An SQL error or an empty
    // result ends the whole test program through qFatal, so it cannot pass for a count of zero.
    qint64 count(db::Backend b, int history, bool partitioned, const QString& sql)
    {
        QSqlQuery q(demo(b, history, partitioned).connection->qt());
        if (!q.exec(sql) || !q.next())
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q.value(0).toLongLong();
    }

    // Compares the year as text on both servers: the first four characters of the stored date on
    // SQLite, to_char on PostgreSQL. Both forms give '2025' for a document issued in 2025.
    static QString issuedIn(db::Backend b, int year)
    {
        const QString y = b == db::Backend::Sqlite ? QStringLiteral("substr(data_emissao, 1, 4)")
                                                   : QStringLiteral("to_char(data_emissao, 'YYYY')");
        return QStringLiteral("SELECT COUNT(*) FROM kavro_fis.nota_fiscal WHERE %1 = '%2'").arg(y).arg(year);
    }

    // Crosses backends, variants, years and two months, the whole year "00" and March "03". The
    // values have to be streamed in the order of the columns, and the backend goes in as int,
    // which the tests cast back.
    static void addVariantRows(const QList<db::Backend>& backends, const QList<int>& years)
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<Variante>("variante");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("mes");
        for (const db::Backend b : backends)
            for (const Variante v : estorno::todasVariantes())
                for (const int year : years)
                    for (const QString& mes : {QStringLiteral("00"), QStringLiteral("03")})
                        QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3/%4")
                                                     .arg(QLatin1String(testdb::backendName(b)), estorno::nomeConsulta(v))
                                                     .arg(year)
                                                     .arg(mes)))
                            << int(b) << v << year << mes;
    }

private slots:
    // Has to precede the first call of demo(), which opens connections.
    void initTestCase() { testdb::ensureRolePassword(); }
    void cleanupTestCase() { m_demo.clear(); }

    void historyYearsAreWritten_data() { testdb::addBackendRows(); }
    // The three years before the reported one hold documents with three years of history; with
    // one, the year before that holds only inputs issued late in December and entered in January.
    void historyYearsAreWritten()
    {
        const auto b = testdb::currentBackend();
        // kYear - 3 is 2022, which one year of history does not reach.
        QCOMPARE(count(b, 1, false, issuedIn(b, kYear - 3)), qint64(0));
        // With one year of history 2023 need not be empty, because of the late December inputs.
        // The margin of 100 therefore asks for clearly more documents, not just for some.
        QVERIFY(count(b, 3, false, issuedIn(b, kYear - 2)) > count(b, 1, false, issuedIn(b, kYear - 2)) + 100);
        QVERIFY(count(b, 3, false, issuedIn(b, kYear - 3)) > 100);
        // The reported year itself has to hold equally many documents in both databases; otherwise
        // a difference in its report could come from the year and not from the history.
        QCOMPARE(count(b, 3, false, issuedIn(b, kYear)), count(b, 1, false, issuedIn(b, kYear)));
    }

    // The years 2025 and 2024, both present with one year of history as well as with three.
    void reportedYearKeepsItsRows_data() { addVariantRows({db::Backend::Sqlite, db::Backend::Postgres}, {kYear, kYear - 1}); }
    // Every cell of the reported year's statement (and of the year before it, whose totals the
    // averages store) is the same with one year of history and with three.
    void reportedYearKeepsItsRows()
    {
        QFETCH(int, backend);
        QFETCH(Variante, variante);
        QFETCH(int, year);
        QFETCH(QString, mes);
        const auto b = static_cast<db::Backend>(backend);
        const ReportRows one = run(b, 1, false, variante, year, mes);
        const ReportRows three = run(b, 3, false, variante, year, mes);
        // Without this, two empty reports would count as equal.
        QVERIFY(!one.rows.isEmpty());
        QCOMPARE(three.columns, one.columns);
        QCOMPARE(three.rows.size(), one.rows.size());
        // Compares whole rows by position and exact text, so a changed order fails as well as a
        // changed value. The row counts were compared first, which keeps the index valid in both
        // results.
        for (int r = 0; r < one.rows.size(); ++r)
            QCOMPARE(three.exact.at(r), one.exact.at(r));
    }

    // PostgreSQL only. The second year, 2023, is one that has its full documents only with three
    // years of history, which both sides of the comparison use.
    void partitionedGivesThePlainRows_data() { addVariantRows({db::Backend::Postgres}, {kYear, kYear - 2}); }
    // The same three years of history in partitioned tables: the same rows, cell for cell, for the
    // reported year and for one of the years before it.
    void partitionedGivesThePlainRows()
    {
        QFETCH(int, backend);
        QFETCH(Variante, variante);
        QFETCH(int, year);
        QFETCH(QString, mes);
        const auto b = static_cast<db::Backend>(backend);
        const ReportRows plain = run(b, 3, false, variante, year, mes);
        const ReportRows partitioned = run(b, 3, true, variante, year, mes);
        QVERIFY(!plain.rows.isEmpty());
        QCOMPARE(partitioned.columns, plain.columns);
        QCOMPARE(partitioned.rows.size(), plain.rows.size());
        for (int r = 0; r < plain.rows.size(); ++r)
            QCOMPARE(partitioned.exact.at(r), plain.exact.at(r));
    }

    // Each year's documents lie in their year's partition, which grants what the partitioned table
    // grants: reading to kavro_user, nothing to PUBLIC.
    void partitionsHoldTheirYearWithTheTablesRights()
    {
        const auto b = db::Backend::Postgres;
        // Visits 2022 to 2025: the three years of history and the reported year.
        for (int year = kYear - 3; year <= kYear; ++year) {
            const QString partition = QStringLiteral("kavro_fis.nota_fiscal_%1").arg(year);
            // An empty partition would pass the next check without proving anything, so it has to
            // hold documents.
            QVERIFY(count(b, 3, true, QStringLiteral("SELECT COUNT(*) FROM %1").arg(partition)) > 0);
            QCOMPARE(count(b, 3, true,
                           QStringLiteral("SELECT COUNT(*) FROM %1 WHERE to_char(data_emissao, 'YYYY') <> '%2'")
                               .arg(partition)
                               .arg(year)),
                     qint64(0));
            // The converse of the check above: tableoid tells which physical table a row lies in,
            // so this finds documents of the year that were stored in some other partition.
            QCOMPARE(count(b, 3, true,
                           QStringLiteral("SELECT COUNT(*) FROM kavro_fis.nota_fiscal WHERE to_char(data_emissao, 'YYYY') = "
                                          "'%1' AND tableoid <> '%2'::regclass")
                               .arg(year)
                               .arg(partition)),
                     qint64(0));
            // The cast turns true into 1 and false into 0, the form that count() can return.
            QCOMPARE(
                count(b, 3, true, QStringLiteral("SELECT has_table_privilege('kavro_user', '%1', 'SELECT')::int").arg(partition)),
                qint64(1));
            QCOMPARE(
                count(b, 3, true, QStringLiteral("SELECT has_table_privilege('kavro_user', '%1', 'INSERT')::int").arg(partition)),
                qint64(0));
            // Grantee 0 stands for PUBLIC in an access list. The check is needed besides
            // has_table_privilege, which also counts rights that a role holds through PUBLIC. A
            // null list expands to no rows and so gives 0.
            QCOMPARE(count(b, 3, true,
                           QStringLiteral("SELECT COUNT(*) FROM pg_class c, aclexplode(c.relacl) g WHERE c.oid = '%1'::regclass "
                                          "AND g.grantee = 0")
                               .arg(partition)),
                     qint64(0));
        }
        // Counts through the parent table, to show that partitioning neither lost nor doubled
        // documents of 2024.
        QCOMPARE(count(b, 3, true, issuedIn(b, kYear - 1)), count(b, 3, false, issuedIn(b, kYear - 1)));
    }

    // An empty error text means that the statement has to succeed; any other text has to appear in
    // the server's message.
    void partitionedKeepsTheKeys_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        // Copies the document with the lowest id under the same id but another date. One arg()
        // call fills both places of %1, so the two date columns get the same value.
        const QString copy = QStringLiteral(
            "INSERT INTO kavro_fis.nota_fiscal (id_nota_fiscal, codigo_empresa, entrada_saida, documento, especie, serie, "
            "data_emissao, data_saida_entrada) SELECT id_nota_fiscal, codigo_empresa, entrada_saida, documento, especie, serie, "
            "%1, %1 FROM kavro_fis.nota_fiscal WHERE id_nota_fiscal = (SELECT MIN(id_nota_fiscal) FROM kavro_fis.nota_fiscal)");
        // The copy belongs in another partition. A unique index on a partitioned table has to
        // include the partition key, so an index alone would not notice the same id under another
        // year.
        QTest::newRow("an id again in another year")
            << copy.arg(QStringLiteral("data_emissao - interval '1 year'")) << QStringLiteral("duplicate key value");
        // The duplicate id has to be reported here too, and not the lack of a partition for 1999.
        QTest::newRow("an id again in a year without partition")
            << copy.arg(QStringLiteral("TIMESTAMP '1999-05-01 10:00:00'")) << QStringLiteral("duplicate key value");
        QTest::newRow("an item of no document")
            << QStringLiteral("INSERT INTO kavro_fis.nota_fiscal_item (id_nota_fiscal, numero_item, codigo_material, descricao) "
                              "VALUES (-1, 1, 5001, 'sem nota')")
            << QStringLiteral("insert or update on table \"nota_fiscal_item\" violates foreign key constraint");
        QTest::newRow("an item moved to no document")
            << QStringLiteral("UPDATE kavro_fis.nota_fiscal_item SET id_nota_fiscal = -1 "
                              "WHERE id_nota_fiscal = (SELECT MIN(id_nota_fiscal) FROM kavro_fis.nota_fiscal)")
            << QStringLiteral("insert or update on table \"nota_fiscal_item\" violates foreign key constraint");
        // Relies on the document with the lowest id having items; the last case, which counts
        // them, confirms it.
        QTest::newRow("a document with items removed")
            << QStringLiteral("DELETE FROM kavro_fis.nota_fiscal WHERE id_nota_fiscal = (SELECT MIN(id_nota_fiscal) FROM "
                              "kavro_fis.nota_fiscal)")
            << QStringLiteral("update or delete on table \"nota_fiscal\" violates foreign key constraint");
        QTest::newRow("a document with items renumbered")
            << QStringLiteral("UPDATE kavro_fis.nota_fiscal SET id_nota_fiscal = -1 WHERE id_nota_fiscal = (SELECT "
                              "MIN(id_nota_fiscal) FROM kavro_fis.nota_fiscal)")
            << QStringLiteral("update or delete on table \"nota_fiscal\" violates foreign key constraint");
        // PostgreSQL carries out an update that changes the partition as a delete and an insert.
        // The keys must neither refuse that delete nor let the items go with it.
        QTest::newRow("a document moved to another year keeps its items")
            << QStringLiteral("UPDATE kavro_fis.nota_fiscal SET data_emissao = data_emissao - interval '1 year' WHERE "
                              "id_nota_fiscal = (SELECT MIN(id_nota_fiscal) FROM kavro_fis.nota_fiscal)")
            << QString();
    }
    // What the plain tables' keys refuse, the partitioned documents refuse too, with the server's
    // own words (which the error wording rules know); each case is rolled back.
    void partitionedKeepsTheKeys()
    {
        QFETCH(QString, sql);
        QFETCH(QString, error);
        QSqlDatabase qdb = demo(db::Backend::Postgres, 3, true).connection->qt();
        // The database is shared with the other tests, so the statement runs in a transaction that
        // is undone below.
        QVERIFY(qdb.transaction());
        QSqlQuery q(qdb);
        const bool ok = q.exec(sql);
        // Taken right after exec, as the server's own text without the driver's.
        const QString text = q.lastError().databaseText();
        // Stays -1 unless the statement succeeded. The join gives one row per item, so a value
        // above 0 means that the document still has its items.
        qint64 documents = -1;
        // After a failed statement PostgreSQL refuses further queries until the rollback, so the
        // count is made only on success, and before the rollback undoes the change.
        if (ok) {
            QSqlQuery c(qdb);
            QVERIFY(c.exec(QStringLiteral("SELECT COUNT(*) FROM kavro_fis.nota_fiscal nf JOIN kavro_fis.nota_fiscal_item i "
                                          "ON i.id_nota_fiscal = nf.id_nota_fiscal WHERE nf.id_nota_fiscal = "
                                          "(SELECT MIN(id_nota_fiscal) FROM kavro_fis.nota_fiscal)"))
                    && c.next());
            documents = c.value(0).toLongLong();
        }
        // Comes before the verdicts below, because a failing QVERIFY returns at once and would
        // leave the transaction open.
        QVERIFY(qdb.rollback());
        if (error.isEmpty()) {
            QVERIFY2(ok, qPrintable(text));
            QVERIFY(documents > 0);
        } else {
            QVERIFY(!ok);
            // Looks for a part of the message only, since the server adds details such as the
            // constraint's name.
            QVERIFY2(text.contains(error), qPrintable(text));
        }
    }
};

QTEST_GUILESS_MAIN(TstReportHistory)
#include "tst_report_history.moc"
