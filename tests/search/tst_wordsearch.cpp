/*
 * Drives two modal lookup dialogs with simulated keys and clicks, then checks the statement they
 * built, the rows they show and the value they return. A test selects a backend through m_fx,
 * stores a callback in dialogs.act and calls open; the callback works the dialog before open
 * returns, and the test then checks the result. Both dialogs are created once and reused by all
 * tests, so text left in an edit field carries over. Field numbers given to open count from 1,
 * while grid columns and rows count from 0.
 */
#include "SearchTestKit.h"
#include "TestDatabases.h"

#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/WrapperStatement.h"

#include "grid/DataGrid.h"
#include "grid/QueryModel.h"
#include "ui/ModuleApp.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace searchtest;

// The two word-search lookups, each case on both members and both backends where it applies: the
// wrapper statement, searches and title clicks replacing only their own line, values that stay
// literals, the single-hit rule, ROWID, the search button and the two styles.
class TstWordSearch : public QObject {
    Q_OBJECT
    Fixture m_fx;

    static search::WordSearchDialog* dialog(int member)
    {
        // The cast gives both branches a common type, since the two globals point to different
        // classes derived from WordSearchDialog.
        return member == 2 ? static_cast<search::WordSearchDialog*>(F_PesquisaGlobal2) : F_PesquisaGlobal5;
    }
    template <typename T> static T* child(int member, const char* name) { return control<T>(dialog(member), name); }
    static grid::DataGrid* grid(int member) { return child<grid::DataGrid>(member, "DBGrid1"); }
    static QString searchButton(int member) { return member == 2 ? "B_Pesquisa" : "B_Localiza"; }

    static QVariant open(int member, const QString& sql, int resultField, int defaultField, int defaultOperator, pgStyle style,
                         const QString& orderField = QString())
    {
        // Member 2 has no initial ordering, so orderField is dropped for it and expectations that
        // depend on it must differ by member.
        if (member == 2)
            return F_PesquisaGlobal2->Open(sql, resultField, defaultField, defaultOperator, style);
        return F_PesquisaGlobal5->Open(sql, resultField, defaultField, defaultOperator, style, orderField);
    }

    // Picks an entry of a drop-down list with the keyboard.
    static void choose(QComboBox* list, const QString& text)
    {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        // Home selects entry 0, so the entry's index is the number of Down presses. Text that is
        // not in the list gives -1, hence no presses, and the comparison below reports it.
        for (int i = list->findText(text); i > 0; --i)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentText(), text);
    }

    // Picks column, operator and case mode as a person would, types the value and presses Enter.
    static void search(int member, const QString& column, const QString& op, const char* mode, const QString& value)
    {
        // After this returns, the dialog may already be closed: member 5 accepts a single hit by
        // itself. Callers that go on to use the dialog must allow for that.
        auto* columns = child<QComboBox>(member, "ComboBox1");
        auto* operators = child<QComboBox>(member, "ComboBox2");
        choose(columns, column);
        choose(operators, op);
        QTest::mouseClick(child<QRadioButton>(member, mode), Qt::LeftButton);
        auto* edit = child<QLineEdit>(member, "Word_Search");
        edit->setFocus();
        // The field keeps its text between searches, so without clearing, the new value would be
        // added to the old one.
        clearEdit(edit);
        typeInto(edit, value);
        press(dialog(member), Qt::Key_Return);
    }

    static void addMemberBackendRows()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<int>("backend");
        // Two members on two backends give four rows. The enum is stored as int to match the
        // declared column and is cast back in each test.
        for (const int m : {2, 5})
            for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres})
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(m).arg(testdb::backendName(b)))) << m << int(b);
    }

    // Field 1 is CODIGO, 2 is NOME and 3 is CIDADE. The fixed ordering makes row positions
    // predictable when the wrapper adds no ordering of its own.
    static inline const QString kInner = QStringLiteral(
        "SELECT \"CODIGO\", \"NOME\", \"CIDADE\" FROM pessoa ORDER BY \"CODIGO\"");

