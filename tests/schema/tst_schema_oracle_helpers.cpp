// The Oracle behaviours the embedded engine gets as registered functions: decimal ROUND,
// TO_NUMBER, LAST_DAY and exact NUMBER arithmetic. The server has them natively, so these cases
// run on SQLite.

#include "FreshDatabase.h"
#include "SchemaTestSupport.h"

#include <QTest>

#include <memory>

using kavroserver::Backend;
using namespace schematest;

// One SQLite database and one connection serve every case, opened in initTestCase() and closed in
// cleanupTestCase(). helpers() evaluates the expressions of its table one at a time, and the last
// two slots create the temporary tables v and s, which exist on this connection alone.
class TestSchemaOracleHelpers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void helpers_data();
    void helpers();
    void roundsInsideQueries();
    void sumsExactly();

private:
    std::unique_ptr<FreshDatabase> m_fresh;
    QSqlDatabase m_db;
};

void TestSchemaOracleHelpers::initTestCase()
{
    m_fresh = std::make_unique<FreshDatabase>(Backend::Sqlite);
    QVERIFY2(m_fresh->ok(), qPrintable(m_fresh->error()));
    m_db = m_fresh->open();
    QVERIFY(m_db.isOpen());
}

void TestSchemaOracleHelpers::cleanupTestCase()
{
    // QSqlDatabase is a shared handle, so the member is emptied first: no copy may still refer to
    // the connection when the object that opened it goes away.
    m_db = QSqlDatabase();
    m_fresh.reset();
}

