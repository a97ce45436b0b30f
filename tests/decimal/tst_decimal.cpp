// The exact decimal every fiscal figure passes through: the embedded engine's decimal functions,
// the report engine's sums and formats and the filing's amounts all rely on these results.

#include "decimal/Decimal.h"

#include <QTest>

#include <stdexcept>

using decimal::Decimal;

namespace {

// Builds a table operand through parse, so the arithmetic slots depend on parsing being right;
// when many of them fail together, look at parses() first.
Decimal dec(const QString& text)
{
    const std::optional<Decimal> d = Decimal::parse(text.toStdString());
    // qFatal ends the whole run, so a typing slip in a table cannot pass for an arithmetic
    // failure, and the dereference below is reached only with a value.
    if (!d)
        qFatal("not a decimal in the test table: %s", qPrintable(text));
    return *d;
}

// Comparing by text also checks the scale: "1.0" and "1" are equal as Decimals but differ here, so
// a lost or added trailing zero fails the test.
QString text(const Decimal& d) { return QString::fromStdString(d.toString()); }

} // namespace

// Qt Test calls the slot named x_data first, then runs x once for each row it added. The two are
// tied only by that suffix and by the column names and types QFETCH asks for, so rename or retype
// both sides together.
class DecimalTest : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void readsStoredDoubles_data();
    void readsStoredDoubles();
    void readsDoublesAsTheyPrint();
    void rounds_data();
    void rounds();
    void trims_data();
    void trims();
    void adds_data();
    void adds();
    void sumsDecimalsNotDoubles();
    void sumsThatDoublesDrift();
    void productQuotient_data();
    void productQuotient();
    void divisionByZeroThrows();
    void compares_data();
    void compares();
    void significantDigits_data();
    void significantDigits();
    void units_data();
    void units();
    void displays_data();
    void displays();
    void toDouble_data();
    void toDouble();
};

// Accepted input keeps the scale it was written with: "-12.50" stays at two places and is not
// shortened to -12.5.
void DecimalTest::parses_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("amount") << "-12.50" << true << "-12.50";
    // The blanks are dropped and the exponent moves the point: 1 with five places gives 0.00001,
    // with no exponent left in the text.
    QTest::newRow("blanks around") << " 1e-5 " << true << "0.00001";
    QTest::newRow("point first") << ".5" << true << "0.5";
    QTest::newRow("point last") << "5." << true << "5";
    QTest::newRow("plus sign") << "+7" << true << "7";
    QTest::newRow("positive exponent") << "1.5e3" << true << "1500";
    QTest::newRow("exponent with plus") << "2E+2" << true << "200";
    // The exponent takes away only part of the scale: four fraction digits less two leaves 123.45.
    QTest::newRow("exponent inside the fraction") << "1.2345e2" << true << "123.45";
    // The sign goes but the two places stay, so a zero amount still prints as 0.00.
    QTest::newRow("negative zero has no sign") << "-0.00" << true << "0.00";
    QTest::newRow("leading zeros") << "000012.3" << true << "12.3";
    // Fifty digits fit neither a 64-bit nor a 128-bit integer, so the value has to survive whole
    // beyond the machine's integer sizes.
    QTest::newRow("fifty digits") << "12345678901234567890123456789012345678901234567890" << true
                                  << "12345678901234567890123456789012345678901234567890";
    QTest::newRow("long fraction") << "-0.000000000000000000000000000000000000000012" << true
                                   << "-0.000000000000000000000000000000000000000012";
    // From here on the text must be refused as a whole, with no reading of a valid beginning such
    // as the 12 in "12x". The expected column is left empty because parses() does not look at it
    // for these rows.
    QTest::newRow("letters after") << "12x" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("blank") << " " << false << "";
    QTest::newRow("sign alone") << "-" << false << "";
    QTest::newRow("point alone") << "." << false << "";
    QTest::newRow("exponent alone") << "e5" << false << "";
    QTest::newRow("exponent without digits") << "1e" << false << "";
    QTest::newRow("blank inside") << "1 2" << false << "";
    QTest::newRow("two signs") << "+-1" << false << "";
    QTest::newRow("two points") << "1..2" << false << "";
    QTest::newRow("fractional exponent") << "1e5.3" << false << "";
    // The comma that toBrazilian() writes is not accepted back: parse takes the point alone as
    // decimal separator.
    QTest::newRow("decimal comma") << "1,5" << false << "";
    // clang-format on
}

