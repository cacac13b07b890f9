// Counting the floor of bytes between two screens: the cheapest sequence of the renderer's
// kinds, row by row, with the look set carried from one row to the next.
#include "bench/byte_floor.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

// SGR parameters (ECMA-48 8.3.117, with the aixterm bright colours and the ISO 8613-6 extended
// colours that xterm takes).
constexpr int kSgrBold = 1, kSgrItalic = 3, kSgrUnderline = 4, kSgrBlink = 5, kSgrReverse = 7;
constexpr int kSgrNoBold = 22, kSgrNoItalic = 23, kSgrNoUnderline = 24, kSgrNoBlink = 25,
              kSgrNoReverse = 27;
constexpr int kSgrForeground = 30, kSgrBackground = 40;               // + index 0-7
constexpr int kSgrBrightForeground = 90, kSgrBrightBackground = 100;  // + index 8-15 less 8
constexpr int kSgrExtendedForeground = 38, kSgrExtendedBackground = 48;
constexpr int kSgrDefaultForeground = 39, kSgrDefaultBackground = 49;

constexpr std::size_t kEraseLineBytes = 3;  // ESC [ K
constexpr std::size_t kCrLfBytes = 2;       // CR LF
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max() / 4;

// The parameter text that sets one colour as the foreground or the background.
std::string colourParameter(const ptytest::Colour& c, bool foreground) {
    if (c.isDefault) {
        return std::to_string(foreground ? kSgrDefaultForeground : kSgrDefaultBackground);
    }
    const int extended = foreground ? kSgrExtendedForeground : kSgrExtendedBackground;
    if (c.indexed && c.index >= 0 && c.index < 8) {
        return std::to_string((foreground ? kSgrForeground : kSgrBackground) + c.index);
    }
    if (c.indexed && c.index >= 8 && c.index < 16) {
        return std::to_string((foreground ? kSgrBrightForeground : kSgrBrightBackground) + c.index -
                              8);
    }
    if (c.indexed) return std::to_string(extended) + ";5;" + std::to_string(c.index);
    return std::to_string(extended) + ";2;" + std::to_string((c.rgb >> 16) & 0xFF) + ";" +
           std::to_string((c.rgb >> 8) & 0xFF) + ";" + std::to_string(c.rgb & 0xFF);
}

bool sameColour(const ptytest::Colour& a, const ptytest::Colour& b) {
    if (a.isDefault || b.isDefault) return a.isDefault == b.isDefault;
    return a.rgb == b.rgb;
}

// The bytes of the SGR that turns the look `from` (none: unknown) into `to`; 0 when they are
// the same look.
std::size_t sgrBytes(const CellView* from, const CellView& to) {
    if (from != nullptr && from->sameLook(to)) return 0;
    std::vector<std::string> parameters;
    if (from == nullptr || !sameColour(from->fg, to.fg))
        parameters.push_back(colourParameter(to.fg, true));
    if (from == nullptr || !sameColour(from->bg, to.bg))
        parameters.push_back(colourParameter(to.bg, false));
    struct Attribute {
        bool CellView::*flag;
        int on;
        int off;
    };
    constexpr Attribute kAttributes[] = {
        // flag                 set             clear
        {&CellView::bold, kSgrBold, kSgrNoBold},
        {&CellView::italic, kSgrItalic, kSgrNoItalic},
        {&CellView::underline, kSgrUnderline, kSgrNoUnderline},
        {&CellView::blink, kSgrBlink, kSgrNoBlink},
        {&CellView::reverse, kSgrReverse, kSgrNoReverse},
    };
    for (const Attribute& a : kAttributes) {
        const bool was = from != nullptr && from->*a.flag;
        if (to.*a.flag != was) parameters.push_back(std::to_string(to.*a.flag ? a.on : a.off));
    }
    std::size_t bytes = 3;  // ESC [ ... m
    for (std::size_t i = 0; i < parameters.size(); ++i)
        bytes += parameters[i].size() + (i > 0 ? 1 : 0);
    return bytes;
}

std::size_t cupBytes(int row, int col) {
    return 4 + std::to_string(row).size() + std::to_string(col).size();  // ESC [ r ; c H
}

// ESC [ n final, n left out where it is 1.
std::size_t countedBytes(int n) {
    return n == 1 ? 3 : 3 + std::to_string(n).size();
}

// Whether a cell shows what an erase in the look set leaves: a blank in its colours, with no
// attribute.
bool erasedShows(const CellView& cell, const CellView& look) {
    return cell.text == " " && sameColour(cell.fg, look.fg) && sameColour(cell.bg, look.bg) &&
           !cell.bold && !cell.italic && !cell.underline && !cell.blink && !cell.reverse;
}

// The distinct looks of a screen's cells.
std::vector<CellView> looksOf(const Snapshot& screen) {
    std::vector<CellView> looks;
    for (int row = 1; row <= screen.rows(); ++row) {
        for (int col = 1; col <= screen.cols(); ++col) {
            const CellView& cell = screen.at(row, col);
            if (std::none_of(looks.begin(), looks.end(),
                             [&](const CellView& l) { return l.sameLook(cell); }))
                looks.push_back(cell);
        }
    }
    return looks;
}

// The cheapest cost of each look set (the last index: none known yet) between two rows: with
// the cursor anywhere, and with it in the row just done, not waiting to wrap after its last
// column, from where CR LF enters the next row.
struct Costs {
    std::vector<std::size_t> anywhere;
    std::vector<std::size_t> inRowDone;
};

