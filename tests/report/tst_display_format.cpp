/*
 * Feeds patterns and values to DisplayFormat and compares the printed text with the expected one.
 * formats_data() holds the cases as table rows, which formats() fetches one at a time, so a new
 * case needs no new code. The separators come from the current FormatSettings, state that the
 * tests share: it is reset before each run, and separatorsFollowTheSettings() changes it to show
 * that a pattern does not fix the characters printed.
 */
#include "report/DisplayFormat.h"
#include "report/FormatSettings.h"
#include "report/MemoryPipeline.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

using report::DisplayFormat;
using report::FormatSettings;

class DisplayFormatTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each data row, so the separators set
    // by separatorsFollowTheSettings() cannot reach another case.
    void init() { FormatSettings::setCurrent(FormatSettings::brazilian()); }

    void formats_data();
    void formats();
    void separatorsFollowTheSettings();
};

void DisplayFormatTest::formats_data()
{
    // The order and types of the columns must match the rows below and the QFETCH calls in
    // formats(). Bare literals fit the QString columns because QTestData converts const char* to
    // QString.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QString>("expected");

    const QString amount = QStringLiteral("#,0.00;-#,0.00");
    QTest::newRow("amount") << amount << QVariant(1234.56) << QString() << "1.234,56";
    QTest::newRow("negative amount") << amount << QVariant(-1234.56) << QString() << "-1.234,56";
    QTest::newRow("millions") << amount << QVariant(1234567.891) << QString() << "1.234.567,89";
    // The double nearest to 1.005 lies just below it, so rounding the binary value would give
    // 1,00.
    QTest::newRow("half away from zero on the decimal text") << amount << QVariant(1.005) << QString() << "1,01";
    QTest::newRow("2.675 is 2,68, not its binary 2,67") << amount << QVariant(2.675) << QString() << "2,68";
    QTest::newRow("negative half") << amount << QVariant(-0.125) << QString() << "-0,13";
    // Rounding adds a digit here, so the grouping has to be worked out on the rounded number.
    QTest::newRow("carry into thousands") << amount << QVariant(999.995) << QString() << "1.000,00";
    // The sign must follow the rounded result: -0.001 at two places is 0.00, which the negative
    // section would print as -0,00.
    QTest::newRow("negative rounding to zero has no sign") << amount << QVariant(-0.001) << QString() << "0,00";
    QTest::newRow("zero") << amount << QVariant(0.0) << QString() << "0,00";
    QTest::newRow("whole number") << amount << QVariant(qlonglong(1000000)) << QString() << "1.000.000,00";
    // The double alone would give 2,34; expecting 2,35 shows that the exact text wins over the
    // value.
    QTest::newRow("exact decimal text") << amount << QVariant(2.344999) << QStringLiteral("2.345") << "2,35";
    QTest::newRow("exact negative decimal") << amount << QVariant() << QStringLiteral("-1234.565") << "-1.234,57";
    // A typed null converts to 0.0, so without a check for null it would print as 0,00.
    QTest::newRow("null prints nothing") << amount << QVariant(QMetaType(QMetaType::Double)) << QString() << "";
    QTest::newRow("invalid prints nothing") << amount << QVariant() << QString() << "";
    QTest::newRow("text keeps its text") << amount << QVariant(QStringLiteral("12")) << QString() << "12";

    const QString rate3 = QStringLiteral("#,0.000%;-#,0.000%");
    QTest::newRow("rate three decimals, % never scales") << rate3 << QVariant(12.3456) << QString() << "12,346%";
    QTest::newRow("negative rate") << rate3 << QVariant(-0.5) << QString() << "-0,500%";
    const QString rate2 = QStringLiteral("#,0.00%;-#,0.00%");
    QTest::newRow("rate two decimals") << rate2 << QVariant(12.3456) << QString() << "12,35%";
    QTest::newRow("rate thousands") << rate2 << QVariant(1234.5) << QString() << "1.234,50%";

    // The comma switches grouping on although no digit place stands before it, and is not printed
    // itself.
    QTest::newRow("count with a caption") << "Total:,0" << QVariant(qlonglong(1234)) << QString() << "Total:1.234";
    QTest::newRow("count zero") << "Total:,0" << QVariant(0) << QString() << "Total:0";
    QTest::newRow("rounded count") << "Total:,0" << QVariant(1234.5) << QString() << "Total:1.235";
    // Sections run positive, negative, zero. The parentheses of the second one take the place of
    // the minus sign.
    QTest::newRow("own negative and zero sections") << "0.00;(0.00);'zero'" << QVariant(-5) << QString() << "(5,00)";
    QTest::newRow("zero section") << "0.00;(0.00);'zero'" << QVariant(0) << QString() << "zero";
    QTest::newRow("no negative section puts a minus first") << "Total:0" << QVariant(-7) << QString() << "-Total:7";
    QTest::newRow("optional digits") << "#.##" << QVariant(0.5) << QString() << ",5";
    QTest::newRow("optional digits trimmed") << "#,0.##" << QVariant(1500.1) << QString() << "1.500,1";

    QTest::newRow("short date") << "dd/mm/yyyy" << QVariant(QDate(2024, 3, 5)) << QString() << "05/03/2024";
    QTest::newRow("date and time") << "dd/mm/yyyy h:nn" << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7))) << QString()
                                   << "05/03/2024 14:07";
    QTest::newRow("single-digit hour") << "dd/mm/yyyy h:nn" << QVariant(QDateTime(QDate(2024, 12, 31), QTime(9, 5))) << QString()
                                       << "31/12/2024 9:05";
    // Read as a month, mm would print 01 here.
    QTest::newRow("m after h is minutes") << "hh:mm" << QVariant(QDateTime(QDate(2024, 1, 1), QTime(8, 30))) << QString()
                                          << "08:30";
    QTest::newRow("month names") << "d 'de' mmmm 'de' yyyy" << QVariant(QDate(2024, 3, 5)) << QString() << "5 de março de 2024";

    QTest::newRow("no pattern: date") << "" << QVariant(QDate(2024, 3, 5)) << QString() << "05/03/2024";
    QTest::newRow("no pattern: date with time")
        << "" << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 1))) << QString() << "05/03/2024 10:00:01";
    // As a double the sum is 0.30000000000000004; the printed text must not show that tail.
    QTest::newRow("no pattern: double") << "" << QVariant(0.1 + 0.2) << QString() << "0,3";
    QTest::newRow("no pattern: integer") << "" << QVariant(qlonglong(-42)) << QString() << "-42";
    QTest::newRow("no pattern: exact decimal, as a number field shows it")
        << "" << QVariant() << QStringLiteral("10.50") << "10,5";
    QTest::newRow("no pattern: text") << "" << QVariant(QStringLiteral("ICMS")) << QString() << "ICMS";
}

void DisplayFormatTest::formats()
{
    QFETCH(QString, pattern);
    QFETCH(QVariant, value);
    QFETCH(QString, exact);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat(pattern).format(value, exact), expected);
}

void DisplayFormatTest::separatorsFollowTheSettings()
{
    FormatSettings us = FormatSettings::brazilian();
    us.decimalSeparator = QLatin1Char('.');
    us.thousandSeparator = QLatin1Char(',');
    us.dateSeparator = QLatin1Char('-');
    FormatSettings::setCurrent(us);
    // The comma and dot in the pattern mark places; the settings choose the characters printed
    // there.
    QCOMPARE(DisplayFormat(QStringLiteral("#,0.00;-#,0.00")).format(-1234.5), QStringLiteral("-1,234.50"));
    QCOMPARE(DisplayFormat(QStringLiteral("dd/mm/yyyy")).format(QDate(2024, 3, 5)), QStringLiteral("05-03-2024"));
}

QTEST_GUILESS_MAIN(DisplayFormatTest)
#include "tst_display_format.moc"
