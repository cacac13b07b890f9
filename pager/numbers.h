// The pager's number conversions: a counter (a whole number held as a floating-point value) to
// a 16- or 32-bit integer, the integer part of a quotient and the remainder of a division.
#pragma once

#include <cstdint>

namespace pager {

// The nearest integer, a value exactly halfway between two going to the even one (2.5 -> 2,
// 3.5 -> 4). A result outside -32768..32767, or a value that is not a number: error 6.
std::int16_t toInteger16(double value);

// The same rounding to a signed 32-bit integer; outside its range: error 6.
std::int32_t toInteger32(double value);

// Rounds down, towards minus infinity: 41 / 21 -> 1, -0.5 -> -1.
double integerPart(double value);

// dividend MOD divisor on signed 32-bit integers: the dividend is converted by toInteger32
// (error 6 outside 32 bits) and the result has the dividend's sign (-43 MOD 21 = -1). The
// divisor is a constant of the caller and must not be 0.
std::int32_t remainderOf(double dividend, std::int32_t divisor);

}  // namespace pager
