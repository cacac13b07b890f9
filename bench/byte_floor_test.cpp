// The floor of bytes between two screens: the fewest with glyphs, CUP, CR LF, CUF, SGR, ECH
// and EL.
#include "bench/byte_floor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace bench {
namespace {

// Checks byteFloor on pairs of 25x80 screens that both start as blankScreen. Each entry of kCases
// lists the cells to put on the second screen and the changed cells, runs and bytes expected; the
// bytes are written as a sum in output order, so a wrong total can be traced to one sequence. The
// colour helpers give the three forms that colourParameter encodes differently: indexed, 24-bit
// and default. Two more tests cover colour comparison and the size check.
ptytest::Colour indexed(int index) {
    ptytest::Colour c;
    c.indexed = true;
    c.index = index;
    // sameColour compares only the RGB of two non-default colours, so indexes sharing one would
    // look alike and their SGR would go uncounted.
    c.rgb = 0x100000u + static_cast<std::uint32_t>(index);  // one RGB per index
    return c;
}

ptytest::Colour rgb(std::uint32_t value) {
    ptytest::Colour c;
    c.rgb = value;
    return c;
}

ptytest::Colour terminalDefault() {
    ptytest::Colour c;
    c.isDefault = true;
    return c;
}

// A 25x80 screen of blanks in the terminal's default colours.
Snapshot blankScreen() {
    // Only the colours are set here; the case of a cell set as it was relies on a new Snapshot's
    // text being one space.
    Snapshot s(25, 80);
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            s.at(row, col).fg = terminalDefault();
            s.at(row, col).bg = terminalDefault();
        }
    }
    return s;
}

struct Put {
    int row;
    int col;
    std::string text;
    ptytest::Colour fg;
    ptytest::Colour bg;
    bool blink = false;
    // Such a cell adds nothing to changedCells and splits a run, yet the floor may still write
    // over it.
    bool alsoBefore = false;  // the first screen has the cell too: it has not changed
};

struct FloorCase {
    const char* name;
    std::vector<Put> puts;  // the cells that the second screen has anew
    int changedCells;
    int runs;
    std::size_t bytes;
};

// Must stay above kCases, which copies these while it is initialised: within one file, such
// objects are initialised in the order of their definitions.
const ptytest::Colour kWhite = indexed(15), kBlue = indexed(4), kRed = indexed(1);

// `count` cells of `text` from (row, col) on.
std::vector<Put> cells(int row, int col, int count, const std::string& text,
                       ptytest::Colour fg = kWhite, ptytest::Colour bg = kBlue,
                       bool blink = false) {
    std::vector<Put> puts;
    puts.reserve(static_cast<std::size_t>(count));
    // alsoBefore stays false, so these cells exist on the second screen only.
    for (int i = 0; i < count; ++i)
        puts.push_back({row, col + i, text, fg, bg, blink});
    return puts;
}

