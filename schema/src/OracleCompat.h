#pragma once

#include <QString>

#include <optional>

namespace kavroserver {

// Oracle behaviours that the embedded engine lacks, written once in C++ and registered as SQL
// functions on each SQLite connection.
class OracleCompat {
public:
    struct Number {
        bool isInteger = false;
        qint64 integer = 0;
        double real = 0.0;
        double value() const { return isInteger ? double(integer) : real; }
    };

    // TO_NUMBER of a text: blanks around ignored; empty gives no value; anything that is no
    // plain decimal number throws std::invalid_argument("ORA-01722: invalid number").
    static std::optional<Number> toNumber(const QString& text);

    // ROUND(x, n): decimal rounding, half away from zero, of the double read as its
    // 15-significant-digit decimal text (what a double holds reliably). n may be negative.
    static double round(double x, int places);
    static qint64 round(qint64 x, int places);

    // LAST_DAY of an ISO date text ("YYYY-MM-DD" and anything after it), as
    // "YYYY-MM-DD 00:00:00"; throws std::invalid_argument for a text that is no such date.
    static QString lastDay(const QString& isoDate);

    // Month name in upper case, blank-padded to nine characters; empty for a number out of 1..12.
    static QString monthName(int month);

    // Blanks that Oracle's conversions ignore around a number.
    static QString trimBlanks(const QString& text);
};

} // namespace kavroserver
