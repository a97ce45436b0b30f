#pragma once

#include <QString>

namespace kavroserver {

class SplitMix64;

// Brazilian company registration numbers (CNPJ, the ERP's CGC column): 14 digits, the last two
// being check digits over the first twelve.
class Cnpj {
public:
    // The twelve digits followed by their two check digits.
    static QString complete(const QString& twelveDigits);
    // A random root of eight digits with the branch number, completed.
    static QString random(SplitMix64& rng, int branch = 1);
    // 12.345.678/0001-95
    static QString formatted(const QString& digits);
};

} // namespace kavroserver