void DecimalTest::parses()
{
    QFETCH(QString, input);
    QFETCH(bool, valid);
    QFETCH(QString, expected);
    const std::optional<Decimal> d = Decimal::parse(input.toStdString());
    // A failed QCOMPARE returns from the slot, so the dereference below cannot meet an empty
    // optional.
    QCOMPARE(d.has_value(), valid);
    if (valid)
        QCOMPARE(text(*d), expected);
}

// A stored double is read at 15 significant digits, and the zeros left at the end of the fraction
// are dropped. 102275.87999999999 has 17 digits; at 15 it is 102275.880000000, hence 102275.88.
void DecimalTest::readsStoredDoubles_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("binary noise below 15 digits") << 102275.87999999999 << "102275.88";
    // The double sum is 0.30000000000000004; its stray digit lies past the fifteenth and
    // disappears.
    QTest::newRow("a sum's noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("half cent") << 1.005 << "1.005";
    QTest::newRow("negative cents") << -1234.56 << "-1234.56";
    QTest::newRow("whole") << 1000000.0 << "1000000";
    // 1e20 is above the range of a 64-bit integer (about 9.2e18), so a conversion that goes
    // through scaled integers cannot serve for it.
    QTest::newRow("beyond the cents' short way") << 1e20 << "100000000000000000000";
    QTest::newRow("small") << 1e-7 << "0.0000001";
    // Fifteen digits are kept and the last is rounded, so the sixes end in a 7.
    QTest::newRow("repeating") << 2.0 / 3.0 << "0.666666666666667";
    QTest::newRow("rate") << 12.0394 << "12.0394";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
}

void DecimalTest::readsStoredDoubles()
{
    QFETCH(double, stored);
    QFETCH(QString, expected);
    QCOMPARE(text(Decimal::fromStoredDouble(stored)), expected);
}

// The edit controls read a double as the shortest text that gives it back, or a long double at
// the digits they show.
void DecimalTest::readsDoublesAsTheyPrint()
{
    QCOMPARE(text(Decimal::fromDouble(0.1)), QStringLiteral("0.1"));
    // The same double gives 102275.88 through fromStoredDouble. Here all 17 digits stay, because
    // fewer would not give the same double back.
    QCOMPARE(text(Decimal::fromDouble(102275.87999999999)), QStringLiteral("102275.87999999999"));
    QCOMPARE(text(Decimal::fromDouble(1e21)), QStringLiteral("1000000000000000000000"));
    // The second argument counts significant digits, not decimals: six digits of 1234.5678 are
    // 1234.57.
    QCOMPARE(text(Decimal::fromLongDouble(1234.5678L, 6)), QStringLiteral("1234.57"));
    // The smallest 64-bit integer is written as a subtraction because its magnitude does not fit a
    // long long literal. For the same reason it cannot be negated in 64 bits, which makes it the
    // edge case for splitting off the sign.
    QCOMPARE(text(Decimal::fromInteger(-9223372036854775807LL - 1)), QStringLiteral("-9223372036854775808"));
    // The integer counts units of the last place: -123457 at scale 2 is -1234.57.
    QCOMPARE(text(Decimal::fromScaled(-123457, 2)), QStringLiteral("-1234.57"));
}

