// The benchmark's table, as Markdown (so that the README can hold it as printed): one row per
// figure with the pager's min / median / max, the other program's, their ratio and the goal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench/statistics.h"

namespace bench {

struct TableRow {
    std::string figure;  // what is measured, on what
    std::string unit;    // ms, s, bytes, KiB
    std::string clock;   // for times: where each clock stops ("shown", "exit"); else empty
    int decimals = 2;
    Summary pager;
    std::string otherName;  // less, wc -l, floor; empty: none
    std::optional<Summary> other;
    std::optional<double> ratio;  // as the goal reads it
    std::string ratioOf;          // what the ratio is: "pager/less", "bytes/floor"
    std::string goal;             // empty: no goal, the figure is printed
    std::optional<bool> met;
};

std::string formatTable(const std::vector<TableRow>& rows);

// "1.23 / 1.45 / 2.01"; a constant (min = max) as one number.
std::string formatSummary(const Summary& s, int decimals);

}  // namespace bench
