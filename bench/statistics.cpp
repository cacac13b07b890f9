// Summaries of runs.
#include "bench/statistics.h"

#include <algorithm>
#include <stdexcept>

namespace bench {

// Taken by value, so the sorting leaves the caller's runs in their order.
Summary summarize(std::vector<double> values) {
    if (values.empty()) throw std::invalid_argument("summarize: no values");
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    Summary s;
    s.min = values.front();
    s.max = values.back();
    // Five values take index 2; four take the mean of indexes 1 and 2. This relies on the sort
    // above.
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

std::optional<double> ratio(double a, double b) {
    if (b == 0) return std::nullopt;
    return a / b;
}

}  // namespace bench
