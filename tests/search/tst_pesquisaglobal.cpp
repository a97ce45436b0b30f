/*
 * Runs whole calls of the lookup window's Open, with a script in dialogs.act playing the person
 * while the window is up. A test sets statement, result field and word search mode, stores the
 * script, calls Open and then checks the returned value and what GetResults still holds. One
 * window serves all the tests, so its radio choice, statement and last results carry over, and
 * each test begins by setting its own statement.
 */
#include "SearchTestKit.h"
#include "TestDatabases.h"

#include "search/TF_PesquisaGlobal.h"

#include "grid/DataGrid.h"
#include "grid/QueryModel.h"
#include "ui/ModuleApp.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace searchtest;

// The single-table lookup driven as a person would, on both backends: the pattern bound by radio
// choice, keys and clicks that search, accept and cancel, results kept across a cancel, sorting by
// title clicks.
class TstPesquisaGlobal : public QObject {
    Q_OBJECT
    Fixture m_fx;
    // Points to the same object as the global F_PesquisaGlobal, from initTestCase until
    // cleanupTestCase deletes it.
    TF_PesquisaGlobal* f = nullptr;

    template <typename T> T* child(const char* name) const { return control<T>(f, name); }
    grid::DataGrid* grid() const { return child<grid::DataGrid>("DBGrid1"); }

    // These members stay on the shared window between calls, so all three are set together.
    // resultField counts from 1: with kByName, 2 returns NOME.
    void setStatement(const QString& sql, int resultField, bool wordSearch)
    {
        f->Query.setSql(sql);
        f->ResultField = resultField;
        f->WordSearch = wordSearch;
    }

    // The window fills the bind named WordSearch. The column goes through Upper and the typed text
    // is put in capitals too, so "li" finds Fabio Lima. Ordering by CODIGO puts code r + 1 in grid
    // row r while all six rows are listed.
    static inline const QString kByName = QStringLiteral(
        "SELECT \"CODIGO\", \"NOME\", \"CIDADE\" FROM pessoa WHERE Upper(\"NOME\") LIKE :WordSearch ORDER BY \"CODIGO\"");

private slots:
    // Qt Test runs this once before the first test, so the window is built a single time and
    // handed to ModuleApp before any Open.
    void initTestCase()
    {
        F_PesquisaGlobal = new TF_PesquisaGlobal;
        ui::ModuleApp::instance().adopt(F_PesquisaGlobal);
        f = F_PesquisaGlobal;
    }
    void cleanupTestCase()
    {
        delete F_PesquisaGlobal;
        // Clears the global so that it does not point to the deleted window.
        F_PesquisaGlobal = nullptr;
    }
    void cleanup() { m_fx.release(); }

