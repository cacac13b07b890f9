// The floor of bytes for a screen change: the fewest bytes that turn one screen into another
// with the sequences the pager's renderer may use, counted from the two screens alone.
//
// A cell has changed when its character or its look (colours, attributes) differs. The floor is
// the cheapest way, found by dynamic programming row by row, to make every cell show the new
// screen, with:
//   - a glyph written in the look set (its UTF-8 bytes; an unchanged cell may be written over);
//   - CUP "ESC [ row ; column H" (ECMA-48 8.3.21), or CR LF from the row above where the
//     cursor stands in it (not waiting to wrap after a glyph in its last column), which each
//     row with a change is entered by, and CUF "ESC [ n C" (8.3.20) to move ahead over
//     unchanged cells;
//   - SGR "ESC [ ... m" (8.3.117) with only the parameters that differ from the look set:
//     30-37/90-97 or 38;5;n or 38;2;r;g;b (39 default) for the foreground, the same with
//     40-47/100-107/48/49 for the background, 1 3 4 5 7 to set an attribute and 22 23 24 25 27
//     to clear one; at first the look set is whichever suits best (the program set one before);
//   - ECH "ESC [ n X" (8.3.38) and EL "ESC [ K" (8.3.41), which blank cells in the colours set
//     and no attribute, leaving the cursor where it is.
// The count n of CUF and ECH is left out where it is 1. Nothing else counts: no erase of the
// whole display, no REP, no scrolling, no wrapping past the end of a row.
#pragma once

#include <cstddef>

#include "bench/screen_snapshot.h"

namespace bench {

struct ByteFloor {
    int changedCells = 0;
    int runs = 0;  // maximal stretches of changed cells within a row
    std::size_t bytes = 0;
};

// Both snapshots have the same size (else std::invalid_argument).
ByteFloor byteFloor(const Snapshot& before, const Snapshot& after);

}  // namespace bench
