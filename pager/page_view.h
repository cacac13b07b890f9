// The page view: the fixed three-row header, the page window of rows 4 to 25, and the key loop
// that moves between pages of 21 lines with PgDn, PgUp, Home and End until Esc.
#pragma once

#include <string_view>

#include "pager/line_store.h"
#include "pager/screen/console.h"

namespace pager {

// Draws the key bar, " Viewing file:  " with the name and the Esc hint in rows 1 to 3, then
// makes rows 4 to 25 the text window, bright white on blue, cleared, cursor at row 4 column 1.
void drawHeader(Console& console, std::string_view fileName);

// The screen the program leaves: the whole screen as window, light grey on black, cleared.
void resetScreen(Console& console);

// Esc: resetScreen(), then the end of the program.
[[noreturn]] void leave(Console& console);

// Shows the first page and runs the key loop. Never returns: Esc clears the screen and ends the
// program.
[[noreturn]] void showAndBrowse(Console& console, const LineStore& store);

}  // namespace pager
