// Summaries of runs and ratios.
#include "bench/statistics.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "bench/report_table.h"

namespace bench {
namespace {

TEST(StatisticsTest, MinMedianAndMaxWhateverTheOrder) {
    const Summary odd = summarize({5, 1, 4, 2, 3});
    EXPECT_EQ(odd.min, 1);
    EXPECT_EQ(odd.median, 3);
    EXPECT_EQ(odd.max, 5);
    // An even count: the mean of the two middle values.
    EXPECT_EQ(summarize({4, 1, 3, 2}).median, 2.5);
    // With one value n / 2 is 0, so the same element serves as min, median and max.
    EXPECT_EQ(summarize({7}).median, 7);
    EXPECT_THROW(summarize({}), std::invalid_argument);
}

TEST(StatisticsTest, ARatioToNothingIsNone) {
    // The optional is compared with a plain number, which also fails if it is empty; 0.75 has an
    // exact binary form, so no tolerance is needed.
    EXPECT_EQ(ratio(3, 4), 0.75);
    EXPECT_FALSE(ratio(1, 0).has_value());
}

TEST(StatisticsTest, TableRowsShowTheSummaryTheRatioAndTheVerdict) {
    // The decimals stay at their default of 2, and the other program's equal min and max make its
    // cell the single number 4.00.
    const TableRow row{.figure = "start-up",
                       .unit = "ms",
                       .clock = "shown",
                       .pager = {1, 2, 3},
                       .otherName = "less",
                       .other = Summary{4, 4, 4},
                       .ratio = 0.5,
                       .ratioOf = "pager/less",
                       .goal = "<= 0.70",
                       .met = true};
    // A table without rows is just the heading, so its length cuts the heading off and leaves the
    // row.
    EXPECT_EQ(formatTable({row}).substr(formatTable({}).size()),
              "| start-up | ms | shown | 1.00 / 2.00 / 3.00 | less | 4.00 | 0.50 pager/less | "
              "<= 0.70 | met |\n");
}

}  // namespace
}  // namespace bench
