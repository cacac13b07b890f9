// The number conversion: halfway to even, and Overflow outside 16 bits.
#include "pager/base/numbers.h"

#include <gtest/gtest.h>

#include <limits>

#include "pager/base/errors.h"
#include "pager/testing/error_of.h"

namespace pager {
namespace {

using pager::testkit::errorOf;

TEST(Numbers, ToInteger16RoundsHalfToEven) {
    struct Case {
        double value;
        int expected;
    };
    // The range is checked after rounding, so -32768.5 is accepted: its floor, -32769, is odd, and
    // the tie goes up to -32768.
    const Case cases[] = {
        {2.5, 2},         {3.5, 4},           {-2.5, -2},       {-3.5, -4},  {0.5, 0},
        {1.5, 2},         {-0.5, 0},          {2.4999, 2},      {2.5001, 3}, {-1.2, -1},
        {32767.4, 32767}, {-32768.5, -32768}, {32766.5, 32766}, {0.0, 0},    {-32768.0, -32768},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toInteger16(c.value), c.expected) << c.value;
    }
}

TEST(Numbers, ToInteger16OutsideSixteenBitsIsOverflow) {
    // 32767.5 ties up to the even 32768, one past the limit. An infinity comes through the
    // rounding unchanged and fails the range check; NaN would compare false with both limits, so
    // toInteger tests for it first.
    for (double value :
         {32767.5, 32768.0, -32768.6, -32769.0, 1e30, -1e30,
          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(errorOf([&] { toInteger16(value); }), ErrorNumber::kOverflow) << value;
    }
}

}  // namespace
}  // namespace pager