// Ties go away from zero on both sides, and the result has exactly the places asked for, padded
// with zeros if need be.
void DecimalTest::rounds_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("up") << "1.005" << 2 << "1.01";
    QTest::newRow("down") << "1.0049" << 2 << "1.00";
    QTest::newRow("negative away from zero") << "-1.005" << 2 << "-1.01";
    // A tie that tells the rules apart: rounding half to even would give 2.
    QTest::newRow("to whole") << "2.5" << 0 << "3";
    QTest::newRow("negative to whole") << "-2.5" << 0 << "-3";
    QTest::newRow("carry") << "9.999" << 2 << "10.00";
    QTest::newRow("padding") << "7" << 3 << "7.000";
    // The places count from the point after the exponent is applied: 1.5e-3 is 0.0015, a tie at
    // three places, so 0.002.
    QTest::newRow("exponent") << "1.5e-3" << 3 << "0.002";
    // The sign has to be dropped after rounding, since the input itself is not zero.
    QTest::newRow("tiny to zero has no sign") << "-0.0001" << 2 << "0.00";
    // Places below zero act as 0. Rounding to tens would give 10 instead of 13.
    QTest::newRow("negative places are none") << "12.5" << -1 << "13";
    QTest::newRow("every digit dropped") << "0.000000000000000000000000000000000000000009" << 2 << "0.00";
    // 38 nines and a half round up into a number of 39 digits, so the carry must be able to
    // lengthen the value.
    QTest::newRow("carry out of 38 digits") << "99999999999999999999999999999999999999.5" << 0
                                           << "100000000000000000000000000000000000000";
    QTest::newRow("long fraction") << "0.12345678901234567890123456789012345678901234565" << 46
                                   << "0.1234567890123456789012345678901234567890123457";
    // clang-format on
}

// rounded(places) and toString(places) must agree on every row, so the rounding rule cannot change
// in one of them alone.
void DecimalTest::rounds()
{
    QFETCH(QString, input);
    QFETCH(int, places);
    QFETCH(QString, expected);
    QCOMPARE(text(dec(input).rounded(places)), expected);
    QCOMPARE(QString::fromStdString(dec(input).toString(places)), expected);
}

void DecimalTest::trims_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("minDecimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("to none") << "10.500" << 0 << "10.5";
    QTest::newRow("keeps the minimum") << "10.500" << 2 << "10.50";
    QTest::newRow("never pads") << "10.5" << 3 << "10.5";
    // Only zeros after the point may go; removing these would turn 100 into 1.
    QTest::newRow("whole keeps its zeros") << "100" << 0 << "100";
    QTest::newRow("zero") << "0.000" << 1 << "0.0";
    QTest::newRow("long") << "123456789012345678901234567890123456789.1000" << 0 << "123456789012345678901234567890123456789.1";
}

void DecimalTest::trims()
{
    QFETCH(QString, input);
    QFETCH(int, minDecimals);
    QFETCH(QString, expected);
    QCOMPARE(text(dec(input).trimmed(minDecimals)), expected);
}

// Sums and differences take the larger scale of the two operands, products the sum of both:
// 102275.88 * 0.01 has 2 + 2 places, 1022.7588.
void DecimalTest::adds_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("product");
    // clang-format off
    QTest::newRow("cents") << "102275.88" << "0.01" << "102275.89" << "102275.87" << "1022.7588";
    // The product is 10^24 less 0.0001, so an error in any of its 28 digits shows.
    QTest::newRow("large amounts") << "1000000000000.01" << "999999999999.99" << "2000000000000.00" << "0.02"
                                   << "999999999999999999999999.9999";
    QTest::newRow("signs") << "-1.25" << "0.5" << "-0.75" << "-1.75" << "-0.625";
    QTest::newRow("to zero has no sign") << "-0.25" << "0.25" << "0.00" << "-0.50" << "-0.0625";
    QTest::newRow("past 38 digits") << "99999999999999999999999999999999999999" << "1"
                                    << "100000000000000000000000000000000000000"
                                    << "99999999999999999999999999999999999998"
                                    << "99999999999999999999999999999999999999";
    // The opposite crossing: the first operand has 39 digits and the sum only 38, so a long value
    // must also shrink correctly.
    QTest::newRow("back below 38 digits") << "100000000000000000000000000000000000000" << "-1"
                                          << "99999999999999999999999999999999999999"
                                          << "100000000000000000000000000000000000001"
                                          << "-100000000000000000000000000000000000000";
    // clang-format on
}

