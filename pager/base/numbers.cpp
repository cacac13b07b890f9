// The number conversion: rounding half to even, and the range check that raises
// ErrorNumber::kOverflow.
#include "pager/base/numbers.h"

#include <cmath>
#include <limits>

#include "pager/base/errors.h"

namespace pager {
namespace {

// Halfway goes to the even neighbour. Written out rather than left to the floating-point
// environment's rounding mode, which a library could have changed.
double roundHalfEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;  // exact: both lie within one power of two
    if (fraction > 0.5) return below + 1.0;
    if (fraction < 0.5) return below;
    // Even when half of it is whole (halving is exact): the one thing the maths library (fmod)
    // was linked for.
    const double half = below / 2.0;
    return std::floor(half) == half ? below : below + 1.0;
}

template <typename Int>
Int toInteger(double value) {
    if (std::isnan(value)) raiseError(ErrorNumber::kOverflow);
    const double rounded = roundHalfEven(value);
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
        raiseError(ErrorNumber::kOverflow);
    }
    return static_cast<Int>(rounded);
}

}  // namespace

std::int16_t toInteger16(double value) {
    return toInteger<std::int16_t>(value);
}

}  // namespace pager
