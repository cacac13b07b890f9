// The small-terminal notice, worded and broken into lines.
#include "platform/terminal/small_terminal.h"

#include <algorithm>

namespace platform {

// Builds the notice as one string, then breaks it greedily: each pass takes up to a line's width,
// steps back to a blank where it would split a word, and skips the blanks after the cut.
std::vector<std::string> smallTerminalNotice(int rows, int columns, int neededRows,
                                             int neededColumns, std::string_view otherwise) {
    std::string text = "This screen is " + std::to_string(columns) + "x" + std::to_string(rows) +
                       "; make the window at least " + std::to_string(neededColumns) + "x" +
                       std::to_string(neededRows) + ", or ";
    text += otherwise;
    text += '.';
    // At least 1, so that each pass moves forward and the loop ends.
    const std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 1;
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.size(), at + width);
        if (end < text.size()) {
            // The search includes the character just past the width: at 11 columns "This screen"
            // fills its line, at 10 it falls back to "This".
            const std::size_t blank = text.rfind(' ', end);
            if (blank != std::string::npos && blank > at) end = blank;
        }
        lines.push_back(text.substr(at, end - at));
        at = end;
        while (at < text.size() && text[at] == ' ')
            ++at;
    }
    if (rows > 0 && lines.size() > static_cast<std::size_t>(rows))
        lines.resize(static_cast<std::size_t>(rows));
    return lines;
}

}  // namespace platform
