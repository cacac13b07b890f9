// The notice that a program shows instead of its screen on a terminal too small for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "This screen is CxR; make the window at least NCxNR, or OTHERWISE." for a terminal of
// `rows` x `columns` whose program needs `neededRows` x `neededColumns`, broken at blanks into
// lines that fit its width (a word wider than the terminal is cut), as many as its rows hold.
std::vector<std::string> smallTerminalNotice(int rows, int columns, int neededRows,
                                             int neededColumns, std::string_view otherwise);

}  // namespace platform
