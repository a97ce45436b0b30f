/*
 * Runs two text parsers with no database behind them: the scanner that finds named binds in a
 * statement, and the reader of NAME=value lines. The scanner is driven by a table, where a row
 * holds a statement, the same text with its binds turned into question marks, and the names
 * expected in order of occurrence. The parameter list is read from one text, queried by name and
 * written back to be compared with its source.
 */
#include "db/BindScanner.h"
#include "db/ParamList.h"

#include <QTest>

using namespace db;

class TstBindScanner : public QObject {
    Q_OBJECT
private slots:
    void scan_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("positional");
        QTest::addColumn<QStringList>("names");
        // clang-format off
        QTest::newRow("repeated and cased") << "select :ano, :Ano, :MES from t where x = :ano"
                                            << "select ?, ?, ? from t where x = ?"
                                            << QStringList{"ANO", "ANO", "MES", "ANO"};
        QTest::newRow("numbered") << "select f(:1) from dual" << "select f(?) from dual" << QStringList{"1"};
        // The doubled quote keeps the literal going, so :x is still text; only :sim, after the
        // closing quote, counts.
        QTest::newRow("literal") << "select ':nao', 'it''s :x' , :sim" << "select ':nao', 'it''s :x' , ?"
                                 << QStringList{"SIM"};
        QTest::newRow("quoted identifier") << "select \"a:b\" from t where c = :c" << "select \"a:b\" from t where c = ?"
                                           << QStringList{"C"};
        // The line comment ends at the newline and the block comment at its closing mark, so :v
        // after both is a bind again.
        QTest::newRow("comments") << "select 1 -- :linha\n/* :bloco */ + :v" << "select 1 -- :linha\n/* :bloco */ + ?"
                                  << QStringList{"V"};
        QTest::newRow("cast") << "select :v::numeric, x::text" << "select ?::numeric, x::text" << QStringList{"V"};
        QTest::newRow("dollar body") << "do $$ begin x := :y; end $$; select :z" << "do $$ begin x := :y; end $$; select ?"
                                     << QStringList{"Z"};
        // A colon followed by an equals sign stays as it is, and the list of names is empty.
        QTest::newRow("assignment is no bind") << "a := 1" << "a := 1" << QStringList{};
        // clang-format on
    }
    void scan()
    {
        QFETCH(QString, sql);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        const ScannedStatement s = scanBinds(sql);
        QCOMPARE(s.positional, positional);
        // One name per marker, not per distinct name: the first row has four markers and expects
        // four upper-cased entries, ANO three times.
        QCOMPARE(s.occurrences, names);
    }

    void paramList()
    {
        const ParamList p = ParamList::fromText(QStringLiteral("USER NAME=x\r\nLANGUAGE=3\r\nuser name=y\r\nEMPTY=\r\n"));
        QCOMPARE(p.size(), 4);
        QCOMPARE(p.value(QStringLiteral("User Name")), QStringLiteral("x")); // first of the duplicates, any case
        QCOMPARE(p.value(QStringLiteral("LANGUAGE")), QStringLiteral("3"));
        QVERIFY(p.contains(QStringLiteral("EMPTY")));
        // An empty value is still an entry; contains() is what tells EMPTY from MISSING.
        QCOMPARE(p.value(QStringLiteral("EMPTY")), QString());
        QVERIFY(!p.contains(QStringLiteral("MISSING")));
        // Writing back keeps order, casing, duplicates and line ends.
        QCOMPARE(p.toText(), QStringLiteral("USER NAME=x\r\nLANGUAGE=3\r\nuser name=y\r\nEMPTY=\r\n"));
        QVERIFY(ParamList::fromText(QString()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstBindScanner)
#include "tst_bindscanner.moc"
