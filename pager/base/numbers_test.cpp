// The number conversion, and the page counts of every line count a table can have, in int and
// in float arithmetic alike.
#include "pager/base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pager/base/errors.h"
#include "pager/line_store.h"
#include "pager/testing/error_of.h"

namespace pager {
namespace {

using pager::testing::errorOf;

TEST(Numbers, ToInteger16RoundsHalfToEven) {
    struct Case {
        double value;
        int expected;
    };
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
    for (double value :
         {32767.5, 32768.0, -32768.6, -32769.0, 1e30, -1e30,
          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(errorOf([&] { toInteger16(value); }), ErrorNumber::kOverflow) << value;
    }
}

// The page counts computed in float arithmetic: the float quotient rounded down, the remainder
// of the count converted to a 32-bit integer, and one more page when that is above 0. A float
// holds these counts exactly, and a count below 32768 divided by 21 is never within a float's
// rounding of the next whole number above it, so rounded down it is the integer quotient.
PageCounts pageCountsInFloat(float lineCount) {
    const float quotient = lineCount / static_cast<float>(kLinesPerPage);
    float pageCount = std::floor(quotient);
    const auto remainder = static_cast<float>(static_cast<std::int32_t>(lineCount) % kLinesPerPage);
    if (remainder > 0) pageCount += 1;
    return {static_cast<int>(pageCount), static_cast<int>(remainder)};
}

// Every count a table can have (0..32767) and the edge beyond: a float counted up in steps of 1
// holds the same whole number as the int, the table bound converts to it (or raises
// ErrorNumber::kOverflow from 32768 on), and the page counts of both agree.
TEST(Numbers, IntCountersGiveWhatFloatCountersGive) {
    float counter = 0;
    for (int n = 0; n <= 32768; ++n) {
        ASSERT_EQ(counter, static_cast<float>(n));
        ASSERT_EQ(static_cast<int>(counter), n);
        const PageCounts asInt = pageCountsFor(n);
        const PageCounts asFloat = pageCountsInFloat(counter);
        ASSERT_EQ(asInt.pageCount, asFloat.pageCount) << n;
        ASSERT_EQ(asInt.pageRemainder, asFloat.pageRemainder) << n;
        if (n <= 32767) {
            ASSERT_EQ(toInteger16(counter), n);
        } else {
            EXPECT_EQ(errorOf([&] { toInteger16(counter); }), ErrorNumber::kOverflow);
        }
        counter += 1;
    }
    struct Case {
        int lines, pageCount, pageRemainder;
    };
    const Case edges[] = {{0, 0, 0},  {1, 1, 1},   {20, 1, 20}, {21, 1, 0},
                          {22, 2, 1}, {41, 2, 20}, {42, 2, 0},  {32767, 1561, 7}};
    for (const Case& c : edges) {
        const PageCounts counts = pageCountsFor(c.lines);
        EXPECT_EQ(counts.pageCount, c.pageCount) << c.lines;
        EXPECT_EQ(counts.pageRemainder, c.pageRemainder) << c.lines;
    }
}

}  // namespace
}  // namespace pager
