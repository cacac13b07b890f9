// The page view: the fixed three-row header, the page window of rows 4 to 25, and the key loop
// that moves between pages of 21 lines with PgDn, PgUp, Home and End until Esc.
#pragma once

#include <string_view>

#include "pager/lines/line_table.h"
#include "pager/screen/console.h"

namespace pager {

constexpr int kLinesPerPage = 21;  // lines on a page

// The pages of a file of lineCount lines. Both are the integer quotient of lineCount by 21 and
// its remainder: whole numbers, exact in any arithmetic that holds them.
struct PageCounts {
    int pageCount = 0;      // pages of 21 lines; also the number of the last page
    int pageRemainder = 0;  // lineCount MOD 21: the lines of a partly filled last page
};
PageCounts pageCountsFor(int lineCount);

// Draws the key bar, " Viewing file:  " with the name and the Esc hint in rows 1 to 3, then
// makes rows 4 to 25 the text window, bright white on blue, cleared, cursor at row 4 column 1.
void drawHeader(Console& console, std::string_view fileName);

// The screen the program leaves: the whole screen as window, light grey on black, cleared.
void resetScreen(Console& console);

// Esc: resetScreen(), then the end of the program.
[[noreturn]] void leave(Console& console);

// Shows the first page of the lines 1..lineCount of `lineTable` and runs the key loop. Never
// returns: Esc clears the screen and ends the program.
[[noreturn]] void showAndBrowse(Console& console, const LineTable& lineTable, int lineCount);

}  // namespace pager
