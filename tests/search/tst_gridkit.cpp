/*
 * Shows query results in a grid and checks what the model, the query's cursor and the painted
 * pixels say after each gesture. Each test selects its backend through the fixture, attaches a
 * local query to a local grid, opens the query and then clicks or reads. The fixture's connection
 * outlives the tests, so they only read its tables, and the check-box marks must stay in the
 * query's cache.
 */
#include "SearchTestKit.h"
#include "TestDatabases.h"

#include "db/Query.h"
#include "grid/DataGrid.h"
#include "grid/GridStyle.h"
#include "grid/QueryModel.h"

#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace searchtest;

// The grid kit stand-in over a query, on both backends: rows and titles as the query gives them,
// the cursor following the grid, the check-box column writing only to the query's cache, title
// clicks, and the colours that end up on screen.
class TstGridKit : public QObject {
    Q_OBJECT
    Fixture m_fx;

    // Reads the fill near the cell's top right corner, two pixels in from the edges, to keep clear
    // of the border and of text starting at the left. grab() paints the viewport afresh, so a
    // colour change shows without waiting for the event loop.
    static QColor pixelInCell(grid::DataGrid& g, int row, int column)
    {
        const QImage shot = g.viewport()->grab().toImage();
        const QRect r = g.visualRect(g.queryModel()->index(row, column));
        return shot.pixelColor(r.right() - 2, r.top() + 2);
    }

private slots:
    // Runs after every data row, when the test's own query and grid are already destroyed.
    void cleanup() { m_fx.release(); }

