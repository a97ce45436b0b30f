/*
 * Builds CNPJ numbers from their modulo 11 check digits. random makes the first twelve digits and
 * passes them to complete, which appends the two check digits; formatted just adds punctuation to
 * fourteen digits and checks nothing.
 */
#include "Cnpj.h"

#include "SplitMix64.h"

namespace kavroserver {

namespace {

// Weights must be at least as many as the digits. For 123456780001 the first sum is 222, the rest
// 2 and the digit 9.
int checkDigit(const QString& digits, const int* weights)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits.at(i).digitValue() * weights[i];
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

} // namespace

QString Cnpj::complete(const QString& twelveDigits)
{
    static const int first[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int second[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    QString digits = twelveDigits;
    digits += QString::number(checkDigit(digits, first));
    // Runs over thirteen digits, the first check digit included, so the order of the two steps
    // matters: 1234567800019 sums to 237, rest 6, digit 5.
    digits += QString::number(checkDigit(digits, second));
    return digits;
}

QString Cnpj::random(SplitMix64& rng, int branch)
{
    QString root;
    root += QString::number(rng.between(1, 9));
    for (int i = 0; i < 7; ++i)
        root += QString::number(rng.below(10));
    // The branch is padded to four digits, 1 giving 0001; above 9999 the number would outgrow the
    // weights.
    return complete(root + QStringLiteral("%1").arg(branch, 4, 10, QLatin1Char('0')));
}

QString Cnpj::formatted(const QString& d)
{
    return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

} // namespace kavroserver