void TestSchemaOracleHelpers::helpers_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected"); // a double, an integer, a text, or null
    QTest::addColumn<QString>("error");     // expected error text instead of a value

    // An invalid QVariant, for which isNull() holds, so helpers() takes its null branch.
    const QVariant null;
    // The type of `expected` is part of the expectation: a qint64 demands an integer from SQL, a
    // double demands a real.
    auto value = [](const char* name, const char* expr, QVariant expected) {
        QTest::newRow(name) << QString::fromLatin1(expr) << expected << QString();
    };
    // The non-empty error text selects the failure branch in helpers(), which returns before the
    // empty `expected` could be taken for a null result.
    auto failure = [](const char* name, const char* expr, const char* error) {
        QTest::newRow(name) << QString::fromLatin1(expr) << QVariant() << QString::fromUtf8(error);
    };

    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00. The expected 1.01 needs the decimal that the double stands for.
    value("round 1.005 to cents", "ora_round(1.005, 2)", 1.01);
    value("round -2.675 to cents", "ora_round(-2.675, 2)", -2.68);
    value("round 2.5", "ora_round(2.5, 0)", 3.0);
    // Ties go away from zero, so -2.5 becomes -3. Without the second argument the rounding is to
    // whole numbers.
    value("round -2.5", "ora_round(-2.5)", -3.0);
    value("round 2.4999", "ora_round(2.4999)", 2.0);
    value("round 0.0025 to 3", "ora_round(0.0025, 3)", 0.003);
    value("round sum noise", "ora_round(0.1 + 0.2, 1)", 0.3);
    // The value must be rounded once: going through 1.005 first would give 1.01.
    value("round 1.0049999 stays below", "ora_round(1.0049999, 2)", 1.0);
    value("round to tens", "ora_round(1234.5, -1)", 1230.0);
    // Negative places round left of the decimal point, and an integer argument keeps an integer
    // result: 1250 is halfway between 1200 and 1300 and goes up.
    value("round integer to hundreds", "ora_round(1250, -2)", qint64(1300));
    value("round negative integer", "ora_round(-1250, -2)", qint64(-1300));
    value("round integer to cents", "ora_round(5, 2)", qint64(5));
    value("round tiny to zero", "ora_round(0.004, 2)", 0.0);
    value("round 999.995", "ora_round(999.995, 2)", 1000.0);
    value("round text", "ora_round('2.345', 2)", 2.35);
    value("round null", "ora_round(NULL, 2)", null);
    value("round null places", "ora_round(1.5, NULL)", null);
    failure("round bad text", "ora_round('x', 2)", "ORA-01722: invalid number");

    value("to_number 00", "ora_to_number('00')", qint64(0));
    value("to_number 05", "ora_to_number('05')", qint64(5));
    value("to_number blanks", "ora_to_number(' 7 ')", qint64(7));
    value("to_number decimal", "ora_to_number('1.50')", 1.5);
    value("to_number negative", "ora_to_number('-3')", qint64(-3));
    // The exponent form comes back as a double even though its value is whole, unlike '05'.
    value("to_number exponent", "ora_to_number('1e3')", 1000.0);
    value("to_number number", "ora_to_number(12)", qint64(12));
    value("to_number empty is null", "ora_to_number('')", null);
    value("to_number null", "ora_to_number(NULL)", null);
    failure("to_number letters", "ora_to_number('abc')", "ORA-01722: invalid number");
    failure("to_number comma", "ora_to_number('1,5')", "ORA-01722: invalid number");

    value("last_day leap February", "ora_last_day('2024-02-10')", QStringLiteral("2024-02-29 00:00:00"));
    value("last_day February", "ora_last_day('2023-02-01 13:00:00')", QStringLiteral("2023-02-28 00:00:00"));
    // A time just before midnight must not push the date into January, and the result carries
    // midnight whatever the time given.
    value("last_day last second", "ora_last_day('2024-12-31 23:59:59')", QStringLiteral("2024-12-31 00:00:00"));
    value("last_day null", "ora_last_day(NULL)", null);
    failure("last_day month 13", "ora_last_day('2024-13-01')", "ORA-01861");
    failure("last_day day-first text", "ora_last_day('31/01/2024')", "ORA-01861");

    // Exact arithmetic: a result of at most 15 significant digits comes back as a double, a
    // longer one as its decimal text.
    value("mul_div half cent goes up", "dec_mul_div(0.03, 5, 6, 2)", 0.03);
    // The first two arguments are multiplied, divided by the third and rounded to the places in
    // the fourth: -0.03 x 5 / 6 is -0.025, a tie that goes away from zero to -0.03.
    value("mul_div negative half cent goes down", "dec_mul_div(-0.03, 5, 6, 2)", -0.03);
    value("mul_div divisor sign", "dec_mul_div(0.03, 5, -6, 2)", -0.03);
    // The quotient is about 344076910.98499982, so a calculation that loses its last digits could
    // see a tie and answer .99.
    value("mul_div just below a half cent", "dec_mul_div(34550147.85, 568.805, 57.116, 2)", 344076910.98);
    // Half of 999999999999.99 is 499999999999.995, a tie whose carry runs through every digit.
    value("mul_div tie near a million millions", "dec_mul_div(999999999999.99, 1, 2, 2)", 500000000000.0);
    value("mul_div unrounded exact", "dec_mul_div(0.03, 5, 6, 30)", 0.025);
    value("mul_div repeating kept as text", "dec_mul_div(1, 1, 3, 30)", QStringLiteral("0.333333333333333333333333333333"));
    value("mul_div double read at 15 digits", "dec_mul_div(0.1 + 0.2, 1, 1, 30)", 0.3);
    // Passed as text because a double cannot hold these 20 digits. The result has 19, so it stays
    // text too.
    value("mul_div of decimal text", "dec_mul_div('12345678901234567.891', 1, 1, 2)", QStringLiteral("12345678901234567.89"));
    value("mul_div zero", "dec_mul_div(0, 5, 6, 2)", 0.0);
    value("mul_div null", "dec_mul_div(NULL, 5, 6, 2)", null);
    failure("mul_div by zero", "dec_mul_div(1, 1, 0, 2)", "ORA-01476");
    failure("mul_div bad text", "dec_mul_div('x', 1, 1, 2)", "ORA-01722: invalid number");
    value("sub cents", "dec_sub(102275.88, 0.01)", 102275.87);
    value("sub noise", "dec_sub(0.1 + 0.2, 0.3)", 0.0);
    // Doubles of this size lie about 0.0001 apart, so subtracting them directly would not give a
    // clean 0.02.
    value("sub large", "dec_sub(1000000000000.01, 999999999999.99)", 0.02);
    value("sub null", "dec_sub(1, NULL)", null);
}

