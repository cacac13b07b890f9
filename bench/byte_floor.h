// The floor of bytes for a screen change: what any terminal program must send at least to turn
// one screen into another, counted from the two screens alone.
//
// A cell has changed when its character or its look (colours, attributes) differs. The floor is
//   - for each changed cell, the UTF-8 bytes of its new glyph (an erased cell: 1 byte, a blank);
//   - for each run of changed cells (a maximal stretch of them within one row), one cursor
//     position, CUP "ESC [ row ; column H" (ECMA-48 8.3.21), with the run's own numbers;
//   - for each changed cell, taken row by row from the top left, whose look differs from the
//     previous changed cell's (the first one always), one SGR "ESC [ ... m" (ECMA-48 8.3.117)
//     with only the parameters that differ: 30-37/90-97 or 38;5;n or 38;2;r;g;b (39 default)
//     for the foreground, the same with 40-47/100-107/48/49 for the background, 1 3 4 5 7 to
//     set an attribute and 22 23 24 25 27 to clear one. The first one sets both colours.
// Erasing sequences (EL, ECH) are not counted as a way to blank cells, and no cursor move is
// saved by writing over unchanged cells: the floor is the cost of the changed cells alone.
#pragma once

#include <cstddef>

#include "bench/screen_snapshot.h"

namespace bench {

struct ByteFloor {
    int changedCells = 0;
    int runs = 0;
    int lookChanges = 0;
    std::size_t glyphBytes = 0;
    std::size_t positionBytes = 0;
    std::size_t colourBytes = 0;
    std::size_t total() const { return glyphBytes + positionBytes + colourBytes; }
};

// Both snapshots have the same size (else std::invalid_argument).
ByteFloor byteFloor(const Snapshot& before, const Snapshot& after);

}  // namespace bench