    void patternsByRadioChoice_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("radio");
        // The pattern for an empty search box: two percent signs when the mode matches inside the
        // name, one when it matches the start or the end.
        QTest::addColumn<QString>("firstPattern");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("codes");
        // How often Down is pressed before accepting. In the contents case the hits are codes 5
        // and 6, so one press moves to 6 and returns Fabio Lima.
        QTest::addColumn<int>("moveDown");
        QTest::addColumn<QVariant>("result");
        for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres}) {
            const QString tag = QLatin1Char('/') + QLatin1String(testdb::backendName(b));
            // clang-format off
            QTest::newRow(qPrintable("contents" + tag)) << int(b) << "RadioButton1" << "%%" << " li " << "%LI%"
                                                        << QStringList{"5", "6"} << 1 << QVariant("Fabio Lima");
            QTest::newRow(qPrintable("starts" + tag)) << int(b) << "RadioButton2" << "%" << "da" << "DA%"
                                                      << QStringList{"4"} << 0 << QVariant("DAVI O'NEIL");
            // CARLA DIAS and ELISA RAMOS end in S, so codes 3 and 5 are listed and one Down
            // selects the second.
            QTest::newRow(qPrintable("ends" + tag)) << int(b) << "RadioButton3" << "%" << "s" << "%S"
                                                    << QStringList{"3", "5"} << 1 << QVariant("ELISA RAMOS");
            // No name contains this text, so the grid is empty and the final Return gives a null
            // result.
            QTest::newRow(qPrintable("quotes stay in the bind" + tag))
                << int(b) << "RadioButton1" << "%%" << "x' OR '1'='1" << "%X' OR '1'='1%" << QStringList{} << 0
                << QVariant();
            // clang-format on
        }
    }
    // Calls Open twice, because the first pattern of a mode can be seen only when the window opens
    // with that mode already chosen.
    void patternsByRadioChoice()
    {
        QFETCH(QString, radio);
        QFETCH(QString, firstPattern);
        QFETCH(QString, typed);
        QFETCH(QString, pattern);
        QFETCH(QStringList, codes);
        QFETCH(int, moveDown);
        QFETCH(QVariant, result);
        m_fx.use(testdb::currentBackend());
        ScriptedDialogs dialogs;

        // First showing: the person picks the mode and leaves with Esc.
        setStatement(kByName, 2, true);
        dialogs.act = [&](QDialog*) {
            QTest::mouseClick(child<QRadioButton>(radio.toLatin1()), Qt::LeftButton);
            // Leaves the focus on the grid, so finding it on Word_Search in the second showing
            // means that Open moved it there.
            grid()->setFocus();
            press(f, Qt::Key_Escape);
        };
        // Leaving with Esc returns an invalid QVariant.
        QVERIFY(!f->Open().isValid());

        // Second showing: the empty pattern of that mode lists every named row; then a search.
        dialogs.act = [&](QDialog* d) {
            // A failing check in here returns from the lambda, not from the test, and the keys
            // that would close the window are then not sent. That is why leftOpen is checked after
            // Open.
            QCOMPARE(f->Query.paramValue(QStringLiteral("WordSearch")).toString(), firstPattern);
            QCOMPARE(grid()->queryModel()->rowCount(), 6);
            QCOMPARE(d->focusWidget(), child<QLineEdit>("Word_Search"));
            typeInto(child<QLineEdit>("Word_Search"), typed);
            // Return does two jobs: from the search box it runs the search and moves the focus to
            // the grid, and from the grid, further down, it accepts the current row.
            press(f, Qt::Key_Return);
            QCOMPARE(f->Query.paramValue(QStringLiteral("WordSearch")).toString(), pattern);
            QCOMPARE(shownColumn(grid(), QStringLiteral("CODIGO")), codes);
            QCOMPARE(d->focusWidget(), grid());
            for (int i = 0; i < moveDown; ++i)
                press(f, Qt::Key_Down);
            press(f, Qt::Key_Return);
        };
        const QVariant got = f->Open();
        QVERIFY(!dialogs.leftOpen);
        QCOMPARE(got.isNull(), result.isNull());
        if (!result.isNull())
            QCOMPARE(got.toString(), result.toString());
        // Open closes the query before it returns, so callers have to read further columns through
        // GetResults.
        QVERIFY(!f->Query.isOpen());
        QCOMPARE(m_fx.scalar(QStringLiteral("SELECT COUNT(*) FROM pessoa")), 6);
        QCOMPARE(dialogs.messages, QStringList());
    }

    void cancelKeepsTheAcceptedRow_data() { testdb::addBackendRows(); }
    void cancelKeepsTheAcceptedRow()
    {
        m_fx.use(testdb::currentBackend());
        ScriptedDialogs dialogs;
        setStatement(kByName, 2, true);
        // Rows and columns count from 0 here: row 2 is code 3 and column 1 is NOME. The double
        // click selects and accepts in one gesture.
        dialogs.act = [&](QDialog*) { doubleClickCell(grid(), 2, 1); };
        QCOMPARE(f->Open().toString(), QStringLiteral("CARLA DIAS"));
        // GetResults counts columns from 1 and still answers after the window has closed.
        QCOMPARE(f->GetResults(1).toLongLong(), 3);
        QCOMPARE(f->GetResults(3).toString(), QStringLiteral("RECIFE"));

        dialogs.act = [&](QDialog*) {
            // Moves to ELISA RAMOS before cancelling, so the check below would notice if merely
            // selecting a row replaced the stored results.
            clickCell(grid(), 4, 1);
            QTest::mouseClick(child<QWidget>("B_Cancela"), Qt::LeftButton);
        };
        QVERIFY(f->Open().isNull());
        QCOMPARE(f->GetResults(2).toString(), QStringLiteral("CARLA DIAS"));

        // A row with a null column: the accepted value is Null, and so is its result.
        dialogs.act = [&](QDialog*) {
            clickCell(grid(), 4, 1);
            QTest::mouseClick(child<QWidget>("B_OK"), Qt::LeftButton);
        };
        f->ResultField = 3;
        // A null here looks just like a cancel. GetResults(2) tells them apart: it now gives ELISA
        // RAMOS, so the row was accepted.
        QVERIFY(f->Open().isNull());
        QCOMPARE(f->GetResults(2).toString(), QStringLiteral("ELISA RAMOS"));
        QVERIFY(f->GetResults(3).isNull());
        QVERIFY(!dialogs.leftOpen);
    }

    void f3AndTitleClicksInTheGrid_data() { testdb::addBackendRows(); }
    void f3AndTitleClicksInTheGrid()
    {
        m_fx.use(testdb::currentBackend());
        ScriptedDialogs dialogs;
        setStatement(kByName, 1, true);
        dialogs.act = [&](QDialog*) {
            // The radio choice survives from earlier calls, so the mode is set explicitly.
            QTest::mouseClick(child<QRadioButton>("RadioButton1"), Qt::LeftButton);
            typeInto(child<QLineEdit>("Word_Search"), QStringLiteral("o"));
            // Takes the focus out of the search box, so F3 has to start the search from the grid.
            clickCell(grid(), 0, 0);
            press(f, Qt::Key_F3);
            // The pattern is %O%, which leaves out ANA SILVA and CARLA DIAS.
            QCOMPARE(shownColumn(grid(), QStringLiteral("CODIGO")), (QStringList{"2", "4", "5", "6"}));
            clickTitle(grid(), 1);
            // The first title click sorts ascending and this one descending, which puts Fabio
            // Lima, code 6, in the first row. Return then accepts that row.
            clickTitle(grid(), 1);
            QCOMPARE(shownColumn(grid(), QStringLiteral("NOME")),
                     (QStringList{"Fabio Lima", "ELISA RAMOS", "DAVI O'NEIL", "BRUNO COSTA"}));
            QCOMPARE(f->Query.paramValue(QStringLiteral("WordSearch")).toString(), QStringLiteral("%O%"));
            press(f, Qt::Key_Return);
        };
        QCOMPARE(f->Open().toLongLong(), 6);
        // The sort stays in the statement for the next call.
        QVERIFY(f->Query.sqlText().contains(QStringLiteral("order by \"NOME\" DESC /* ORDER DESC */")));
        QCOMPARE(dialogs.messages, QStringList());
    }

    void withoutWordSearch_data() { testdb::addBackendRows(); }
    void withoutWordSearch()
    {
        m_fx.use(testdb::currentBackend());
        ScriptedDialogs dialogs;
        // Replaces the shared window's whole statement, along with any ordering an earlier test
        // left in it. The two inactive people are codes 3 and 6.
        setStatement(QStringLiteral("SELECT \"CODIGO\", \"NOME\" FROM pessoa WHERE \"ATIVO\" = 0 ORDER BY \"CODIGO\""), 1, false);
        dialogs.act = [&](QDialog* d) {
            QVERIFY(child<QFrame>("Panel1")->isHidden());
            // With the action disabled, the F3 pressed below must leave the rows as they are.
            QVERIFY(!child<QAction>("Pesquisar1")->isEnabled());
            QCOMPARE(d->focusWidget(), grid());
            press(f, Qt::Key_F3);
            QCOMPARE(shownColumn(grid(), QStringLiteral("CODIGO")), (QStringList{"3", "6"}));
            press(f, Qt::Key_Down);
            // The focus starts on the grid, so the first Return already accepts; after one Down
            // that is code 6.
            press(f, Qt::Key_Return);
        };
        QCOMPARE(f->Open().toLongLong(), 6);
        QCOMPARE(dialogs.messages, QStringList());
    }
};

// Test functions run in the order of their declaration, all within one process and on the one
// window.
QTEST_MAIN(TstPesquisaGlobal)
#include "tst_pesquisaglobal.moc"
