// A copy of what a terminal screen shows, cell by cell (characters, colours, attributes; not
// the cursor), so that a benchmark can tell when a program's screen is complete and count what
// changed between two screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/pty/screen.h"

namespace bench {

struct CellView {
    std::string text = " ";  // UTF-8; an erased cell reads " "
    ptytest::Colour fg;
    ptytest::Colour bg;
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool italic = false;

    // Same character and the same look; how a colour was sent (index or RGB) does not count.
    bool sameAs(const CellView& other) const;
    // Same look (colours and attributes), whatever the character.
    bool sameLook(const CellView& other) const;
};

class Snapshot {
  public:
    Snapshot() = default;
    Snapshot(int rows, int cols);
    static Snapshot of(const ptytest::Screen& screen);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Rows and columns from 1.
    const CellView& at(int row, int col) const;
    CellView& at(int row, int col);
    // One row as UTF-8, one character per cell.
    std::string row(int row) const;
    // Every row, trailing blanks cut, joined by '\n', for messages.
    std::string dump() const;

    // The same size and every cell sameAs the other's.
    bool operator==(const Snapshot& other) const;

  private:
    int rows_ = 0;
    int cols_ = 0;
    std::vector<CellView> cells_;
};

// Whether the screen shows the snapshot now (without copying it).
bool screenShows(const ptytest::Screen& screen, const Snapshot& expected);

}  // namespace bench
