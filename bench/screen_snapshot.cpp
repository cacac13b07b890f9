// Screen snapshots and their comparison.
#include "bench/screen_snapshot.h"

#include <stdexcept>

namespace bench {
namespace {

// The rgb values count only when both colours are explicit. Two defaults are equal whatever their
// rgb holds, and a default never equals an explicit colour, even one with the same rgb.
bool sameColour(const ptytest::Colour& a, const ptytest::Colour& b) {
    if (a.isDefault || b.isDefault) return a.isDefault == b.isDefault;
    return a.rgb == b.rgb;
}

CellView viewOf(const ptytest::Cell& cell) {
    CellView v;
    v.text = cell.text;
    v.fg = cell.fg;
    v.bg = cell.bg;
    v.bold = cell.bold;
    v.blink = cell.blink;
    v.underline = cell.underline;
    v.reverse = cell.reverse;
    v.italic = cell.italic;
    return v;
}

}  // namespace

bool CellView::sameLook(const CellView& other) const {
    return sameColour(fg, other.fg) && sameColour(bg, other.bg) && bold == other.bold &&
           blink == other.blink && underline == other.underline && reverse == other.reverse &&
           italic == other.italic;
}

bool CellView::sameAs(const CellView& other) const {
    return text == other.text && sameLook(other);
}

Snapshot::Snapshot(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

Snapshot Snapshot::of(const ptytest::Screen& screen) {
    Snapshot s(screen.rows(), screen.cols());
    for (int row = 1; row <= s.rows_; ++row) {
        for (int col = 1; col <= s.cols_; ++col)
            s.at(row, col) = viewOf(screen.cell(row, col));
    }
    return s;
}

const CellView& Snapshot::at(int row, int col) const {
    // Checked before the index is computed: in 80 columns, column 81 of row 1 would otherwise read
    // column 1 of row 2.
    if (row < 1 || row > rows_ || col < 1 || col > cols_) {
        throw std::out_of_range("Snapshot::at(" + std::to_string(row) + ", " + std::to_string(col) +
                                ")");
    }
    // Cells lie row after row, so with 80 columns row 2, column 3 is at index 1 * 80 + 2 = 82.
    return cells_[static_cast<std::size_t>(row - 1) * cols_ + static_cast<std::size_t>(col - 1)];
}

CellView& Snapshot::at(int row, int col) {
    // Goes through the const overload so that the range check stands in one place. Casting const
    // away is allowed here because this object is not const.
    return const_cast<CellView&>(static_cast<const Snapshot&>(*this).at(row, col));
}

std::string Snapshot::row(int row) const {
    std::string line;
    for (int col = 1; col <= cols_; ++col)
        line += at(row, col).text;
    return line;
}

std::string Snapshot::dump() const {
    std::string out;
    for (int row = 1; row <= rows_; ++row) {
        std::string line = this->row(row);
        // On a row of blanks the search gives npos, and npos + 1 wraps round to 0, so the whole
        // line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        if (row > 1) out += '\n';
        out += line;
    }
    return out;
}

bool Snapshot::operator==(const Snapshot& other) const {
    // The cell count alone would not do: 2 x 6 and 3 x 4 both have 12 cells. Equal sizes also keep
    // the index below within the other's cells.
    if (rows_ != other.rows_ || cols_ != other.cols_) return false;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (!cells_[i].sameAs(other.cells_[i])) return false;
    }
    return true;
}

bool screenShows(const ptytest::Screen& screen, const Snapshot& expected) {
    // With the sizes equal, expected.at cannot throw in the loops.
    if (screen.rows() != expected.rows() || screen.cols() != expected.cols()) return false;
    // Bottom up: a page is drawn top down, so an unfinished one fails on its first look.
    for (int row = expected.rows(); row >= 1; --row) {
        for (int col = 1; col <= expected.cols(); ++col) {
            if (!viewOf(screen.cell(row, col)).sameAs(expected.at(row, col))) return false;
        }
    }
    return true;
}

}  // namespace bench
