/*
 * Drives the multi-select lookup by filling parametrosPesquisa, scripting the gestures in
 * dialogs.act and calling Open. Open returns a list of chosen values, or a null pointer after a
 * cancel or a failed preparation; an empty list means that the person accepted with nothing
 * marked. The parameters go back to their defaults after each call, so they must be filled again
 * before the next one. The window itself is shared by all the tests, and its widgets keep their
 * state between them.
 */
#include "SearchTestKit.h"
#include "TestDatabases.h"

#include "search/TF_PesquisaGlobal5Report.h"
#include "search/WrapperStatement.h"

#include "grid/DataGrid.h"
#include "grid/QueryModel.h"
#include "ui/ModuleApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace searchtest;

// The multi-select lookup for report filters on both backends: marks through the check boxes,
// the selection buttons and a double click; the active/inactive panel and its colours; the
// single-hit rule during the show; cancel, failures, and the parameters reset after each call.
class TstPesquisaGlobal5Report : public QObject {
    Q_OBJECT
    Fixture m_fx;
    TF_PesquisaGlobal5Report* f = nullptr;

    template <typename T> T* child(const char* name) const { return control<T>(f, name); }
    grid::DataGrid* grid() const { return child<grid::DataGrid>("cxGrid1"); }
    // Sends a real mouse click to the middle of the widget, so a disabled button would not react.
    void click(const char* name) const { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }
    // Reads CODIGO by field name from the model, so neither the mark column in front nor hidden
    // columns change the answer.
    QStringList shownCodes() const
    {
        grid::QueryModel* m = grid()->queryModel();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->fieldText(r, QStringLiteral("CODIGO"));
        return out;
    }

    // Expects the defaults both on a new window and after Open, whether it ended in acceptance,
    // cancel or failure. The defaults 2 and 3 are what marks() sees as NOME and Contendo in the
    // two combo boxes.
    void verifyReset() const
    {
        const TParametrosPesquisa& p = f->parametrosPesquisa;
        QVERIFY(p.Sql.isEmpty());
        QCOMPARE(p.ResultField.toInt(), 1);
        QCOMPARE(p.DefaultField.toInt(), 2);
        QCOMPARE(p.DefaultOperator.toInt(), 3);
        QVERIFY(p.nomeCampoAtivo.isEmpty());
        QCOMPARE(p.Style, pgWordSearch);
        QVERIFY(!p.utilizaMultiplasSelecao);
    }

    // SEL comes first and holds the mark, 0 meaning unmarked. Ordering by CODIGO puts code r + 1
    // in row r, which the checks on marks rely on.
    static inline const QString kMarkable = QStringLiteral(
        "SELECT 0 AS \"SEL\", \"CODIGO\", \"NOME\", \"CIDADE\" FROM pessoa ORDER BY \"CODIGO\"");
    // Has no SEL column but carries ATIVO, which brings up the panel for active and inactive rows.
    static inline const QString kWithFlag = QStringLiteral(
        "SELECT \"CODIGO\", \"NOME\", \"ATIVO\" FROM pessoa ORDER BY \"CODIGO\"");

private slots:
    void initTestCase()
    {
        F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report;
        ui::ModuleApp::instance().adopt(F_PesquisaGlobal5Report);
        f = F_PesquisaGlobal5Report;
    }
    void cleanupTestCase()
    {
        delete F_PesquisaGlobal5Report;
        F_PesquisaGlobal5Report = nullptr;
    }
    // Runs before each test and each data row. Text stays in the box of the shared window, such as
    // the 3 typed in activeAndInactive, and must not reach the next search.
    void init() { child<QLineEdit>("Word_Search")->clear(); }
    void cleanup() { m_fx.release(); }

    // Declared first, so it runs before any Open and checks the values the constructor sets.
    void createdWithResetParameters() { verifyReset(); }

