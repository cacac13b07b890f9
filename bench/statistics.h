// Figures over several runs: min, median and max, and the ratio of two programs' medians.
#pragma once

#include <optional>
#include <vector>

namespace bench {

struct Summary {
    double min = 0;
    double median = 0;  // of an even count: the mean of the two middle values
    double max = 0;
};

// The summary of at least one value (else std::invalid_argument).
Summary summarize(std::vector<double> values);

// a / b; none when b is 0 (a ratio to nothing tells nothing).
std::optional<double> ratio(double a, double b);

}  // namespace bench