void DecimalTest::adds()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, sum);
    QFETCH(QString, difference);
    QFETCH(QString, product);
    QCOMPARE(text(dec(a) + dec(b)), sum);
    QCOMPARE(text(dec(a) - dec(b)), difference);
    QCOMPARE(text(dec(a) * dec(b)), product);
    // The compound operators are checked on one running value: adding b once and subtracting it
    // twice leaves a - b.
    Decimal running = dec(a);
    running += dec(b);
    QCOMPARE(text(running), sum);
    running -= dec(b);
    running -= dec(b);
    // Compared as Decimals, so by value and not by scale.
    QCOMPARE(running, dec(difference));
}

void DecimalTest::sumsDecimalsNotDoubles()
{
    // A default Decimal is the zero the sum starts from, and it adds no places of its own: the
    // total below reads 1.0, with the one place of 0.1.
    Decimal sum;
    for (int i = 0; i < 10; ++i)
        sum = sum + Decimal::fromDouble(0.1);
    QCOMPARE(text(sum), QStringLiteral("1.0"));
    sum = sum + dec(QStringLiteral("-1.25"));
    QCOMPARE(text(sum), QStringLiteral("-0.25"));
    QVERIFY(sum.isNegative());
    QCOMPARE(text(sum + dec(QStringLiteral("0.25"))), QStringLiteral("0.00"));
    QCOMPARE(text(-sum), QStringLiteral("0.25"));
    QCOMPARE(text(sum.abs()), QStringLiteral("0.25"));
}

// 30,000 amounts of 1234.11 and -0.07 as a database stores them: their double sum drifts
// (24681499.999990776), the decimals they stand for add up exactly.
void DecimalTest::sumsThatDoublesDrift()
{
    double drift = 0;
    Decimal sum;
    for (int i = 1; i <= 30000; ++i) {
        // Every third amount is the negative one: 20,000 * 1234.11 = 24,682,200.00 less 10,000 *
        // 0.07 = 700.00 gives 24,681,500.00.
        const double v = i % 3 == 0 ? -0.07 : 1234.11;
        drift += v;
        sum += Decimal::fromStoredDouble(v);
    }
    // Keeps the test meaningful: with amounts whose double sum happened to be exact, the Decimal
    // check would show no difference between the two.
    QVERIFY(drift != 24681500.0);
    QCOMPARE(text(sum), QStringLiteral("24681500.00"));
}

// The result is a * b / c rounded once, at the end, with ties away from zero. For 0.03 * 5 / 6 the
// exact quotient is 0.025, so two places give 0.03.
void DecimalTest::productQuotient_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("half cent goes up") << "0.03" << "5" << "6" << 2 << "0.03";
    QTest::newRow("negative half cent goes down") << "-0.03" << "5" << "6" << 2 << "-0.03";
    QTest::newRow("divisor sign") << "0.03" << "5" << "-6" << 2 << "-0.03";
    // The quotient is about 0.0000002 short of 344076910.985, so it must go down. Rounding an
    // already rounded quotient could turn it into a tie and give .99.
    QTest::newRow("just below a half cent") << "34550147.85" << "568.805" << "57.116" << 2 << "344076910.98";
    // Half of the amount is 499999999999.995, a tie whose carry runs through all the nines.
    QTest::newRow("tie near a million millions") << "999999999999.99" << "1" << "2" << 2 << "500000000000.00";
    QTest::newRow("unrounded exact") << "0.03" << "5" << "6" << 30 << "0.025000000000000000000000000000";
    QTest::newRow("repeating") << "1" << "1" << "3" << 30 << "0.333333333333333333333333333333";
    QTest::newRow("of a long text") << "12345678901234567.891" << "1" << "1" << 2 << "12345678901234567.89";
    QTest::newRow("zero") << "0" << "5" << "6" << 2 << "0.00";
    QTest::newRow("an average of twelve months at twenty places") << "123456.78" << "1" << "12" << 20
                                                                  << "10288.06500000000000000000";
    // 31 whole digits and 40 decimals make 71 digits, so neither the scaled dividend nor the
    // quotient fits 128 bits.
    QTest::newRow("forty places past 38 digits") << "1e30" << "7" << "3" << 40
        << "2333333333333333333333333333333.3333333333333333333333333333333333333333";
    // The first digit other than zero is at the 32nd decimal; the zeros before it must be written
    // out for the scale to be 45.
    QTest::newRow("a divisor of 32 digits") << "1" << "1" << "12345678901234567890123456789012" << 45
                                            << "0.000000000000000000000000000000081000000729000";
    QTest::newRow("a negative quotient of a long divisor") << "-5" << "1" << "98765432109876543210987654321098" << 40
                                                           << "-0.0000000000000000000000000000000506250000";
    // The exact quotient ends in .25, so it goes down although the dividend itself ends in a half.
    QTest::newRow("a half of 31 digits to whole") << "123456789012345678901234567890.5" << "2" << "4" << 0
                                                  << "61728394506172839450617283945";
    // clang-format on
}

