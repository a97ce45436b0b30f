#pragma once
#include <cmath>
#include <cstdint>

namespace report {

// Every position and size of a layout is an integer count of thousandths of a millimetre.
using Coord = std::int32_t;

constexpr double kUnitsPerMm = 1000.0;
constexpr double kUnitsPerInch = 25400.0;
constexpr double kUnitsPerPoint = kUnitsPerInch / 72.0;
// A picture that is not stretched prints at the size it has on a screen of this many pixels per inch.
constexpr double kPicturePixelsPerInch = 96.0;

// Millimetres given with decimals (as the layouts write them) to layout units.
constexpr Coord mm(double millimetres)
{
    return static_cast<Coord>(millimetres >= 0 ? millimetres * kUnitsPerMm + 0.5 : millimetres * kUnitsPerMm - 0.5);
}

inline Coord pointsToUnits(double points) { return static_cast<Coord>(std::lround(points * kUnitsPerPoint)); }

inline double unitsToMm(Coord units) { return units / kUnitsPerMm; }

} // namespace report
