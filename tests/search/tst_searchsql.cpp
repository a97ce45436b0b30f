/*
 * Compares exact strings and offsets from the functions that turn user text into SQL, so even a
 * trailing blank counts. The data-driven tests pair a _data function, which declares columns and
 * rows, with a test of the same base name that runs once per row. Literals and operators are
 * checked first, then whole WHERE lines, then finding clauses in a statement and swapping marked
 * lines in a list. No test depends on another's state.
 */
#include "search/Predicado.h"
#include "search/SqlText.h"
#include "search/WrapperStatement.h"

#include <QTest>

using namespace search;

// How the search dialogs spell user text into statements, and how they find a statement's own
// clauses; no database involved.
class TstSearchSql : public QObject {
    Q_OBJECT
private slots:
    void quoting()
    {
        // A delimiter inside the text is doubled, so it cannot end the quoted part: a"b becomes
        // "a""b".
        QCOMPARE(quotedIdentifier(QStringLiteral("NOME")), QStringLiteral("\"NOME\""));
        QCOMPARE(quotedIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
        QCOMPARE(stringLiteral(QStringLiteral("it's")), QStringLiteral("'it''s'"));
        QCOMPARE(trimBlanks(QStringLiteral("\t x y \r\n")), QStringLiteral("x y"));
    }

    void predicado_data()
    {
        // Row values are matched to these columns by position, and their types must agree with the
        // QFETCH calls in the test.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("contains") << "Contendo" << "  ab " << "LIKE '%ab%' ESCAPE '!' ";
        QTest::newRow("starts") << "Iniciado" << "ab" << "LIKE 'ab%' ESCAPE '!' ";
        QTest::newRow("ends") << "Finalizado" << "ab" << "LIKE '%ab' ESCAPE '!' ";
        // An empty value still gives a valid pattern; '%%' matches any text but not NULL.
        QTest::newRow("empty contains") << "Contendo" << "" << "LIKE '%%' ESCAPE '!' ";
        // The pattern declares ! as its escape character, so a literal ! has to be written twice;
        // a single one would escape the b.
        QTest::newRow("escape character doubled") << "Contendo" << "a!b" << "LIKE '%a!!b%' ESCAPE '!' ";
        QTest::newRow("backslash plain") << "Finalizado" << "a\\" << "LIKE '%a\\' ESCAPE '!' ";
        // A comparison has no ESCAPE clause, so doubling ! here would change the value being
        // compared.
        QTest::newRow("escape character not doubled in a comparison") << "=" << "a!b" << "= 'a!b' ";
        QTest::newRow("comparison") << ">=" << "10" << ">= '10' ";
        QTest::newRow("quote doubled") << "=" << "O'NEIL" << "= 'O''NEIL' ";
        // Each of the four quotes in the value is doubled, leaving only the outermost pair as
        // delimiters.
        QTest::newRow("breakout stays inside") << "<>" << "x' OR 'a'='a" << "<> 'x'' OR ''a''=''a' ";
        // clang-format on
    }
    void predicado()
    {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(Predicado(op, value), expected);
    }

    void unknownOperatorRefused()
    {
        // The operator goes into the statement unquoted, so text that is not a known operator must
        // throw rather than be passed through.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Predicado(QStringLiteral("LIKE '%' OR 1=1 --"), QString()));
    }

    void filterLineByBackend()
    {
        // Column and value are folded together: Upper() around the name needs 'a' turned into 'A',
        // or the two could not match.
        QCOMPARE(filterLine(CaseMode::Upper, quotedIdentifier(QStringLiteral("NO\"ME")), QStringLiteral("Contendo"),
                            QStringLiteral("a"), db::Backend::Sqlite),
                 QStringLiteral("WHERE Upper(\"NO\"\"ME\") LIKE '%A%' ESCAPE '!' "));
        QCOMPARE(filterLine(CaseMode::Lower, quotedIdentifier(QStringLiteral("N")), QStringLiteral("="), QStringLiteral("A"),
                            db::Backend::Postgres),
                 QStringLiteral("WHERE Lower(CAST(\"N\" AS TEXT)) = 'a' "));
        // Exact mode adds neither function nor cast, even on Postgres, so the column is compared
        // in its own type.
        QCOMPARE(filterLine(CaseMode::Exact, quotedIdentifier(QStringLiteral("N")), QStringLiteral("<"), QStringLiteral("A"),
                            db::Backend::Postgres),
                 QStringLiteral("WHERE \"N\" < 'A' "));
    }

    void clauseKeywords_data()
    {
        // Offsets count from 0, -1 means absent, and orderByEnd is one past BY: 28 + 8 = 36 in the
        // first row.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("where");
        QTest::addColumn<int>("orderBy");
        QTest::addColumn<int>("orderByEnd");
        QTest::newRow("both") << "select a from t where x = 1 order by a" << 16 << 28 << 36;
        QTest::newRow("none") << "select somewhere, orderby from t" << -1 << -1 << -1;
        // The end cannot be taken as start plus 8: the line break and two blanks put it at 16 + 11
        // = 27.
        QTest::newRow("upper case, line break between") << "SELECT * FROM T ORDER\r\n  BY A" << -1 << 16 << 27;
        QTest::newRow("quoted name, literal, comments")
            << "select \"where\", 'order by' from t -- where\n/* order by */ where 1=1" << 58 << -1 << -1;
        // Only the outer WHERE counts; both clauses inside the parentheses belong to the subquery.
        QTest::newRow("parentheses") << "select * from (select a from t where b = 1 order by a) x where a > 0" << 57 << -1 << -1;
    }
    void clauseKeywords()
    {
        QFETCH(QString, statement);
        QFETCH(int, where);
        QFETCH(int, orderBy);
        QFETCH(int, orderByEnd);
        const ClauseKeywords k = findClauseKeywords(statement);
        QCOMPARE(int(k.where), where);
        QCOMPARE(int(k.orderBy), orderBy);
        QCOMPARE(int(k.orderByEnd), orderByEnd);
    }

    void markerLinesReplaced()
    {
        // With no line after its marker yet, the first call inserts one; later calls overwrite
        // that line, so the list stops growing.
        QStringList lines{"SELECT * FROM (", "x", ")", kFilterMarker, kOrderMarker};
        replaceFilter(lines, QStringLiteral("WHERE 1"));
        QCOMPARE(lines, (QStringList{"SELECT * FROM (", "x", ")", kFilterMarker, "WHERE 1", kOrderMarker}));
        replaceOrdering(lines, QStringLiteral("ORDER BY \"A\""));
        // This filter carries comment text of its own, and the next call must still replace it as
        // one ordinary line.
        replaceFilter(lines, QStringLiteral("WHERE 2 /* Clausula WHERE */"));
        replaceFilter(lines, QStringLiteral("WHERE 3"));
        replaceOrdering(lines, QStringLiteral("ORDER BY \"B\""));
        QCOMPARE(lines, (QStringList{"SELECT * FROM (", "x", ")", kFilterMarker, "WHERE 3", kOrderMarker, "ORDER BY \"B\""}));
    }
};

QTEST_MAIN(TstSearchSql)
#include "tst_searchsql.moc"
