// The floor of bytes between two screens: glyphs, one cursor position per run, colours only
// where they change.
#include "bench/byte_floor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace bench {
namespace {

ptytest::Colour indexed(int index) {
    ptytest::Colour c;
    c.indexed = true;
    c.index = index;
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
};

struct FloorCase {
    const char* name;
    std::vector<Put> puts;  // the cells that the second screen has anew
    int changedCells;
    int runs;
    std::size_t glyphBytes;
    std::size_t positionBytes;
    std::size_t colourBytes;
};

const ptytest::Colour kWhite = indexed(15), kBlue = indexed(4), kRed = indexed(1);

const FloorCase kCases[] = {
    // name, puts, cells, runs, glyph, position, colour bytes
    {"one cell: its glyph, ESC[4;6H and ESC[97;44m", {{4, 6, "A", kWhite, kBlue}}, 1, 1, 1, 6, 8},
    {"a run of three: one position, one colour",
     {{10, 1, "a", kWhite, kBlue}, {10, 2, "b", kWhite, kBlue}, {10, 3, "c", kWhite, kBlue}},
     3,
     1,
     3,
     7,
     8},
    {"two runs in a row: two positions",
     {{5, 1, "a", kWhite, kBlue}, {5, 3, "c", kWhite, kBlue}},
     2,
     2,
     2,
     12,
     8},
    {"runs in two rows: the colour carries over",
     {{5, 80, "a", kWhite, kBlue}, {6, 1, "b", kWhite, kBlue}},
     2,
     2,
     2,
     13,
     8},
    {"a box-drawing glyph is three bytes", {{1, 1, "\u2502", kWhite, kBlue}}, 1, 1, 3, 6, 8},
    {"only the background changes: ESC[41m",
     {{2, 1, "a", kWhite, kBlue}, {2, 2, "b", kWhite, kRed}},
     2,
     1,
     2,
     6,
     8 + 5},
    {"blink on, then off again: ESC[5m, ESC[25m",
     {{2, 1, "a", kWhite, kBlue}, {2, 2, "b", kWhite, kBlue, true}, {2, 3, "c", kWhite, kBlue}},
     3,
     1,
     3,
     6,
     8 + 4 + 5},
    {"24-bit colours: ESC[38;2;170;0;0;48;2;0;0;170m",
     {{3, 3, "x", rgb(0xAA0000), rgb(0x0000AA)}},
     1,
     1,
     1,
     6,
     28},
    {"a blank in new colours has changed", {{7, 7, " ", kWhite, kBlue}}, 1, 1, 1, 6, 8},
    {"a cell set as it was has not changed",
     {{7, 7, " ", terminalDefault(), terminalDefault()}},
     0,
     0,
     0,
     0,
     0},
};

TEST(ByteFloorTest, CountsGlyphsPositionsAndColourChanges) {
    for (const FloorCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Snapshot before = blankScreen();
        Snapshot after = blankScreen();
        for (const Put& p : c.puts) {
            CellView& cell = after.at(p.row, p.col);
            cell.text = p.text;
            cell.fg = p.fg;
            cell.bg = p.bg;
            cell.blink = p.blink;
        }
        const ByteFloor floor = byteFloor(before, after);
        EXPECT_EQ(floor.changedCells, c.changedCells);
        EXPECT_EQ(floor.runs, c.runs);
        EXPECT_EQ(floor.glyphBytes, c.glyphBytes);
        EXPECT_EQ(floor.positionBytes, c.positionBytes);
        EXPECT_EQ(floor.colourBytes, c.colourBytes);
        EXPECT_EQ(floor.total(), c.glyphBytes + c.positionBytes + c.colourBytes);
    }
}

TEST(ByteFloorTest, HowAColourWasSentDoesNotMakeACellChange) {
    // The same red, once as an index and once as 24-bit colour, looks the same.
    Snapshot before = blankScreen();
    Snapshot after = blankScreen();
    before.at(1, 1).fg = indexed(1);
    ptytest::Colour sameRed = indexed(1);
    sameRed.indexed = false;
    sameRed.index = -1;
    after.at(1, 1).fg = sameRed;
    EXPECT_EQ(byteFloor(before, after).changedCells, 0);
}

TEST(ByteFloorTest, ScreensOfDifferentSizesAreRefused) {
    EXPECT_THROW(byteFloor(Snapshot(25, 80), Snapshot(24, 80)), std::invalid_argument);
}

}  // namespace
}  // namespace bench