// One row: from the costs on entering it, the costs on leaving it.
Costs rowFloor(const Snapshot& before, const Snapshot& after, int row,
               const std::vector<CellView>& looks, const Costs& entering) {
    const int cols = after.cols();
    const std::size_t unknown = looks.size();
    const std::size_t states = looks.size() + 1;
    std::vector<bool> changed(static_cast<std::size_t>(cols) + 2, false);
    bool any = false;
    for (int col = 1; col <= cols; ++col) {
        changed[col] = !before.at(row, col).sameAs(after.at(row, col));
        any = any || changed[col];
    }
    if (!any) return {entering.anywhere, std::vector<std::size_t>(states, kNever)};
    // The first changed cell at or after each column (cols + 1: none).
    std::vector<int> nextChanged(static_cast<std::size_t>(cols) + 2, cols + 1);
    for (int col = cols; col >= 1; --col)
        nextChanged[col] = changed[col] ? col : nextChanged[col + 1];
    // The look index of each cell of the new row.
    std::vector<std::size_t> lookAt(static_cast<std::size_t>(cols) + 1);
    for (int col = 1; col <= cols; ++col) {
        const CellView& cell = after.at(row, col);
        lookAt[col] = static_cast<std::size_t>(
            std::find_if(looks.begin(), looks.end(),
                         [&](const CellView& l) { return l.sameLook(cell); }) -
            looks.begin());
    }
    const auto sgr = [&](std::size_t from, std::size_t to) {
        return sgrBytes(from == unknown ? nullptr : &looks[from], looks[to]);
    };
    const auto move = [&](int from, int to) {  // to > from, in this row
        return std::min(cupBytes(row, to), countedBytes(to - from));
    };

    // best[col][look]: every cell before col shows the new row, the cursor stands at col
    // (cols + 1: the row is done; cols + 2: done by a glyph in the last column, after which the
    // terminal waits to wrap), the look is set.
    const int wrapped = cols + 2;
    std::vector<std::vector<std::size_t>> best(static_cast<std::size_t>(cols) + 3,
                                               std::vector<std::size_t>(states, kNever));
    const auto relax = [&](int col, std::size_t look, std::size_t cost) {
        best[col][look] = std::min(best[col][look], cost);
    };
    // Entering the row: a CUP to a cell before which nothing changed, or CR LF from the row
    // above to column 1.
    for (std::size_t look = 0; look < states; ++look) {
        if (entering.inRowDone[look] < kNever)
            relax(1, look, entering.inRowDone[look] + kCrLfBytes);
        if (entering.anywhere[look] >= kNever) continue;
        for (int col = 1; col <= nextChanged[1]; ++col)
            relax(col, look, entering.anywhere[look] + cupBytes(row, col));
    }
    for (int col = 1; col <= cols; ++col) {
        // Set a look with an SGR alone (before an erase in it).
        const std::vector<std::size_t> reached = best[col];
        for (std::size_t from = 0; from < states; ++from) {
            if (reached[from] >= kNever) continue;
            for (std::size_t to = 0; to < looks.size(); ++to)
                relax(col, to, reached[from] + sgr(from, to));
        }
        for (std::size_t look = 0; look < states; ++look) {
            const std::size_t here = best[col][look];
            if (here >= kNever) continue;
            // Write the cell (changed or not) in its own look.
            const std::size_t cellLook = lookAt[col];
            relax(col == cols ? wrapped : col + 1, cellLook,
                  here + sgr(look, cellLook) + after.at(row, col).text.size());
            // Move ahead to the next changed cell, or be done.
            const int next = nextChanged[col];
            if (next > col) relax(next, look, here + (next <= cols ? move(col, next) : 0));
            if (look == unknown) continue;
            // Erase n cells in the look set (ECH), then move to the next change; or erase to
            // the end of the row (EL).
            int extent = col;  // the cells col..extent-1 show an erase in this look
            while (extent <= cols && erasedShows(after.at(row, extent), looks[look]))
                ++extent;
            for (int n = 1; col + n <= extent; ++n) {
                const int to = nextChanged[col + n];
                relax(to, look, here + countedBytes(n) + (to <= cols ? move(col, to) : 0));
            }
            if (extent == cols + 1) relax(cols + 1, look, here + kEraseLineBytes);
        }
    }
    Costs leaving{best[cols + 1], best[cols + 1]};
    for (std::size_t look = 0; look < states; ++look)
        leaving.anywhere[look] = std::min(leaving.anywhere[look], best[wrapped][look]);
    return leaving;
}

}  // namespace

ByteFloor byteFloor(const Snapshot& before, const Snapshot& after) {
    if (before.rows() != after.rows() || before.cols() != after.cols()) {
        throw std::invalid_argument("byteFloor: the two screens differ in size");
    }
    ByteFloor floor;
    for (int row = 1; row <= after.rows(); ++row) {
        bool inRun = false;
        for (int col = 1; col <= after.cols(); ++col) {
            const bool changed = !before.at(row, col).sameAs(after.at(row, col));
            if (changed) ++floor.changedCells;
            if (changed && !inRun) ++floor.runs;
            inRun = changed;
        }
    }
    const std::vector<CellView> looks = looksOf(after);
    // The look the terminal has set at first is the one that suits best: the program set one
    // before, so the floor assumes it set the best.
    // The cursor's place is not known at first: the first row is entered by CUP.
    Costs cost{std::vector<std::size_t>(looks.size() + 1, 0),
               std::vector<std::size_t>(looks.size() + 1, kNever)};
    for (int row = 1; row <= after.rows(); ++row)
        cost = rowFloor(before, after, row, looks, cost);
    floor.bytes = *std::min_element(cost.anywhere.begin(), cost.anywhere.end());
    return floor;
}

}  // namespace bench
