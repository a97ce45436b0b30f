// The Oracle behaviours the embedded engine gets as registered functions: decimal ROUND,
// TO_NUMBER, LAST_DAY. The server has them natively, so these cases run on SQLite.

#include "FreshDatabase.h"
#include "SchemaTestSupport.h"

#include <QTest>

#include <memory>

using kavroserver::Backend;
using namespace schematest;

class TestSchemaOracleHelpers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void helpers_data();
    void helpers();
    void roundsInsideQueries();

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
    m_db = QSqlDatabase();
    m_fresh.reset();
}

void TestSchemaOracleHelpers::helpers_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected"); // a double, an integer, a text, or null
    QTest::addColumn<QString>("error");     // expected error text instead of a value

    const QVariant null;
    auto value = [](const char* name, const char* expr, QVariant expected) {
        QTest::newRow(name) << QString::fromLatin1(expr) << expected << QString();
    };
    auto failure = [](const char* name, const char* expr, const char* error) {
        QTest::newRow(name) << QString::fromLatin1(expr) << QVariant() << QString::fromUtf8(error);
    };

    value("round 1.005 to cents", "ora_round(1.005, 2)", 1.01);
    value("round -2.675 to cents", "ora_round(-2.675, 2)", -2.68);
    value("round 2.5", "ora_round(2.5, 0)", 3.0);
    value("round -2.5", "ora_round(-2.5)", -3.0);
    value("round 2.4999", "ora_round(2.4999)", 2.0);
    value("round 0.0025 to 3", "ora_round(0.0025, 3)", 0.003);
    value("round sum noise", "ora_round(0.1 + 0.2, 1)", 0.3);
    value("round 1.0049999 stays below", "ora_round(1.0049999, 2)", 1.0);
    value("round to tens", "ora_round(1234.5, -1)", 1230.0);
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
    value("to_number exponent", "ora_to_number('1e3')", 1000.0);
    value("to_number number", "ora_to_number(12)", qint64(12));
    value("to_number empty is null", "ora_to_number('')", null);
    value("to_number null", "ora_to_number(NULL)", null);
    failure("to_number letters", "ora_to_number('abc')", "ORA-01722: invalid number");
    failure("to_number comma", "ora_to_number('1,5')", "ORA-01722: invalid number");

    value("last_day leap February", "ora_last_day('2024-02-10')", QStringLiteral("2024-02-29 00:00:00"));
    value("last_day February", "ora_last_day('2023-02-01 13:00:00')", QStringLiteral("2023-02-28 00:00:00"));
    value("last_day last second", "ora_last_day('2024-12-31 23:59:59')", QStringLiteral("2024-12-31 00:00:00"));
    value("last_day null", "ora_last_day(NULL)", null);
    failure("last_day month 13", "ora_last_day('2024-13-01')", "ORA-01861");
    failure("last_day day-first text", "ora_last_day('31/01/2024')", "ORA-01861");
}

void TestSchemaOracleHelpers::helpers()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    QFETCH(QString, error);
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
        QCOMPARE(r.value.toDouble(), expected.toDouble());
        break;
    case QMetaType::LongLong:
        QCOMPARE(r.value.metaType().id(), int(QMetaType::LongLong));
        QCOMPARE(r.value.toLongLong(), expected.toLongLong());
        break;
    default:
        QCOMPARE(r.value.toString(), expected.toString());
    }
}

// The helpers are plain SQL functions: they work over columns and in aggregates.
void TestSchemaOracleHelpers::roundsInsideQueries()
{
    QVERIFY(run(m_db, QStringLiteral("CREATE TEMP TABLE v (x REAL)")).ok);
    for (double x : {0.105, 0.205, 0.305, 1.115})
        QVERIFY(run(m_db, QStringLiteral("INSERT INTO v VALUES (?)"), {x}).ok);
    const Outcome r = run(m_db, QStringLiteral("SELECT SUM(ora_round(x, 2)) FROM v"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY2(qAbs(r.value.toDouble() - 1.75) < 1e-9, qPrintable(r.value.toString()));
}

QTEST_GUILESS_MAIN(TestSchemaOracleHelpers)
#include "tst_schema_oracle_helpers.moc"
