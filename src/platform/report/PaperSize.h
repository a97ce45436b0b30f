#pragma once
#include "Units.h"

#include <QString>
#include <optional>

namespace report {

// A paper by the name the layouts use and its size code ("A4" 9, "Carta" 1), in portrait.
struct PaperSize {
    QString name;
    int code = 0;
    Coord width = 0;
    Coord height = 0;

    static std::optional<PaperSize> byName(const QString& name);
    static std::optional<PaperSize> byCode(int code);
};

} // namespace report
