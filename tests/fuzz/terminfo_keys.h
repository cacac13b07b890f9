// The key strings of a terminfo entry, read with ncurses' terminfo library: a reading of the
// entries of its own, apart from libtermkey's (which reads them through unibilium), for the
// key table target's expectations.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fuzzing {

// The string of each capability in `names` (terminfo's short names: "kcuu1", "kf13") that the
// entry `term` has, with its name; nothing when there is no such entry.
std::vector<std::pair<std::string, std::string>> terminfoStrings(
    const char* term, const std::vector<std::string>& names);

}  // namespace fuzzing