    void rowsTitlesAndReopen_data() { testdb::addBackendRows(); }
    void rowsTitlesAndReopen()
    {
        m_fx.use(testdb::currentBackend());
        // Declared before the grid, so the grid is destroyed first and never outlives the query it
        // shows.
        db::Query q;
        grid::DataGrid g;
        g.setQuery(&q);
        q.setSql(QStringLiteral("SELECT \"CODIGO\", \"NOME\", \"CIDADE\" FROM pessoa ORDER BY \"CODIGO\""));
        q.open();
        grid::QueryModel* m = g.queryModel();
        QCOMPARE(m->rowCount(), 6);
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));
        QCOMPARE(shownColumn(&g, QStringLiteral("CODIGO")), (QStringList{"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(m->data(m->index(4, 2)).toString(), QString()); // null city
        QVERIFY(g.horizontalHeader()->font().bold());

        // The grid's current row is the query's current row, both ways.
        g.resize(400, 300);
        g.show();
        clickCell(&g, 3, 1);
        // Record numbers count from 0 like grid rows: row 3 is the fourth person, code 4.
        QCOMPARE(q.recNo(), 3);
        QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("DAVI O'NEIL"));
        q.first();
        // first() moves only the query; this call brings the grid's current row after it.
        g.followQuery();
        QCOMPARE(g.currentIndex().row(), 0);

        // Reopening with another statement shows its rows and columns.
        q.setSql(QStringLiteral("SELECT \"NOME\" FROM pessoa WHERE \"ATIVO\" = 0 ORDER BY \"CODIGO\""));
        // The grid stays attached, so the new statement must replace both rows and columns without
        // another setQuery().
        q.open();
        QCOMPARE(m->columnCount(), 1);
        QCOMPARE(shownColumn(&g, QStringLiteral("NOME")), (QStringList{"CARLA DIAS", "Fabio Lima"}));
        q.close();
        m->refresh();
        QCOMPARE(m->rowCount(), 0);
    }

    void checkBoxWritesOnlyTheCache_data() { testdb::addBackendRows(); }
    void checkBoxWritesOnlyTheCache()
    {
        m_fx.use(testdb::currentBackend());
        db::Query q;
        grid::DataGrid g;
        grid::GridColumn check;
        check.name = QStringLiteral("marca");
        check.fieldName = QStringLiteral("SEL");
        check.checkBox = true;
        check.readOnly = false;
        check.width = 41;
        grid::GridColumn name;
        name.fieldName = QStringLiteral("NOME");
        g.queryModel()->setColumns({check, name});
        g.setQuery(&q);
        // SEL is a constant with no table column behind it, so a mark can live only in the fetched
        // rows.
        q.setSql(QStringLiteral("SELECT 0 AS \"SEL\", \"NOME\" FROM pessoa ORDER BY \"CODIGO\""));
        q.open();
        g.resize(400, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));

        clickCheckBox(&g, 2, 0);
        QVERIFY(g.queryModel()->isChecked(2, 0));
        QVERIFY(!g.queryModel()->isChecked(1, 0));
        // Puts the query on the row that was clicked, counted from 0, so that SEL is read from
        // that record.
        q.gotoBookmark(2);
        QCOMPARE(q.fieldByName(QStringLiteral("SEL")).asString(), QStringLiteral("1"));
        // A second click on the same box takes the mark back, from 1 to 0.
        clickCheckBox(&g, 2, 0);
        QCOMPARE(q.fieldByName(QStringLiteral("SEL")).asString(), QStringLiteral("0"));
        // Leaves one mark standing, so the reopened query has something to lose.
        clickCheckBox(&g, 4, 0);
        // Nothing reached the database: reopened, every mark is gone.
        q.close();
        q.open();
        for (int r = 0; r < 6; ++r)
            QVERIFY(!g.queryModel()->isChecked(r, 0));
    }

    void titleClickNamesTheField_data() { testdb::addBackendRows(); }
    void titleClickNamesTheField()
    {
        m_fx.use(testdb::currentBackend());
        db::Query q;
        grid::DataGrid g;
        g.setQuery(&q);
        // The quoted alias keeps its space and mixed case, and the signal must carry it unchanged.
        q.setSql(QStringLiteral("SELECT \"CODIGO\", \"NOME\" AS \"Nome Completo\" FROM pessoa"));
        q.open();
        g.resize(400, 300);
        g.show();
        QSignalSpy spy(&g, &grid::DataGrid::titleClicked);
        clickTitle(&g, 1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Nome Completo"));
    }

    void coloursOnScreen_data() { testdb::addBackendRows(); }
    void coloursOnScreen()
    {
        m_fx.use(testdb::currentBackend());
        db::Query q;
        grid::DataGrid g;
        g.setQuery(&q);
        q.setSql(QStringLiteral("SELECT \"CODIGO\", \"NOME\" FROM pessoa ORDER BY \"CODIGO\""));
        q.open();
        g.resize(400, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.setFocus();
        clickCell(&g, 3, 1);

        const grid::GridStyle s = grid::GridStyle::repositoryDefault();
        // The style's own constants are checked first, so a changed default is told apart from a
        // painting error.
        QCOMPARE(s.selection, QColor(10, 36, 106));
        QCOMPARE(s.header, QColor(222, 222, 188));
        // Rows count from 0, so the first and third rows have the even colour.
        QCOMPARE(pixelInCell(g, 0, 1), QColor(241, 240, 237)); // even row
        QCOMPARE(pixelInCell(g, 1, 1), QColor(255, 255, 255)); // odd row
        QCOMPARE(pixelInCell(g, 3, 1), QColor(10, 36, 106));   // the selected row
        QCOMPARE(g.cellColors(3, 1).text, QColor(255, 255, 255));

        // The hook sees the row and may recolour it.
        g.setCellDrawHook([](const grid::CellDrawInfo& cell, grid::CellColors& c) {
            // The test looks at column 0 whichever cell is being painted, so the whole row with
            // CODIGO 2, which is row 1, turns green.
            if (cell.model->displayText(cell.row, 0) == QLatin1String("2"))
                c.background = QColor(0, 128, 0);
        });
        QCOMPARE(pixelInCell(g, 1, 1), QColor(0, 128, 0));
        // A row the hook leaves alone keeps its usual colour.
        QCOMPARE(pixelInCell(g, 2, 1), QColor(241, 240, 237));
        const QImage header = g.horizontalHeader()->viewport()->grab().toImage();
        // Sampled just inside the section's top left corner, above the title text.
        QCOMPARE(header.pixelColor(g.horizontalHeader()->sectionViewportPosition(1) + 6, 3), QColor(222, 222, 188));
    }
};

// Widgets are shown and grabbed here, so the test needs a full QApplication.
QTEST_MAIN(TstGridKit)
#include "tst_gridkit.moc"
