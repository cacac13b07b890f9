// Formatting the table.
#include "bench/report_table.h"

#include <cstdio>

namespace bench {
namespace {

// The precision comes in as an argument through "%.*f", so number(0.5, 2) gives "0.50". Text
// longer than 63 characters is cut by snprintf, not written past the buffer.
std::string number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

std::string formatSummary(const Summary& s, int decimals) {
    // The exact values are compared, not their printed forms: 1.001 and 1.002 at two decimals
    // still give three figures, each "1.00".
    if (s.min == s.max) return number(s.min, decimals);
    return number(s.min, decimals) + " / " + number(s.median, decimals) + " / " +
           number(s.max, decimals);
}

std::string formatTable(const std::vector<TableRow>& rows) {
    std::string out =
        "| figure | unit | clock | pager: min / median / max | against | min / median / max | "
        "ratio (of medians) | goal | |\n"
        "|---|---|---|---|---|---|---|---|---|\n";
    for (const TableRow& r : rows) {
        // Missing values become "-", but the last cell has three states: blank when met is unset,
        // else "met" or "**missed**".
        out += "| " + r.figure + " | " + r.unit + " | " + (r.clock.empty() ? "-" : r.clock) +
               " | " + formatSummary(r.pager, r.decimals) + " | " +
               (r.otherName.empty() ? "-" : r.otherName) + " | " +
               (r.other ? formatSummary(*r.other, r.decimals) : "-") + " | " +
               (r.ratio ? number(*r.ratio, 2) + " " + r.ratioOf : "-") + " | " +
               (r.goal.empty() ? "-" : r.goal) + " | " +
               (r.met ? (*r.met ? "met" : "**missed**") : "") + " |\n";
    }
    return out;
}

}  // namespace bench