void TestSchemaOracleHelpers::helpers()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    QFETCH(QString, error);
    // The expression is pasted into the statement rather than bound, so SQLite itself types each
    // literal: 1250 is an integer, '2.345' a text.
    const Outcome r = run(m_db, QStringLiteral("SELECT ") + expression);
    if (!error.isEmpty()) {
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
        return;
    }
    QVERIFY2(r.ok, qPrintable(r.error));
    if (expected.isNull()) {
        QVERIFY(r.value.isNull());
        return;
    }
    switch (expected.metaType().id()) {
    case QMetaType::Double:
        QCOMPARE(r.value.metaType().id(), int(QMetaType::Double));
        // QCOMPARE allows doubles a relative difference of about one in 10^12, but an expected 0.0
        // needs an exact zero.
        QCOMPARE(r.value.toDouble(), expected.toDouble());
        break;
    case QMetaType::LongLong:
        QCOMPARE(r.value.metaType().id(), int(QMetaType::LongLong));
        QCOMPARE(r.value.toLongLong(), expected.toLongLong());
        break;
    default: QCOMPARE(r.value.toString(), expected.toString());
    }
}

// The helpers are plain SQL functions: they work over columns and in aggregates.
void TestSchemaOracleHelpers::roundsInsideQueries()
{
    QVERIFY(run(m_db, QStringLiteral("CREATE TEMP TABLE v (x REAL)")).ok);
    // Each value is half a cent and must go up: 0.11 + 0.21 + 0.31 + 1.12 = 1.75, while the
    // unrounded values add up to 1.73.
    for (double x : {0.105, 0.205, 0.305, 1.115})
        QVERIFY(run(m_db, QStringLiteral("INSERT INTO v VALUES (?)"), {x}).ok);
    const Outcome r = run(m_db, QStringLiteral("SELECT SUM(ora_round(x, 2)) FROM v"));
    QVERIFY2(r.ok, qPrintable(r.error));
    // SUM still adds doubles, hence the tolerance.
    QVERIFY2(qAbs(r.value.toDouble() - 1.75) < 1e-9, qPrintable(r.value.toString()));
}

// The exact sum adds the decimals the doubles stand for: a double sum of the same amounts drifts.
void TestSchemaOracleHelpers::sumsExactly()
{
    QVERIFY(run(m_db, QStringLiteral("CREATE TEMP TABLE s (x REAL)")).ok);
    QVERIFY(run(m_db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                                     "INSERT INTO s SELECT CASE WHEN i % 3 = 0 THEN -0.07 ELSE 1234.11 END FROM n"))
                .ok);
    const Outcome drift = run(m_db, QStringLiteral("SELECT SUM(x) FROM s"));
    QVERIFY(drift.ok);
    // Compared exactly on purpose: if the plain sum came out right, these rows would not show what
    // dec_sum adds.
    QVERIFY(drift.value.toDouble() != 24681500.0); // 20000 x 1234.11 - 10000 x 0.07
    const Outcome exact = run(m_db, QStringLiteral("SELECT dec_sum(x), dec_sum(NULL), dec_sum(CAST(x AS TEXT)) FROM s"));
    QVERIFY2(exact.ok, qPrintable(exact.error));
    QCOMPARE(exact.value.toDouble(), 24681500.0);
    // The largest amount is 1234.11, so no row passes the filter, and a sum over no rows is null
    // rather than 0.
    QVERIFY(run(m_db, QStringLiteral("SELECT dec_sum(x) FROM s WHERE x > 1e9")).value.isNull());
    // One aggregate takes an integer, a real and a text together: 1 + 2.5 + 0.25.
    QCOMPARE(run(m_db, QStringLiteral("SELECT dec_sum(v) FROM (SELECT 1 AS v UNION ALL SELECT 2.5 UNION ALL SELECT '0.25')"))
                 .value.toDouble(),
             3.75);
}

QTEST_GUILESS_MAIN(TestSchemaOracleHelpers)
#include "tst_schema_oracle_helpers.moc"
