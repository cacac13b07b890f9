// The pager's number conversion: a counter (a whole number held as a floating-point value) to a
// 16-bit integer.
#pragma once

#include <cstdint>

namespace pager {

// The nearest integer, a value exactly halfway between two going to the even one (2.5 -> 2,
// 3.5 -> 4). A result outside -32768..32767, or a value that is not a number:
// ErrorNumber::kOverflow.
std::int16_t toInteger16(double value);

}  // namespace pager