    void marks_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QStringList>("chosen");
        // The gesture text is both part of the row name and the key that marks() compares, so the
        // two places must change together. Text that matches no branch there marks nothing. Eight
        // gestures on two backends make 16 rows.
        const QList<std::pair<const char*, QStringList>> cases{
            {"none marked", {}},
            {"one marked", {"3"}},
            {"several marked, one unmarked again", {"1", "6"}},
            {"all", {"1", "2", "3", "4", "5", "6"}},
            {"all, inverted", {}},
            {"one, inverted", {"1", "3", "4", "5", "6"}},
            {"all, cleared", {}},
            {"double click", {"1", "5"}},
        };
        for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres})
            for (const auto& [gesture, chosen] : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(QLatin1String(gesture), testdb::backendName(b))))
                    << int(b) << QString::fromLatin1(gesture) << chosen;
    }
    // Performs one gesture, checks each row's mark against the expected codes, accepts with B_OK
    // and compares the returned list.
    void marks()
    {
        QFETCH(QString, gesture);
        QFETCH(QStringList, chosen);
        m_fx.use(testdb::currentBackend());
        ScriptedDialogs dialogs;
        f->parametrosPesquisa.Sql = kMarkable;
        // Counts the fields after SEL, so 1 is CODIGO here.
        f->parametrosPesquisa.ResultField = 1;
        f->parametrosPesquisa.utilizaMultiplasSelecao = true;
        dialogs.act = [&](QDialog*) {
            QVERIFY(child<QFrame>("pnlMultiplasSelecao")->isVisible());
            QVERIFY(child<QFrame>("pnlAtivo")->isHidden());
            QVERIFY(!grid()->isColumnHidden(0));
            QCOMPARE(grid()->queryModel()->headerData(0, Qt::Horizontal).toString(), QString());
            auto* columns = child<QComboBox>("ComboBox1");
            // The three search columns are CODIGO, NOME and CIDADE; SEL is left out.
            QCOMPARE(columns->count(), 3);
            QCOMPARE(columns->currentText(), QStringLiteral("NOME"));
            QCOMPARE(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("Contendo"));
            QCOMPARE(shownCodes(), (QStringList{"1", "2", "3", "4", "5", "6"}));

            if (gesture == QLatin1String("one marked")) {
                // Row 2 is code 3.
                clickCheckBox(grid(), 2, 0);
            } else if (gesture.startsWith(QLatin1String("several"))) {
                for (const int r : {0, 3, 5})
                    clickCheckBox(grid(), r, 0);
                // The loop marks codes 1, 4 and 6. This second click on row 3 takes the mark off
                // code 4, which leaves 1 and 6.
                clickCheckBox(grid(), 3, 0);
            } else if (gesture == QLatin1String("all")) {
                click("b_SelecionarTodos");
            } else if (gesture == QLatin1String("all, inverted")) {
                click("b_SelecionarTodos");
                // Inverting six marks leaves none, so the expected result is an empty list, not a
                // null pointer.
                click("b_InverterSelecao");
            } else if (gesture == QLatin1String("one, inverted")) {
                clickCheckBox(grid(), 1, 0);
                // Only code 2 was marked, so inverting returns the other five.
                click("b_InverterSelecao");
            } else if (gesture == QLatin1String("all, cleared")) {
                click("b_SelecionarTodos");
                click("b_DesmarcarTodos");
            } else if (gesture == QLatin1String("double click")) {
                clickCheckBox(grid(), 0, 0);
                // The double click marks code 5 and accepts at once, together with code 1 marked
                // before.
                doubleClickCell(grid(), 4, 2);
                // The window has already been accepted, so the mark checks and the click on B_OK
                // are skipped.
                return;
            }
            for (int r = 0; r < 6; ++r)
                QCOMPARE(grid()->queryModel()->isChecked(r, 0), chosen.contains(QString::number(r + 1)));
            click("B_OK");
        };
        std::unique_ptr<QStringList> list = f->Open();
        QVERIFY(!dialogs.leftOpen);
        // Must pass before the list is dereferenced; when it fails, the macro leaves the test
        // here.
        QVERIFY(list);
        QCOMPARE(*list, chosen);
        verifyReset();
        QVERIFY(!f->Query.isOpen());
        QCOMPARE(dialogs.messages, QStringList());
    }

    // Both statements end up with a single row but reach it in different ways: one through the
    // filter on active rows, the other through its own WHERE.
    void oneRowIsAcceptedWhileShowing_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("chosen");
        for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres}) {
            const QString tag = QLatin1Char('/') + QLatin1String(testdb::backendName(b));
            // clang-format off
            QTest::newRow(qPrintable("the only active row" + tag))
                << int(b) << false
                << "SELECT \"CODIGO\", \"NOME\", \"ATIVO\" FROM pessoa WHERE \"CIDADE\" = 'RECIFE'" << "ANA SILVA";
            QTest::newRow(qPrintable("one row, not marked" + tag))
                << int(b) << true << "SELECT 0 AS \"SEL\", \"NOME\", \"CODIGO\" FROM pessoa WHERE \"CODIGO\" = 4"
                << "DAVI O'NEIL";
            // clang-format on
        }
    }
    void oneRowIsAcceptedWhileShowing()
    {
        QFETCH(bool, multi);
        QFETCH(QString, sql);
        QFETCH(QString, chosen);
        m_fx.use(testdb::currentBackend());
        ScriptedDialogs dialogs;
        f->parametrosPesquisa.Sql = sql;
        // NOME is the value wanted in both cases. It is the first field after SEL in the marked
        // statement and the second field in the plain one.
        f->parametrosPesquisa.ResultField = multi ? 1 : 2;
        f->parametrosPesquisa.utilizaMultiplasSelecao = multi;
        std::unique_ptr<QStringList> list = f->Open();
        // The row is accepted while the window is being shown, so the script gets no turn.
        QVERIFY(!dialogs.actRan);
        QVERIFY(list);
        // In the multi-select case the single row is returned although its mark is still 0.
        QCOMPARE(*list, QStringList{chosen});
        QVERIFY(!f->isVisible());
        verifyReset();
        QCOMPARE(dialogs.messages, QStringList());
    }

    void activeAndInactive_data() { testdb::addBackendRows(); }
    // Goes through the three states the panel allows, active, both and inactive, within one
    // showing, and then searches inside the last of them.
    void activeAndInactive()
    {
        m_fx.use(testdb::currentBackend());
        ScriptedDialogs dialogs;
        f->parametrosPesquisa.Sql = kWithFlag;
        f->parametrosPesquisa.ResultField = 2;
        auto* active = child<QCheckBox>("chkAtivos");
        auto* inactive = child<QCheckBox>("chkInativos");
        inactive->setChecked(true); // left so by an earlier call: the show puts it back
        dialogs.act = [&](QDialog* shown) {
            QVERIFY(child<QFrame>("pnlAtivo")->isVisible());
            QVERIFY(active->isChecked());
            QVERIFY(!inactive->isChecked());
            QCOMPARE(shown->focusWidget(), child<QLineEdit>("Word_Search"));
            // The test left this name empty, so Open has found the flag column itself. It can be
            // read here because the reset comes after the window closes.
            QCOMPARE(f->parametrosPesquisa.nomeCampoAtivo, QStringLiteral("ATIVO"));
            QCOMPARE(child<QComboBox>("ComboBox1")->count(), 2); // the flag is no search column
            // Column 0 is the mark column, present although the caller's SQL has none and hidden
            // without multi-select. The caller's fields therefore start at 1: CODIGO 1, NOME 2,
            // ATIVO 3.
            QVERIFY(grid()->isColumnHidden(0));
            QVERIFY(!grid()->isColumnHidden(1));
            QVERIFY(!grid()->isColumnHidden(2));
            QVERIFY(grid()->isColumnHidden(3));
            QCOMPARE(shownCodes(), (QStringList{"1", "2", "4", "5"}));

            // Both states: every row, the inactive ones in red, the current row white on navy.
            QTest::mouseClick(inactive, Qt::LeftButton);
            // The last line of the statement is reserved for the state clause, and it stays empty
            // when both states are wanted.
            QCOMPARE(f->Query.sql().last(), QString());
            QCOMPARE(shownCodes(), (QStringList{"1", "2", "3", "4", "5", "6"}));
            grid()->setFocus();
            // Makes row 3, the active code 4, the current row, so that its colours differ from
            // both the red and the black rows.
            clickCell(grid(), 3, 2);
            // Rows 2 and 5 are codes 3 and 6, the two inactive people.
            QCOMPARE(grid()->cellColors(2, 2).text, QColor(Qt::red));
            QCOMPARE(grid()->cellColors(5, 1).text, QColor(Qt::red));
            QCOMPARE(grid()->cellColors(1, 2).text, QColor(Qt::black));
            QCOMPARE(grid()->cellColors(3, 2).text, QColor(Qt::white));
            // cellColors gives the colours chosen for a cell; the grab shows what was painted. The
            // pixel is taken two in from the top right corner, away from the start of the text.
            const QImage shot = grid()->viewport()->grab().toImage();
            const QRect cell = grid()->visualRect(grid()->queryModel()->index(3, 2));
            QCOMPARE(shot.pixelColor(cell.right() - 2, cell.top() + 2), QColor(10, 36, 106));

            // Inactive only, then a search for one code among them: the filter comes from the
            // caller's statement again, the state clause follows it.
            QTest::mouseClick(active, Qt::LeftButton);
            // With the active box cleared and the inactive one still ticked, codes 3 and 6 remain.
            QCOMPARE(shownCodes(), (QStringList{"3", "6"}));
            auto* columns = child<QComboBox>("ComboBox1");
            columns->setFocus();
            QTest::keyClick(columns, Qt::Key_Home);
            QCOMPARE(columns->currentText(), QStringLiteral("CODIGO"));
            auto* operators = child<QComboBox>("ComboBox2");
            operators->setFocus();
            QTest::keyClick(operators, Qt::Key_Home);
            // Home goes to the first operator, and three steps down reach the equals sign.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(operators, Qt::Key_Down);
            QCOMPARE(operators->currentText(), QStringLiteral("="));
            QTest::mouseClick(child<QWidget>("RadioIdentico"), Qt::LeftButton);
            auto* edit = child<QLineEdit>("Word_Search");
            edit->setFocus();
            typeInto(edit, QStringLiteral("3"));
            QVERIFY(child<QToolButton>("B_Localiza")->isEnabled());
            // One Return is enough: the search leaves only code 3, and a single hit is accepted
            // without a further key.
            press(f, Qt::Key_Return);
        };
        std::unique_ptr<QStringList> list = f->Open();
        QVERIFY(!dialogs.leftOpen);
        QVERIFY(list);
        QCOMPARE(*list, QStringList{QStringLiteral("CARLA DIAS")});
        QCOMPARE(dialogs.messages, QStringList());
    }

    void neitherStateIsRefused_data() { testdb::addBackendRows(); }
    // Clearing the last ticked box must bring a message and change neither the statement nor the
    // rows.
    void neitherStateIsRefused()
    {
        m_fx.use(testdb::currentBackend());
        ScriptedDialogs dialogs;
        f->parametrosPesquisa.Sql = kWithFlag;
        f->parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        dialogs.act = [&](QDialog*) {
            // Keeps the lines as they were before the click, to compare once the message has been
            // shown.
            const QStringList before = f->Query.sql();
            QTest::mouseClick(child<QCheckBox>("chkAtivos"), Qt::LeftButton);
            QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !")});
            QCOMPARE(f->Query.sql(), before);
            // The state clause begins with AND, so the lines before it must already hold a
            // condition.
            QCOMPARE(f->Query.sql().last(), QStringLiteral("AND \"ATIVO\" = 1"));
            QCOMPARE(shownCodes(), (QStringList{"1", "2", "4", "5"}));
            press(f, Qt::Key_Escape);
        };
        QVERIFY(!f->Open());
        QVERIFY(!dialogs.leftOpen);
        verifyReset();
    }

    void cancelThenOpenAtOnce_data() { testdb::addBackendRows(); }
    // Cancels with every row marked, which must still return a null pointer and reset the
    // parameters, and then calls Open again with nothing filled in.
    void cancelThenOpenAtOnce()
    {
        m_fx.use(testdb::currentBackend());
        ScriptedDialogs dialogs;
        f->parametrosPesquisa.Sql = kMarkable;
        f->parametrosPesquisa.utilizaMultiplasSelecao = true;
        dialogs.act = [&](QDialog*) {
            click("b_SelecionarTodos");
            click("B_Cancela");
        };
        QVERIFY(!f->Open());
        QVERIFY(dialogs.actRan);
        verifyReset();

        // Nothing filled again: the empty statement cannot be prepared, the window never shows.
        dialogs.actRan = false;
        // The flag was set by the first showing and is cleared above, so it now speaks for this
        // call alone.
        QVERIFY(!f->Open());
        QVERIFY(!dialogs.actRan);
        verifyReset();
        QCOMPARE(dialogs.messages, QStringList());
    }

    // The first statement names a table that does not exist. The second is valid SQL but returns
    // eleven fields.
    void preparationFailuresAreSwallowed_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("sql");
        for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres}) {
            const QString tag = QLatin1Char('/') + QLatin1String(testdb::backendName(b));
            QTest::newRow(qPrintable("unknown table" + tag)) << int(b) << "SELECT \"NOME\" FROM nao_existe";
            QTest::newRow(qPrintable("more fields than columns" + tag))
                << int(b)
                << "SELECT 1 AS \"A\", 2 AS \"B\", 3 AS \"C\", 4 AS \"D\", 5 AS \"E\", 6 AS \"F\", 7 AS \"G\","
                   " 8 AS \"H\", 9 AS \"I\", 10 AS \"J\", 11 AS \"K\" FROM pessoa";
        }
    }
    void preparationFailuresAreSwallowed()
    {
        QFETCH(QString, sql);
        m_fx.use(testdb::currentBackend());
        ScriptedDialogs dialogs;
        f->parametrosPesquisa.Sql = sql;
        // The first statement has a single field, so the usual default of 2 would point past it.
        f->parametrosPesquisa.DefaultField = 1;
        // The null pointer is the only sign the caller gets: no window appears and no message is
        // shown.
        QVERIFY(!f->Open());
        QVERIFY(!dialogs.actRan);
        verifyReset();
        QCOMPARE(dialogs.messages, QStringList());
    }

    void predicadoQuotesTheValue()
    {
        // The value is trimmed, its quote doubled and a percent sign put on both sides, so " d'a "
        // becomes %d''a%. The blank at the end of the result is part of the expected text.
        QCOMPARE(f->Predicado(QStringLiteral("Contendo"), QStringLiteral(" d'a ")), QStringLiteral("LIKE '%d''a%' ESCAPE '!' "));
        QCOMPARE(f->Predicado(QStringLiteral("Iniciado"), QStringLiteral("x")), QStringLiteral("LIKE 'x%' ESCAPE '!' "));
        QCOMPARE(f->Predicado(QStringLiteral("Finalizado"), QStringLiteral("x")), QStringLiteral("LIKE '%x' ESCAPE '!' "));
        // Comparison operators take the quoted value without percent signs or ESCAPE. The three
        // quotes at the start are the opening one and the doubled one from the value.
        QCOMPARE(f->Predicado(QStringLiteral("<>"), QStringLiteral("'; --")), QStringLiteral("<> '''; --' "));
        // The operator goes into the SQL as text, so one that is not known is refused with an
        // exception instead of being copied in.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f->Predicado(QStringLiteral("= 1 OR 1 ="), QStringLiteral("1")));
    }
};

// The QApplication made here is needed for the mouse clicks, the focus changes and the grabbed
// image.
QTEST_MAIN(TstPesquisaGlobal5Report)
#include "tst_pesquisaglobal5report.moc"
