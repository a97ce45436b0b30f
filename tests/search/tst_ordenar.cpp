/*
 * Sorts grids over SQLite and PostgreSQL by column and compares both the rewritten SQL and the
 * rows that come back. Each test selects the backend through m_fx, puts a Query behind a DataGrid,
 * opens it and then sorts by field name. One test feeds many statements through this path, one
 * adds a bind, and one makes the sorted statement fail to open. The fixture is shared by the tests
 * and released after each run, while query and grid are local to the test.
 */
#include "SearchTestKit.h"
#include "TestDatabases.h"

#include "search/OrdenarGridPorColuna.h"

#include "db/Query.h"
#include "grid/DataGrid.h"
#include "grid/QueryModel.h"
#include "ui/SilentAbort.h"

#include <QApplication>
#include <QTest>

using namespace searchtest;

// The grid sort routine on both backends: the statement it writes, the rows that come back, the
// binds it keeps, and the way back when the sorted statement does not open.
class TstOrdenar : public QObject {
    Q_OBJECT
    Fixture m_fx;

    // The sort routine takes a column index, so the field is looked up again before each sort.
    // Tests can then name a field without knowing where the statement puts it.
    static void sortBy(grid::DataGrid& g, const QString& field) { OrdenarGridPorColuna(g, g.queryModel()->columnOfField(field)); }

private slots:
    // Qt Test calls this after each data row, also when the row failed, so the next row can select
    // its own backend.
    void cleanup() { m_fx.release(); }