void DecimalTest::productQuotient()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QFETCH(int, places);
    QFETCH(QString, expected);
    const Decimal q = Decimal::productQuotient(dec(a), dec(b), dec(c), places);
    QCOMPARE(text(q), expected);
    // The scale is the one asked for even when the division comes out exact, as in 0.025 at 30
    // places.
    QCOMPARE(q.scale(), places);
    // With b equal to 1 the product is just a, so these rows also check dividedBy against the same
    // expected text.
    if (b == QLatin1String("1"))
        QCOMPARE(text(dec(a).dividedBy(dec(c), places)), expected);
}

// A zero divisor is recognised by value: 0.00 with its two places and the default Decimal both
// throw std::domain_error.
void DecimalTest::divisionByZeroThrows()
{
    QVERIFY_THROWS_EXCEPTION(std::domain_error, Decimal::productQuotient(dec("1"), dec("1"), dec("0.00"), 2));
    QVERIFY_THROWS_EXCEPTION(std::domain_error, dec("1").dividedBy(Decimal(), 2));
}

// order is exactly -1, 0 or 1, not just a sign, because compares() checks the returned number
// itself.
void DecimalTest::compares_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("scale does not matter") << "1.5"
                                           << "1.50" << 0;
    QTest::newRow("zero and negative zero") << "0"
                                            << "-0.00" << 0;
    QTest::newRow("negative below positive") << "-2"
                                             << "1" << -1;
    QTest::newRow("negatives") << "-2"
                               << "-3" << 1;
    // Both have the single digit 1, so they can only be ordered once their scales are aligned: 10
    // thousandths against 1.
    QTest::newRow("cents") << "0.01"
                           << "0.001" << 1;
    QTest::newRow("long against short") << "100000000000000000000000000000000000000"
                                        << "99.99" << 1;
    // They differ in the 39th digit only, and the sign reverses the order: the smaller magnitude
    // is the greater number.
    QTest::newRow("long negatives") << "-100000000000000000000000000000000000000"
                                    << "-100000000000000000000000000000000000001" << 1;
}

void DecimalTest::compares()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(Decimal::compare(dec(a), dec(b)), order);
    // Swapping the operands must negate the result, so each row covers both directions; the six
    // operators are then held to the same order.
    QCOMPARE(Decimal::compare(dec(b), dec(a)), -order);
    QCOMPARE(dec(a) == dec(b), order == 0);
    QCOMPARE(dec(a) != dec(b), order != 0);
    QCOMPARE(dec(a) < dec(b), order < 0);
    QCOMPARE(dec(a) <= dec(b), order <= 0);
    QCOMPARE(dec(a) > dec(b), order > 0);
    QCOMPARE(dec(a) >= dec(b), order >= 0);
}

// Leading zeros and the zeros ending a fraction do not count, but those of a whole number do:
// 0.0250 has 2 digits, 100 has 3. Zero counts as one digit.
void DecimalTest::significantDigits_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("digits");
    QTest::newRow("fraction zeros do not count") << "0.0250" << 2;
    QTest::newRow("whole zeros count") << "100" << 3;
    QTest::newRow("zero") << "0.00" << 1;
    QTest::newRow("signed") << "-12.30" << 3;
    QTest::newRow("fifteen") << "1234567890.12345" << 15;
    QTest::newRow("sixteen") << "1234567890.123456" << 16;
    QTest::newRow("long") << "0.333333333333333333333333333333333333333333" << 42;
}