std::vector<Put> join(std::vector<Put> a, const std::vector<Put>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A CUP costs four bytes plus its digits: ESC[4;6H is 6, ESC[10;1H is 7. Where an unchanged cell
// lies between two runs, writing over it costs 1 byte against 3 for ESC[C, giving 6 + 3 and not 6
// + 1 + 3 + 1. A glyph in column 80 leaves the terminal waiting to wrap, so the next row there
// needs a 6-byte CUP and not CR LF. ECH leaves the cursor at column 11, so reaching column 50
// takes ESC[39C. The 24-bit SGR is 3 bytes, two parameters of 12 and one separator: 28.
const FloorCase kCases[] = {
    // name, puts, changed cells, runs, bytes; at first the look set is whichever suits best
    {"one cell: ESC[4;6H and its glyph", {{4, 6, "A", kWhite, kBlue}}, 1, 1, 6 + 1},
    {"a run of three: one position", cells(10, 1, 3, "a"), 3, 1, 7 + 3},
    {"two runs in a row: a cursor forward ESC[C between them",
     {{5, 1, "a", kWhite, kBlue}, {5, 3, "c", kWhite, kBlue}},
     2,
     2,
     6 + 1 + 3 + 1},
    {"an unchanged cell in the same colours is written over instead",
     {{5, 1, "a", kWhite, kBlue},
      {5, 2, "x", kWhite, kBlue, false, true},
      {5, 3, "c", kWhite, kBlue}},
     2,
     2,
     6 + 3},
    {"runs in two rows: the colour carries over",
     {{5, 80, "a", kWhite, kBlue}, {6, 1, "b", kWhite, kBlue}},
     2,
     2,
     7 + 1 + 6 + 1},
    {"the next row entered by CR LF",
     {{5, 1, "a", kWhite, kBlue}, {6, 1, "b", kWhite, kBlue}},
     2,
     2,
     6 + 1 + 2 + 1},
    {"CR LF after an erase to the end of the row, then ESC[3C",
     join(cells(3, 11, 70, " "), {{4, 5, "b", kWhite, kBlue}}), 71, 2, 7 + 3 + 2 + 4 + 1},
    {"no CR LF into a row below one without a change",
     {{5, 1, "a", kWhite, kBlue}, {7, 1, "b", kWhite, kBlue}},
     2,
     2,
     6 + 1 + 6 + 1},
    {"a box-drawing glyph is three bytes", {{1, 1, "\u2502", kWhite, kBlue}}, 1, 1, 6 + 3},
    {"only the background changes: ESC[41m",
     {{2, 1, "a", kWhite, kBlue}, {2, 2, "b", kWhite, kRed}},
     2,
     1,
     6 + 1 + 5 + 1},
    {"blink on, then off again: ESC[5m, ESC[25m",
     {{2, 1, "a", kWhite, kBlue}, {2, 2, "b", kWhite, kBlue, true}, {2, 3, "c", kWhite, kBlue}},
     3,
     1,
     6 + 1 + 4 + 1 + 5 + 1},
    {"24-bit colours: ESC[38;2;0;0;170;48;2;170;0;0m",
     {{3, 3, "x", rgb(0xAA0000), rgb(0x0000AA)}, {3, 4, "y", rgb(0x0000AA), rgb(0xAA0000)}},
     2,
     1,
     6 + 1 + 28 + 1},
    {"a blank in new colours has changed", {{7, 7, " ", kWhite, kBlue}}, 1, 1, 6 + 1},
    {"a cell set as it was has not changed",
     {{7, 7, " ", terminalDefault(), terminalDefault()}},
     0,
     0,
     0},
    {"blanks to the end of the row: ESC[K", cells(3, 11, 70, " "), 70, 1, 7 + 3},
    {"an erase needs its colours set: ESC[97;44m after the red",
     join({{3, 1, "a", kRed, kBlue}}, cells(3, 2, 79, " ")), 80, 1, 6 + 1 + 5 + 3},
    {"blanks inside a row: ESC[30X, then ESC[39C to the next change",
     join(cells(3, 11, 30, " "), {{3, 50, "x", kWhite, kBlue}}), 31, 2, 7 + 5 + 5 + 1},
    {"blinking blanks are no erase: each is written", cells(3, 11, 70, " ", kWhite, kBlue, true),
     70, 1, 7 + 70},
};

TEST(ByteFloorTest, TheFewestBytesWithTheRenderersSequences) {
    for (const FloorCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both screens are made anew for each case, so no cell carries over from the one before.
        Snapshot before = blankScreen();
        Snapshot after = blankScreen();
        for (const Put& p : c.puts) {
            // Without alsoBefore the list names the second screen twice, and the repeated write
            // changes nothing.
            for (Snapshot* screen : {&after, p.alsoBefore ? &before : &after}) {
                CellView& cell = screen->at(p.row, p.col);
                cell.text = p.text;
                cell.fg = p.fg;
                cell.bg = p.bg;
                cell.blink = p.blink;
            }
        }
        const ByteFloor floor = byteFloor(before, after);
        EXPECT_EQ(floor.changedCells, c.changedCells);
        EXPECT_EQ(floor.runs, c.runs);
        EXPECT_EQ(floor.bytes, c.bytes);
    }
}

TEST(ByteFloorTest, HowAColourWasSentDoesNotMakeACellChange) {
    // The same red, once as an index and once as 24-bit colour, looks the same.
    Snapshot before = blankScreen();
    Snapshot after = blankScreen();
    before.at(1, 1).fg = indexed(1);
    // Keeps the RGB of index 1 and drops only the index, so the two cells differ in how the colour
    // was sent and in nothing else.
    ptytest::Colour sameRed = indexed(1);
    sameRed.indexed = false;
    sameRed.index = -1;
    after.at(1, 1).fg = sameRed;
    EXPECT_EQ(byteFloor(before, after).changedCells, 0);
}

TEST(ByteFloorTest, ScreensOfDifferentSizesAreRefused) {
    // Only the row counts differ, which is enough: byteFloor compares both dimensions before it
    // reads a cell.
    EXPECT_THROW(byteFloor(Snapshot(25, 80), Snapshot(24, 80)), std::invalid_argument);
}

}  // namespace
}  // namespace bench