    // Eleven cases run on two backends, which gives 22 rows. Each row holds a statement, the
    // fields clicked in turn, the SQL lines expected afterwards and the names expected in the
    // grid.
    void rewritesTheStatement_data()
    {
        // The test body does not fetch this column; it asks testdb::currentBackend() for the
        // backend instead.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("names");
        const QString plain = QStringLiteral("SELECT \"CODIGO\", \"NOME\" FROM pessoa");
        // These names stand in the same order by NOME and by CODIGO, which is why the case that
        // ends with a click on CODIGO also expects this list. Fabio Lima comes last whether or not
        // the collation looks at case.
        const QStringList all{"ANA SILVA", "BRUNO COSTA", "CARLA DIAS", "DAVI O'NEIL", "ELISA RAMOS", "Fabio Lima"};
        QStringList reversed = all;
        std::reverse(reversed.begin(), reversed.end());
        for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres}) {
            const QString tag = QLatin1Char('/') + QLatin1String(testdb::backendName(b));
            // Streams the backend first because its column was declared first; the cases must then
            // add statement, clicks, expected and names in that order. It returns a pointer, hence
            // the star in front of each call.
            auto row = [&](const char* name) -> QTestData* {
                return &(QTest::newRow(qPrintable(QLatin1String(name) + tag)) << int(b));
            };
            // The ordering takes a line of its own; blanks before it do not pile up.
            const QString asc = QStringLiteral(" order by \"NOME\" ASC /* ORDER ASC */");
            // The leading blank counts, since the lines are compared exactly. In the filter case
            // two clicks on NOME drop the CODIGO ordering, turn WHERE and its extra blanks into a
            // single lower-case where, and put this line second. The two RECIFE rows then come
            // back as CARLA DIAS, ANA SILVA.
            const QString desc = QStringLiteral(" order by \"NOME\" DESC /* ORDER DESC */");
            *row("appended after the last line break") << plain << QStringList{"NOME"} << QStringList{plain, asc} << all;
            *row("second click descends") << plain << QStringList{"NOME", "NOME"} << QStringList{plain, desc} << reversed;
            *row("third click ascends") << plain << QStringList{"NOME", "NOME", "NOME"} << QStringList{plain, asc} << all;
            *row("another column ascends and drops the old ordering")
                << plain << QStringList{"NOME", "NOME", "CODIGO"}
                << QStringList{plain, QStringLiteral(" order by \"CODIGO\" ASC /* ORDER ASC */")} << all;
            *row("filter kept and trimmed, ordering replaced")
                << QStringLiteral(
                       "SELECT \"CODIGO\", \"NOME\" FROM pessoa WHERE   \"CIDADE\" = 'RECIFE'  ORDER BY \"CODIGO\" DESC")
                << QStringList{"NOME", "NOME"}
                << QStringList{QStringLiteral("SELECT \"CODIGO\", \"NOME\" FROM pessoa where \"CIDADE\" = 'RECIFE'"), desc}
                << QStringList{"CARLA DIAS", "ANA SILVA"};
            *row("a filter that ends in a line comment keeps the ordering")
                << QStringLiteral("SELECT \"CODIGO\", \"NOME\" FROM pessoa WHERE \"ATIVO\" = 1 -- só os ativos")
                << QStringList{"NOME", "NOME"}
                << QStringList{QStringLiteral("SELECT \"CODIGO\", \"NOME\" FROM pessoa where \"ATIVO\" = 1 -- só os ativos"),
                               desc}
                << QStringList{"ELISA RAMOS", "DAVI O'NEIL", "BRUNO COSTA", "ANA SILVA"};
            *row("a column called SOMEWHERE does not split")
                << QStringLiteral("SELECT \"CODIGO\" AS SOMEWHERE, \"NOME\" FROM pessoa") << QStringList{"NOME"}
                << QStringList{QStringLiteral("SELECT \"CODIGO\" AS SOMEWHERE, \"NOME\" FROM pessoa"), asc} << all;
            *row("keywords in comments, literals and names do not split")
                << QStringLiteral(
                       "SELECT \"CODIGO\", \"NOME\", 'order by' AS \"WHERE\" FROM pessoa /* where */ WHERE \"NOME\" <> 'x where y order by z'")
                << QStringList{"NOME", "NOME"}
                << QStringList{QStringLiteral(
                                   "SELECT \"CODIGO\", \"NOME\", 'order by' AS \"WHERE\" FROM pessoa /* where */ where \"NOME\" <> 'x where y order by z'"),
                               desc}
                << reversed;
            *row("a subquery's clauses do not split")
                << QStringLiteral(
                       "SELECT * FROM (SELECT \"CODIGO\", \"NOME\" FROM pessoa WHERE \"ATIVO\" = 1 ORDER BY \"NOME\") T WHERE \"CODIGO\" > 1")
                << QStringList{"NOME", "NOME"}
                << QStringList{QStringLiteral(
                                   "SELECT * FROM (SELECT \"CODIGO\", \"NOME\" FROM pessoa WHERE \"ATIVO\" = 1 ORDER BY \"NOME\") T where \"CODIGO\" > 1"),
                               desc}
                << QStringList{"ELISA RAMOS", "DAVI O'NEIL", "BRUNO COSTA"};
            *row("an ordering that named the column without direction sorts ascending")
                << plain + " ORDER BY \"NOME\"" << QStringList{"NOME"} << QStringList{plain, asc} << all;
            // Unquoted names of the schema's own tables: the server folds them, the grid shows
            // them in capitals, and the ordering names them as the server knows them.
            const QString empresa = QStringLiteral("SELECT codigo_empresa, razao_social FROM kavro_fis.empresa");
            *row("a schema table's unquoted columns")
                << empresa << QStringList{"RAZAO_SOCIAL", "RAZAO_SOCIAL"}
                << QStringList{empresa, QStringLiteral(" order by \"razao_social\" DESC /* ORDER DESC */")} << QStringList{};
        }
    }
    // Opens the statement once, replays the clicks and then looks at the end state, so a toggle is
    // judged by its last click: NOME twice must end in DESC.
    void rewritesTheStatement()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, names);
        m_fx.use(testdb::currentBackend());
        // Collects messages from here on; a successful sort must leave the list empty.
        ScriptedDialogs dialogs;
        db::Query q;
        grid::DataGrid g;
        g.setQuery(&q);
        q.setSql(statement);
        q.open();
        for (const QString& field : clicks)
            sortBy(g, field);
        // Compares line by line, so the position of the break is tested too: a statement set as
        // one string must come back as two entries.
        QCOMPARE(q.sql(), expected);
        QVERIFY(q.isOpen());
        // The schema table case has no NOME field and carries an empty names list. Its rows are
        // compared with the fixture's company names in descending order, which fits its two
        // clicks.
        if (q.fieldIndex(QStringLiteral("NOME")) >= 0)
            QCOMPARE(shownColumn(&g, QStringLiteral("NOME")), names);
        else
            QCOMPARE(shownColumn(&g, QStringLiteral("RAZAO_SOCIAL")), Fixture::companyNamesDescending());
        // A null override cursor means that each cursor set during the sorts was also taken back.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(dialogs.messages, QStringList());
    }

    void keepsBinds_data() { testdb::addBackendRows(); }
    void keepsBinds()
    {
        m_fx.use(testdb::currentBackend());
        db::Query q;
        grid::DataGrid g;
        g.setQuery(&q);
        q.setSql(
            QStringList{QStringLiteral("SELECT \"CODIGO\", \"NOME\" FROM pessoa"), QStringLiteral("WHERE \"CIDADE\" = :cidade")});
        // The bind is set as CIDADE, written in the statement as :cidade and read back as cidade,
        // so parameter names have to match without regard to case.
        q.setString(QStringLiteral("CIDADE"), QStringLiteral("RECIFE"));
        q.open();
        sortBy(g, QStringLiteral("NOME"));
        // The second sort rewrites SQL that the first one already changed. The value must survive
        // both, and the order CARLA DIAS before ANA SILVA shows that the reopened query still
        // filters by it.
        sortBy(g, QStringLiteral("NOME"));
        QCOMPARE(q.paramValue(QStringLiteral("cidade")).toString(), QStringLiteral("RECIFE"));
        QCOMPARE(shownColumn(&g, QStringLiteral("NOME")), (QStringList{"CARLA DIAS", "ANA SILVA"}));
    }

    void failureRestoresAndEndsSilently_data() { testdb::addBackendRows(); }
    void failureRestoresAndEndsSilently()
    {
        m_fx.use(testdb::currentBackend());
        ScriptedDialogs dialogs;
        db::Query q;
        grid::DataGrid g;
        g.setQuery(&q);
        // The ordering lands after LIMIT, which no server accepts.
        const QStringList statement{QStringLiteral("SELECT \"CODIGO\", \"NOME\" FROM pessoa"),
                                    QStringLiteral("WHERE \"CODIGO\" < :ate LIMIT 3")};
        q.setSql(statement);
        // All six codes are below 9, so the LIMIT is what cuts the result to the three rows
        // counted at the end.
        q.setInteger(QStringLiteral("ate"), 9);
        q.open();
        // The routine reports the error itself and then throws SilentAbort, so the caller stops
        // without a second message.
        QVERIFY_THROWS_EXCEPTION(ui::SilentAbort, sortBy(g, QStringLiteral("NOME")));
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Erro no filtro!")});
        // Both original lines must be back exactly as they were set, with no trace of the
        // ordering.
        QCOMPARE(q.sql(), statement);
        // Restoring the text is not enough: the query must be open again and the grid's model must
        // show the same three rows.
        QVERIFY(q.isOpen());
        QCOMPARE(q.recordCount(), 3);
        QCOMPARE(g.queryModel()->rowCount(), 3);
        // The cursor has to be restored on the path that leaves by exception as well.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

// Supplies main with a QApplication, which the grid needs as a widget. The moc include that
// follows is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstOrdenar)
#include "tst_ordenar.moc"
