// Reading terminfo strings with ncurses. <term.h> defines a macro for every capability, so it
// is included here alone.
#include "tests/fuzz/terminfo_keys.h"

#include <curses.h>
#include <term.h>

namespace fuzzing {

std::vector<std::pair<std::string, std::string>> terminfoStrings(
    const char* term, const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> found;
    int error = 0;
    // No descriptor: only the entry is wanted, not the size of a terminal.
    if (term == nullptr || setupterm(term, -1, &error) != OK) return found;
    for (const std::string& name : names) {
        const char* value = tigetstr(name.c_str());
        // Null: the entry lacks it; -1: no string capability of that name.
        // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr gives that pointer
        if (value != nullptr && value != reinterpret_cast<const char*>(-1)) {
            found.emplace_back(name, value);
        }
    }
    del_curterm(cur_term);
    return found;
}

}  // namespace fuzzing