private slots:
    void initTestCase()
    {
        // The tests reach the dialogs through these globals, so both must exist before the first
        // test runs.
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
        ui::ModuleApp::instance().adopt(F_PesquisaGlobal2);
        ui::ModuleApp::instance().adopt(F_PesquisaGlobal5);
    }
    void cleanupTestCase()
    {
        delete F_PesquisaGlobal2;
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal2 = nullptr;
        F_PesquisaGlobal5 = nullptr;
    }
    // Qt Test calls this after every data row, also when a check has failed and returned early, so
    // each use() of a backend is followed by a release.
    void cleanup() { m_fx.release(); }

    void openWrapsAndPreselects_data() { addMemberBackendRows(); }
    void openWrapsAndPreselects()
    {
        QFETCH(int, member);
        QFETCH(int, backend);
        m_fx.use(db::Backend(backend));
        ScriptedDialogs dialogs;
        search::WordSearchDialog* d = dialog(member);
        // Descending order puts a different row first than ordering by NOME does, so the first row
        // shown tells whether the wrapper's own ordering took effect.
        const QString inner = QStringLiteral("SELECT \"CODIGO\", \"NOME\" FROM pessoa ORDER BY \"CODIGO\" DESC");
        QStringList wrapper{QStringLiteral("SELECT * FROM ("), inner, search::wrapperCloseLine(db::Backend(backend)),
                            search::kFilterMarker, search::kOrderMarker};
        // Only member 5 adds a sixth line at opening, built from the orderField passed below.
        if (member == 5)
            wrapper << QStringLiteral("ORDER BY \"NOME\"");
        // The callback must be set before open is called. A check that fails inside it leaves only
        // the callback and skips the closing key press; the checks after open still follow.
        dialogs.act = [&](QDialog* shown) {
            QCOMPARE(d->Query.sql(), wrapper);
            auto* columns = child<QComboBox>(member, "ComboBox1");
            QCOMPARE(columns->count(), 2);
            QCOMPARE(columns->currentText(), QStringLiteral("NOME"));
            // The same defaultOperator, 1, selects a different operator in each member, so the
            // number cannot be carried over from one to the other.
            QCOMPARE(child<QComboBox>(member, "ComboBox2")->currentText(),
                     member == 2 ? QStringLiteral("Contendo") : QStringLiteral("Iniciado"));
            auto* edit = child<QLineEdit>(member, "Word_Search");
            QCOMPARE(shown->focusWidget(), edit);
            // Member 5 selects the old text on opening, so the first key typed replaces it.
            if (member == 5)
                QCOMPARE(edit->selectedText(), QStringLiteral("left over"));
            // The initial ordering column of the later member orders the rows.
            QCOMPARE(shownColumn(grid(member), QStringLiteral("NOME")).first(),
                     member == 5 ? QStringLiteral("ANA SILVA") : QStringLiteral("Fabio Lima"));
            press(d, Qt::Key_Escape);
        };
        child<QLineEdit>(member, "Word_Search")->setText(QStringLiteral("left over"));
        // The blanks around NOME must be trimmed before quoting, or the ordering would name a
        // column that does not exist. Leaving with Escape gives a null result.
        QVERIFY(open(member, inner, 1, 2, 1, pgWordSearch, QStringLiteral(" NOME ")).isNull());
        QVERIFY(dialogs.actRan);
        QVERIFY(!dialogs.leftOpen);
        QVERIFY(!d->Query.isOpen());
        QCOMPARE(dialogs.messages, QStringList());
    }

    void searchAndTitleClickKeepEachOther_data() { addMemberBackendRows(); }
    void searchAndTitleClickKeepEachOther()
    {
        QFETCH(int, member);
        QFETCH(int, backend);
        m_fx.use(db::Backend(backend));
        ScriptedDialogs dialogs;
        search::WordSearchDialog* d = dialog(member);
        const bool pg = db::Backend(backend) == db::Backend::Postgres;
        // Upper and Lower work on text, so on Postgres the column is cast first; the expected line
        // has to follow the backend.
        const QString nome = pg ? QStringLiteral("CAST(\"NOME\" AS TEXT)") : QStringLiteral("\"NOME\"");
        const QString cidade = pg ? QStringLiteral("CAST(\"CIDADE\" AS TEXT)") : QStringLiteral("\"CIDADE\"");
        dialogs.act = [&](QDialog* shown) {
            // The first three lines are the opening, the inner statement and the closing line.
            // Comparing them with this copy later shows that a search leaves them alone.
            const QStringList head = d->Query.sql().mid(0, 3);
            search(member, QStringLiteral("NOME"), QStringLiteral("Contendo"), "RadioMaiuscula", QStringLiteral("a"));
            QCOMPARE(d->Query.sql(), (head
                                      + QStringList{search::kFilterMarker, "WHERE Upper(" + nome + ") LIKE '%A%' ESCAPE '!' ",
                                                    search::kOrderMarker}));
            QCOMPARE(grid(member)->queryModel()->rowCount(), 6);
            // A single-hit dialog ends a search with several rows silently, before the focus moves.
            QCOMPARE(shown->focusWidget(),
                     member == 2 ? static_cast<QWidget*>(grid(member)) : child<QLineEdit>(member, "Word_Search"));

            // Grid column 2 is CIDADE. The five opening lines plus one filter and one ordering
            // make seven, with the filter at index 4 and the ordering at index 6.
            clickTitle(grid(member), 2);
            QCOMPARE(d->Query.sql().size(), 7);
            QCOMPARE(d->Query.sql().at(4), "WHERE Upper(" + nome + ") LIKE '%A%' ESCAPE '!' ");
            QCOMPARE(d->Query.sql().at(6), QStringLiteral("ORDER BY \"CIDADE\""));

            // The new filter replaces the old one while the ordering by CIDADE stays. "Ta" is
            // lowered to "ta" to match the Lower() around the column.
            search(member, QStringLiteral("CIDADE"), QStringLiteral("Contendo"), "RadioMinuscula", QStringLiteral("Ta"));
            QCOMPARE(d->Query.sql(), (head
                                      + QStringList{search::kFilterMarker, "WHERE Lower(" + cidade + ") LIKE '%ta%' ESCAPE '!' ",
                                                    search::kOrderMarker, QStringLiteral("ORDER BY \"CIDADE\"")}));
            QCOMPARE(shownColumn(grid(member), QStringLiteral("CODIGO")), (QStringList{"2", "6"}));

            // A second title click must overwrite the ordering line: the size stays 7, where an
            // added line would make it 8.
            clickTitle(grid(member), 0);
            QCOMPARE(d->Query.sql().at(4), "WHERE Lower(" + cidade + ") LIKE '%ta%' ESCAPE '!' ");
            QCOMPARE(d->Query.sql().at(6), QStringLiteral("ORDER BY \"CODIGO\""));
            QCOMPARE(d->Query.sql().size(), 7);
            press(d, Qt::Key_Escape);
        };
        QVERIFY(open(member, kInner, 1, 2, 1, pgWordSearch).isNull());
        QVERIFY(!dialogs.leftOpen);
        QCOMPARE(dialogs.messages, QStringList());
    }

    void valuesStayLiterals_data()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("codes");
        // An empty code list means no row may match. A value that escaped its quotes would show
        // extra rows, change other lines or fail as SQL. The comparison with 6 uses the exact
        // mode, so CODIGO keeps its own type, while "ends with 5" has to treat it as text.
        const QList<std::tuple<const char*, QString, QString, QString, QString, QStringList>> cases{
            {"quote, exact", "NOME", "=", "RadioIdentico", "DAVI O'NEIL", {"4"}},
            {"quote, contains", "NOME", "Contendo", "RadioMaiuscula", "o'neil", {"4"}},
            {"number column as text", "CODIGO", "Finalizado", "RadioMaiuscula", "5", {"5"}},
            {"number column compared", "CODIGO", ">=", "RadioIdentico", "6", {"6"}},
            {"or breakout", "NOME", "Contendo", "RadioIdentico", "' OR '1'='1", {}},
            {"or breakout, equals", "NOME", "=", "RadioIdentico", "x' OR 'x'='x", {}},
            {"statement breakout", "NOME", "Contendo", "RadioMaiuscula", "x'; DELETE FROM pessoa; --", {}},
            {"comment breakout", "NOME", "Iniciado", "RadioIdentico", "*/ OR 1=1 /*", {}},
            {"marker text", "NOME", "Contendo", "RadioIdentico", "/* Clausula ORDER BY */", {}},
            {"bind text", "NOME", "Contendo", "RadioIdentico", ":WordSearch", {}},
        };
        // Ten cases on two members and two backends give 40 rows, each named member/backend/case.
        for (const int m : {2, 5})
            for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres})
                for (const auto& [name, column, op, mode, value, codes] : cases)
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(m).arg(testdb::backendName(b), name)))
                        << m << int(b) << column << op << mode << value << codes;
    }
    void valuesStayLiterals()
    {
        QFETCH(int, member);
        QFETCH(int, backend);
        QFETCH(QString, column);
        QFETCH(QString, op);
        QFETCH(QString, mode);
        QFETCH(QString, value);
        QFETCH(QStringList, codes);
        m_fx.use(db::Backend(backend));
        ScriptedDialogs dialogs;
        search::WordSearchDialog* d = dialog(member);
        // This text stays in place if the search closes the dialog before the rows can be read,
        // which keeps that outcome apart from an empty result.
        QStringList shownCodes{QStringLiteral("(closed)")};
        dialogs.act = [&](QDialog* shown) {
            const QStringList before = d->Query.sql();
            search(member, column, op, mode.toLatin1(), value);
            if (!shown->isVisible())
                return;
            const QStringList after = d->Query.sql();
            QCOMPARE(after.size(), before.size() + 1);
            QCOMPARE(after.mid(0, 4), before.mid(0, 4));
            QCOMPARE(after.mid(5), before.mid(4));
            shownCodes = shownColumn(grid(member), QStringLiteral("CODIGO"));
            // Return in the edit field would search again, so the grid needs the focus for the key
            // to accept the current row.
            grid(member)->setFocus();
            press(d, Qt::Key_Return);
        };
        const QVariant got = open(member, kInner, 1, 2, 1, pgWordSearch);
        QVERIFY(!dialogs.leftOpen);
        if (member == 5 && codes.size() == 1)
            QCOMPARE(shownCodes, QStringList{QStringLiteral("(closed)")}); // accepted by the search itself
        else
            QCOMPARE(shownCodes, codes);
        QCOMPARE(got.isNull(), codes.isEmpty());
        if (!codes.isEmpty())
            QCOMPARE(got.toString(), codes.first());
        // All six rows must still be there, which shows that the DELETE in one of the values was
        // only searched for.
        QCOMPARE(m_fx.scalar(QStringLiteral("SELECT COUNT(*) FROM pessoa")), 6);
        QCOMPARE(dialogs.messages, QStringList());
    }

    void singleHitRule_data()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVariant>("result");
        for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres}) {
            const QString tag = QLatin1Char('/') + QLatin1String(testdb::backendName(b));
            // The -1 is never compared: the callback returns as soon as it finds the dialog
            // closed, before it looks at the row count.
            QTest::newRow(qPrintable("5 one" + tag)) << 5 << int(b) << "ana" << false << -1 << QVariant(1);
            QTest::newRow(qPrintable("5 several" + tag)) << 5 << int(b) << "r" << true << 3 << QVariant();
            QTest::newRow(qPrintable("5 none" + tag)) << 5 << int(b) << "zz" << true << 0 << QVariant();
            // The same value that closes member 5 leaves member 2 open with its one row, and
            // Escape then gives a null result.
            QTest::newRow(qPrintable("2 one" + tag)) << 2 << int(b) << "ana" << true << 1 << QVariant();
        }
    }
    void singleHitRule()
    {
        QFETCH(int, member);
        QFETCH(int, backend);
        QFETCH(QString, value);
        QFETCH(bool, staysOpen);
        QFETCH(int, rows);
        QFETCH(QVariant, result);
        m_fx.use(db::Backend(backend));
        ScriptedDialogs dialogs;
        search::WordSearchDialog* d = dialog(member);
        dialogs.act = [&](QDialog* shown) {
            search(member, QStringLiteral("NOME"), QStringLiteral("Contendo"), "RadioMaiuscula", value);
            QCOMPARE(shown->isVisible(), staysOpen);
            if (!staysOpen)
                return;
            QCOMPARE(grid(member)->queryModel()->rowCount(), rows);
            if (rows > 0) {
                // After a search the query and the grid must agree on the first row, since the
                // current row decides what is accepted.
                QCOMPARE(d->Query.recNo(), 0);
                QCOMPARE(grid(member)->currentIndex().row(), 0);
            }
            press(d, Qt::Key_Escape);
        };
        const QVariant got = open(member, kInner, 1, 2, 1, pgWordSearch);
        // Null is compared first because a null QVariant converts to 0, which could pass for a
        // real code.
        QCOMPARE(got.isNull(), result.isNull());
        if (!result.isNull())
            QCOMPARE(got.toLongLong(), result.toLongLong());
        QVERIFY(!dialogs.leftOpen);
        QCOMPARE(dialogs.messages, QStringList()); // the silent end shows nothing
    }

    void rowIdColumn_data() { addMemberBackendRows(); }
    void rowIdColumn()
    {
        QFETCH(int, member);
        QFETCH(int, backend);
        m_fx.use(db::Backend(backend));
        ScriptedDialogs dialogs;
        const QString sql = QStringLiteral(
            "SELECT \"CODIGO\" AS \"ROWID\", \"NOME\", \"CIDADE\" FROM pessoa ORDER BY \"CODIGO\"");
        // Only member 5 hides a column named ROWID, both in the grid and in the column list; it
        // can still be the result field.
        const bool hidden = member == 5;
        dialogs.act = [&](QDialog*) {
            auto* columns = child<QComboBox>(member, "ComboBox1");
            QStringList entries;
            for (int i = 0; i < columns->count(); ++i)
                entries << columns->itemText(i);
            QCOMPARE(entries, (hidden ? QStringList{"NOME", "CIDADE"} : QStringList{"ROWID", "NOME", "CIDADE"}));
            // DefaultField counts ROWID in both.
            QCOMPARE(columns->currentText(), QStringLiteral("CIDADE"));
            QCOMPARE(grid(member)->isColumnHidden(0), hidden);
            // Searching runs the query again, so the column's hidden state has to be checked a
            // second time afterwards.
            search(member, QStringLiteral("NOME"), QStringLiteral("Contendo"), "RadioMaiuscula", QStringLiteral("a"));
            QCOMPARE(grid(member)->isColumnHidden(0), hidden);
            // Row 3 is the fourth record, with CODIGO 4. The click goes to column 1 because column
            // 0 is hidden in member 5. The value returned still comes from field 1, the ROWID
            // column.
            doubleClickCell(grid(member), 3, 1);
        };
        QCOMPARE(open(member, sql, 1, 3, 1, pgWordSearch).toLongLong(), 4);
        QVERIFY(!dialogs.leftOpen);
        QCOMPARE(dialogs.messages, QStringList());
    }

    void searchButtonAndStyles_data() { addMemberBackendRows(); }
    void searchButtonAndStyles()
    {
        QFETCH(int, member);
        QFETCH(int, backend);
        m_fx.use(db::Backend(backend));
        ScriptedDialogs dialogs;
        search::WordSearchDialog* d = dialog(member);
        auto* button = child<QToolButton>(member, searchButton(member).toLatin1());
        auto* edit = child<QLineEdit>(member, "Word_Search");
        // Text left by an earlier test would enable the button in member 5, so the field is
        // emptied before opening.
        edit->clear();
        dialogs.act = [&](QDialog*) {
            QCOMPARE(button->isEnabled(), member == 2);
            typeInto(edit, QStringLiteral("b"));
            QVERIFY(button->isEnabled());
            clearEdit(edit);
            QCOMPARE(button->isEnabled(), member == 2);
            // F3 searches with the button disabled; with an empty value every named row matches.
            press(d, Qt::Key_F3);
            // Even an empty value adds a filter line, giving 5 + 1 lines.
            QCOMPARE(d->Query.sql().size(), 6);
            QCOMPARE(grid(member)->queryModel()->rowCount(), 6);
            // The current row is still the first one, so accepting returns its second field, the
            // name.
            QTest::mouseClick(child<QToolButton>(member, "B_OK"), Qt::LeftButton);
        };
        QCOMPARE(open(member, kInner, 2, 2, 1, pgWordSearch).toString(), QStringLiteral("ANA SILVA"));

        // The list alone: no strip, no search key, Enter in the grid accepts.
        dialogs.act = [&](QDialog* shown) {
            QVERIFY(child<QFrame>(member, "Panel1")->isHidden());
            QVERIFY(button->isHidden());
            QVERIFY(!child<QAction>(member, "Pesquisar1")->isEnabled());
            QCOMPARE(shown->focusWidget(), grid(member));
            press(d, Qt::Key_F3);
            // F3 must add no filter here. Member 2 keeps its five opening lines, and member 5 has
            // a sixth only because orderField was given. The filter from the previous opening is
            // gone as well.
            QCOMPARE(d->Query.sql().size(), member == 5 ? 6 : 5);
            // Two steps down from row 0 reach row 2, the third record by CODIGO, whose name is
            // expected below.
            press(d, Qt::Key_Down);
            press(d, Qt::Key_Down);
            press(d, Qt::Key_Return);
        };
        QCOMPARE(open(member, kInner, 2, 2, 1, pgSingle, QStringLiteral("CODIGO")).toString(), QStringLiteral("CARLA DIAS"));
        QVERIFY(!dialogs.leftOpen);
        QCOMPARE(dialogs.messages, QStringList());
    }
};

QTEST_MAIN(TstWordSearch)
#include "tst_wordsearch.moc"