void DecimalTest::significantDigits()
{
    QFETCH(QString, input);
    QFETCH(int, digits);
    QCOMPARE(dec(input).significantDigits(), digits);
}

// units(places) is the value times 10^places as a 64-bit integer, or nothing when that is not
// exact: 12.34 at 2 gives 1234, and -0.5 gives -50.
void DecimalTest::units_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("places");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("cents") << "12.34" << 2 << true << qint64(1234);
    QTest::newRow("trailing zero") << "12.340" << 2 << true << qint64(1234);
    QTest::newRow("padded") << "-0.5" << 2 << true << qint64(-50);
    // No rounding takes place: 1234.5 cents yield no value, where 12.340 does because its dropped
    // digit is zero.
    QTest::newRow("a fraction of a cent") << "12.345" << 2 << false << qint64(0);
    // 1e20 at two places would need 10^22, beyond the 64-bit limit, so the result is empty instead
    // of wrapped.
    QTest::newRow("too large") << "1e20" << 2 << false << qint64(0);
}

void DecimalTest::units()
{
    QFETCH(QString, input);
    QFETCH(int, places);
    QFETCH(bool, whole);
    QFETCH(qint64, expected);
    const std::optional<std::int64_t> u = dec(input).units(places);
    QCOMPARE(u.has_value(), whole);
    if (whole)
        QCOMPARE(qint64(*u), expected);
}

// Each row gives the rounded value twice: with a point and no grouping, and with a comma and a
// point between thousands.
void DecimalTest::displays_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("brazilian");
    QTest::newRow("thousands") << "1234.565" << 2 << "1234.57"
                               << "1.234,57";
    QTest::newRow("millions") << "1234567.891" << 2 << "1234567.89"
                              << "1.234.567,89";
    QTest::newRow("negative cents") << "-0.05" << 2 << "-0.05"
                                    << "-0,05";
    QTest::newRow("zero") << "0" << 2 << "0.00"
                          << "0,00";
    QTest::newRow("rounds to zero without a sign") << "-0.001" << 2 << "0.00"
                                                   << "0,00";
    QTest::newRow("whole") << "100" << 0 << "100"
                           << "100";
    QTest::newRow("rate") << "12.03945" << 4 << "12.0395"
                          << "12,0395";
}

void DecimalTest::displays()
{
    QFETCH(QString, input);
    QFETCH(int, places);
    QFETCH(QString, plain);
    QFETCH(QString, brazilian);
    QCOMPARE(QString::fromStdString(dec(input).toString(places)), plain);
    // toBrazilian() takes no places and shows the scale the value has, so the rounding comes
    // first.
    QCOMPARE(QString::fromStdString(dec(input).rounded(places).toBrazilian()), brazilian);
    const Decimal r = dec(input).rounded(places);
    // integerDigits() and fractionDigits() carry neither sign nor separator. For -0.05 they are
    // "0" and "05", joined here to 0.05 and compared with the plain text less its minus; at zero
    // places no point is added.
    QCOMPARE(QString::fromStdString(r.integerDigits() + (places > 0 ? "." + r.fractionDigits() : std::string())),
             plain.startsWith(QLatin1Char('-')) ? plain.mid(1) : plain);
}

void DecimalTest::toDouble_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("expected");
    QTest::newRow("tenth") << "0.1" << 0.1;
    QTest::newRow("negative") << "-12.5" << -12.5;
    QTest::newRow("seventeen digits") << "102275.87999999999" << 102275.87999999999;
    // Thirty threes are far closer to 1/3 than neighbouring doubles are to each other, so the text
    // stands for the same double as the division.
    QTest::newRow("long fraction") << "0.333333333333333333333333333333" << 1.0 / 3.0;
    QTest::newRow("large") << "1e300" << 1e300;
}

void DecimalTest::toDouble()
{
    QFETCH(QString, input);
    QFETCH(double, expected);
    // QCOMPARE on doubles allows a relative difference of about one part in 10^12.
    QCOMPARE(dec(input).toDouble(), expected);
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(DecimalTest)
#include "tst_decimal.moc"
