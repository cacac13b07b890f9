// The screen model's rules: fit check, wrapping, new lines and scrolling, control bytes,
// clearing, argument checks and the attribute rule.
#include "pager/screen/screen_model.h"

#include <gtest/gtest.h>

#include <string>

#include "pager/base/errors.h"

namespace pager {
namespace {

// Drives fresh ScreenModel objects and reads back the cursor, row texts, cell attributes and the
// written flag of a cell. Rows and columns count from 1, and printing can leave the cursor in
// column 81, past a full row, where the new line is put off until more text comes. A typical
// set-up picks the window, then the colours, then clears or prints, because a window change moves
// the cursor to the window's top row and clearing fills with the colours in force.
constexpr std::uint8_t kGrey = 0x07;
constexpr std::uint8_t kWhiteOnBlue = 0x1F;

// The character bytes of columns from..to of a row.
std::string columns(const ScreenModel& m, int row, int from, int to) {
    // Both ends count from 1 and are included, while substr counts from 0: columns 17 to 80 become
    // offset 16 and length 64.
    return m.rowText(row).substr(from - 1, to - from + 1);
}

// The empty last argument passes no bell callback, so the texts given to this helper hold no byte
// 07h; the bell test calls print itself.
void printText(ScreenModel& m, std::string_view text, bool newLine) {
    m.print(text, newLine, {});
}

struct Position {
    int row;
    int column;
};

void expectCursor(const ScreenModel& m, Position p) {
    EXPECT_EQ(m.cursorRow(), p.row);
    EXPECT_EQ(m.cursorColumn(), p.column);
}

TEST(ScreenModelTest, StartsWithGreyOnBlackAndWindowOneToTwentyFour) {
    const ScreenModel m;
    EXPECT_EQ(m.attribute(), kGrey);
    EXPECT_EQ(m.windowTop(), 1);
    EXPECT_EQ(m.windowBottom(), 24);
    EXPECT_FALSE(m.cursorHidden());
    EXPECT_FALSE(m.written(1, 1));
}

// The foreground fills the low four bits, the background modulo 8 the next three, blinking the top
// bit. For 20 on 1: 20 - 16 = 4, plus 10h, plus 80h, gives 94h.
TEST(ScreenModelTest, AttributeRule) {
    struct Case {
        int foreground, background;
        std::uint8_t attribute;
    };
    const Case cases[] = {
        {7, 0, 0x07},   {1, 7, 0x71},  {4, 7, 0x74},
        {15, 1, 0x1F},  {9, 12, 0x49},  // background 8-15 shows as 0-7
        {20, 1, 0x94},                  // foreground 16-31: colour f - 16, blinking
        {31, 15, 0xFF},
    };
    for (const Case& c : cases) {
        ScreenModel m;
        m.setColours(c.foreground, c.background);
        EXPECT_EQ(m.attribute(), c.attribute) << c.foreground << " on " << c.background;
    }
}

// Printing from row 1, column 1 in the window 1..24.
TEST(ScreenModelTest, PrintLengthsAroundOneRow) {
    struct Case {
        int length;
        bool newLine;
        Position cursor;
        int lastRowWritten;
    };
    // Exactly 80 bytes end in column 81 of row 1, so a new line after them leads to row 2 with no
    // empty row between. The 81st byte is what forces the wrap.
    const Case cases[] = {
        {79, true, {2, 1}, 1},   {79, false, {1, 80}, 1}, {80, true, {2, 1}, 1},
        {80, false, {1, 81}, 1}, {81, true, {3, 1}, 2},   {81, false, {2, 2}, 2},
        {0, true, {2, 1}, 0},    {0, false, {1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.length << (c.newLine ? " with" : " without") << " a new line");
        ScreenModel m;
        m.setWholeScreenWindow();
        printText(m, std::string(c.length, 'x'), c.newLine);
        expectCursor(m, c.cursor);
        const int inFirstRow = c.length < 80 ? c.length : 80;
        EXPECT_EQ(columns(m, 1, 1, 80),
                  std::string(inFirstRow, 'x') + std::string(80 - inFirstRow, ' '));
        EXPECT_EQ(m.written(1, 80), c.length >= 80);
        // An unwritten cell reads as a space too, so the written flag is what tells whether
        // printing went on into row 2.
        EXPECT_EQ(m.written(2, 1), c.lastRowWritten == 2);
        EXPECT_FALSE(m.written(2, 2));
        EXPECT_FALSE(m.written(3, 1));
    }
}

// A text that starts past column 1 moves to the next row whole when the rest of its row is too
// short. From column 17 there are 80 - 16 = 64 columns left, so 64 bytes stay on row 2 and 65
// start at row 3, column 1. Text that starts in column 1 is split at column 80 instead.
TEST(ScreenModelTest, FitCheckAtRowTwoColumnSeventeen) {
    for (const int length : {64, 65}) {
        SCOPED_TRACE(length);
        ScreenModel m;
        m.setTextWindow(1, 3);
        m.clearTextWindow();
        m.moveCursor(2, 1);
        printText(m, std::string(16, 'v'), false);
        expectCursor(m, {2, 17});
        printText(m, std::string(length, 'n'), false);
        if (length == 64) {
            EXPECT_EQ(columns(m, 2, 17, 80), std::string(64, 'n'));
            expectCursor(m, {2, 81});
        } else {
            EXPECT_EQ(m.rowText(2), std::string(16, 'v') + std::string(64, ' '));
            EXPECT_EQ(columns(m, 3, 1, 65), std::string(65, 'n'));
            expectCursor(m, {3, 66});
        }
    }
}

// Column 81 has room for 0 bytes, and an empty text needs 0, so the new line stays put off.
TEST(ScreenModelTest, EmptyTextInColumnPastTheEndStartsNoNewLine) {
    ScreenModel m;
    m.setWholeScreenWindow();
    printText(m, std::string(80, 'x'), false);
    printText(m, "", false);
    expectCursor(m, {1, 81});
    printText(m, "y", false);  // one byte does not fit in no room
    expectCursor(m, {2, 2});
    EXPECT_EQ(m.cell(2, 1).character, 'y');
}

TEST(ScreenModelTest, TwentyOneLinesFillThePageWindowAndTheTwentySecondScrollsIt) {
    ScreenModel m;
    m.setTextWindow(1, 3);
    m.setColours(1, 7);
    m.clearTextWindow();
    printText(m, "header", true);
    m.setTextWindow(4, 25);
    m.setColours(15, 1);
    m.clearTextWindow();
    for (int line = 1; line <= 21; ++line)
        printText(m, "line " + std::to_string(line), true);
    expectCursor(m, {25, 1});
    EXPECT_EQ(columns(m, 4, 1, 6), "line 1");
    EXPECT_EQ(columns(m, 24, 1, 7), "line 21");

    m.setColours(14, 4);  // the scrolled-in row takes the current colours
    printText(m, "line 22", true);
    expectCursor(m, {25, 1});
    EXPECT_EQ(columns(m, 4, 1, 6), "line 2");
    EXPECT_EQ(columns(m, 23, 1, 7), "line 21");
    EXPECT_EQ(columns(m, 24, 1, 7), "line 22");
    EXPECT_EQ(m.rowText(25), std::string(80, ' '));
    EXPECT_EQ(m.cell(25, 1).attribute, 0x4E);
    EXPECT_EQ(m.cell(24, 80).attribute, kWhiteOnBlue);
    EXPECT_EQ(columns(m, 1, 1, 6), "header");  // rows outside the window never move
}

TEST(ScreenModelTest, NewLineFromRowTwentyFiveBelowTheWindowScrollsTheWindow) {
    ScreenModel m;
    m.setTextWindow(1, 24);
    m.clearWholeScreen();
    printText(m, "top", true);
    m.moveCursor(25, 1);
    printText(m, "bottom", true);
    EXPECT_EQ(columns(m, 25, 1, 6), "bottom");  // written on row 25, outside the window
    // No row lies below 25, so the new line goes to the window's bottom row, and making room there
    // costs the window its top row.
    expectCursor(m, {24, 1});
    EXPECT_EQ(columns(m, 1, 1, 3), "   ");  // the window scrolled: "top" is gone
    EXPECT_EQ(columns(m, 25, 1, 6), "bottom");
}

// Stops lie at columns 1, 9, 17 and so on, with 81 after the last. A tab writes blanks in the
// current colours up to the next stop: one from column 8, eight from column 9.
TEST(ScreenModelTest, TabStops) {
    struct Case {
        int startColumn;
        Position after;
        int blanksFrom, blanksTo;
    };
    const Case cases[] = {
        {1, {1, 9}, 1, 8},     {8, {1, 9}, 8, 8},     {9, {1, 17}, 9, 16},
        {73, {1, 81}, 73, 80}, {80, {1, 81}, 80, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startColumn);
        ScreenModel m;
        m.setWholeScreenWindow();
        m.setColours(1, 7);
        printText(m, std::string(80, '#'), false);
        m.moveCursor(1, c.startColumn);
        m.setColours(15, 1);
        printText(m, "\t", false);
        expectCursor(m, c.after);
        EXPECT_EQ(columns(m, 1, c.blanksFrom, c.blanksTo),
                  std::string(c.blanksTo - c.blanksFrom + 1, ' '));
        EXPECT_EQ(m.cell(1, c.blanksFrom).attribute, kWhiteOnBlue);
        if (c.blanksFrom > 1) {
            EXPECT_EQ(m.cell(1, c.blanksFrom - 1).character, '#');
        }
        if (c.blanksTo < 80) {
            EXPECT_EQ(m.cell(1, c.blanksTo + 1).character, '#');
        }
    }
}

TEST(ScreenModelTest, TabInColumnPastTheEndContinuesOnTheNextRow) {
    ScreenModel m;
    m.setWholeScreenWindow();
    printText(m, std::string(80, 'x') + "\tA", false);
    EXPECT_EQ(columns(m, 2, 1, 9), "        A");
}

// The clear comes in the middle of the print: "before" on row 10 is wiped and "after" goes on from
// the window's top row. Row 25 is cleared although it lies below the window; rows above it stay.
TEST(ScreenModelTest, FormFeedClearsTheWindowAndRowTwentyFiveMidText) {
    ScreenModel m;
    m.setTextWindow(1, 3);
    m.setColours(1, 7);
    m.clearTextWindow();
    printText(m, "header", false);
    m.setTextWindow(4, 20);
    m.setColours(15, 1);
    m.moveCursor(25, 1);
    printText(m, "row 25", false);
    m.moveCursor(10, 1);
    printText(m, "before\fafter", true);
    EXPECT_EQ(columns(m, 4, 1, 5), "after");
    EXPECT_EQ(m.rowText(10), std::string(80, ' '));
    EXPECT_EQ(m.rowText(25), std::string(80, ' '));
    EXPECT_EQ(m.cell(25, 1).attribute, kWhiteOnBlue);
    EXPECT_EQ(columns(m, 1, 1, 6), "header");
    expectCursor(m, {5, 1});
}

// Byte 0Bh puts the cursor at the window's top row, column 1, and clears nothing: what follows
// writes over the top row, and the rest of the window stays.
TEST(ScreenModelTest, VerticalTabWritesOverTheTopRowAndClearsNothing) {
    ScreenModel m;
    m.setTextWindow(4, 25);
    m.setColours(15, 1);
    m.clearTextWindow();
    printText(m, "FIRST LINE", true);
    printText(m, "HELLO\vWORLD", true);
    // WORLD covers the five bytes of FIRST, and " LINE" remains.
    EXPECT_EQ(columns(m, 4, 1, 11), "WORLD LINE ");
    EXPECT_EQ(columns(m, 5, 1, 6), "HELLO ");
    expectCursor(m, {5, 1});
}

// Right and left run on over row ends inside the window: from {5, 80} to {6, 1}, from {5, 1} to
// {4, 80}. At the window's corners, and on row 25 below it, a move that would leave the row does
// nothing, and down on the bottom row does not scroll.
TEST(ScreenModelTest, CursorControlsAtTheEdges) {
    struct Case {
        const char* name;
        Position start;
        char control;
        Position after;
    };
    // The window is rows 4 to 20 throughout.
    const Case cases[] = {
        {"right in the row", {5, 10}, 28, {5, 11}},
        {"right from column 80", {5, 80}, 28, {6, 1}},
        {"right from 80 on the bottom row", {20, 80}, 28, {20, 80}},
        {"right from 80 on row 25", {25, 80}, 28, {25, 80}},
        {"left in the row", {5, 10}, 29, {5, 9}},
        {"left from column 1", {5, 1}, 29, {4, 80}},
        {"left from 1 on the top row", {4, 1}, 29, {4, 1}},
        {"left from 1 on row 25", {25, 1}, 29, {25, 1}},
        {"up", {5, 10}, 30, {4, 10}},
        {"up on the top row", {4, 10}, 30, {4, 10}},
        {"up on row 25", {25, 10}, 30, {25, 10}},
        {"down", {5, 10}, 31, {6, 10}},
        {"down on the bottom row", {20, 10}, 31, {20, 10}},
        {"down on row 25", {25, 10}, 31, {25, 10}},
        {"home", {12, 30}, 11, {4, 1}},
        {"line feed", {12, 30}, 10, {13, 1}},
        {"carriage return", {12, 30}, 13, {13, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel m;
        m.setTextWindow(4, 20);
        m.clearWholeScreen();
        m.moveCursor(c.start.row, c.start.column);
        printText(m, std::string(1, c.control), false);
        expectCursor(m, c.after);
        for (int row = 1; row <= kScreenRows; ++row)
            EXPECT_EQ(m.rowText(row), std::string(80, ' ')) << "row " << row;
    }
}

TEST(ScreenModelTest, RightFromColumnPastTheEndMovesToTheNextRow) {
    ScreenModel m;
    m.setTextWindow(4, 20);
    // The literal is split after \x1c because a hex escape takes in the hex digits that follow it,
    // and A is one.
    printText(m,
              std::string(80, 'x') +
                  "\x1c"
                  "A",
              false);
    EXPECT_EQ(m.cell(5, 1).character, 'A');
}

// Ten of the 256 byte values act as controls, which leaves 246. Printed from column 1 they fill
// three rows and put 246 - 240 = 6 bytes on row 4, with the cursor in column 7.
TEST(ScreenModelTest, EveryOtherByteIsWrittenAsACharacter) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        const bool control = byte == 7 || byte == 9 || byte == 10 || byte == 11 || byte == 12 ||
                             byte == 13 || (byte >= 28 && byte <= 31);
        if (!control) all += static_cast<char>(byte);
    }
    ScreenModel m;
    m.setWholeScreenWindow();
    printText(m, all, false);
    std::string shown;
    for (int row = 1; row <= 4; ++row)
        shown += m.rowText(row);
    EXPECT_EQ(shown.substr(0, all.size()), all);  // 8 and 1Bh included
    expectCursor(m, {4, static_cast<int>(all.size()) - 240 + 1});
}

TEST(ScreenModelTest, BellRingsAtItsPlaceWithoutMovingTheCursor) {
    ScreenModel m;
    m.setWholeScreenWindow();
    int bells = 0;
    // The callback runs while print is still at work, with B on the screen and C not. C then goes
    // into column 3, so the bell takes no cell.
    m.print("AB\aC", false, [&] {
        ++bells;
        EXPECT_EQ(m.cell(1, 2).character, 'B');
        EXPECT_FALSE(m.written(1, 3));
        expectCursor(m, {1, 3});
    });
    EXPECT_EQ(bells, 1);
    EXPECT_EQ(columns(m, 1, 1, 3), "ABC");
}

TEST(ScreenModelTest, WindowChangesAndClears) {
    ScreenModel m;
    m.setWholeScreenWindow();
    m.clearWholeScreen();
    printText(m, "keep", false);
    m.setTextWindow(4, 25);
    expectCursor(m, {4, 1});
    EXPECT_EQ(columns(m, 1, 1, 4), "keep");

    m.setColours(15, 1);
    m.moveCursor(10, 5);
    // The clear reaches rows 4 to 25 and takes the cursor from {10, 5} back to the window's top
    // row; the rows above keep their characters and colours.
    m.clearTextWindow();
    expectCursor(m, {4, 1});
    EXPECT_EQ(m.cell(1, 1).attribute, kGrey);
    EXPECT_EQ(m.cell(3, 80).attribute, kGrey);
    for (int row = 4; row <= 25; ++row)
        EXPECT_EQ(m.cell(row, 40), (Cell{' ', kWhiteOnBlue})) << row;

    m.setWholeScreenWindow();
    expectCursor(m, {1, 1});
    EXPECT_EQ(columns(m, 1, 1, 4), "keep");
    m.setColours(7, 0);
    m.clearWholeScreen();
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(m.cell(row, 80), (Cell{' ', kGrey})) << row;
    EXPECT_EQ(m.wholeScreenClears(), 2u);
}

TEST(ScreenModelTest, ClearWholeScreenAlsoClearsRowTwentyFiveBelowTheWindow) {
    ScreenModel m;  // window 1..24
    m.setColours(15, 1);
    m.clearWholeScreen();
    EXPECT_EQ(m.cell(25, 1), (Cell{' ', kWhiteOnBlue}));
    expectCursor(m, {1, 1});
}

// Separate models are used because a cursor that is already hidden could not show which call hid
// it. Printing an empty text counts as well.
TEST(ScreenModelTest, CursorIsHiddenByTheFirstOperationThatPlacesItOrChangesTheScreen) {
    ScreenModel colours;
    colours.setColours(1, 7);
    EXPECT_FALSE(colours.cursorHidden());
    ScreenModel window;
    window.setTextWindow(1, 3);
    EXPECT_TRUE(window.cursorHidden());
    ScreenModel printed;
    printText(printed, "", false);
    EXPECT_TRUE(printed.cursorHidden());
}

TEST(ScreenModelTest, ArgumentChecksRaiseIllegalFunctionCall) {
    struct Case {
        const char* name;
        void (*call)(ScreenModel&);
    };
    // These lie just outside the ranges: window rows 1 to 25, foreground 0 to 31, background 0 to
    // 15, columns 1 to 80. Printing can leave the cursor in column 81, but moveCursor refuses it.
    const Case refused[] = {
        {"window top 0", [](ScreenModel& m) { m.setTextWindow(0, 3); }},
        {"window top above bottom", [](ScreenModel& m) { m.setTextWindow(4, 3); }},
        {"window bottom 26", [](ScreenModel& m) { m.setTextWindow(1, 26); }},
        {"foreground 32", [](ScreenModel& m) { m.setColours(32, 0); }},
        {"foreground -1", [](ScreenModel& m) { m.setColours(-1, 0); }},
        {"background 16", [](ScreenModel& m) { m.setColours(7, 16); }},
        {"background -1", [](ScreenModel& m) { m.setColours(7, -1); }},
        {"column 0", [](ScreenModel& m) { m.moveCursor(2, 0); }},
        {"column 81", [](ScreenModel& m) { m.moveCursor(2, 81); }},
        {"row above the window",
         [](ScreenModel& m) {
             m.setTextWindow(4, 20);
             m.moveCursor(3, 1);
         }},
        {"row below the window, not 25",
         [](ScreenModel& m) {
             m.setTextWindow(4, 20);
             m.moveCursor(21, 1);
         }},
        {"row 26", [](ScreenModel& m) { m.moveCursor(26, 1); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        ScreenModel m;
        try {
            c.call(m);
            ADD_FAILURE() << "accepted";
        } catch (const PagerError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::kIllegalFunctionCall);
        }
    }

    const Case accepted[] = {
        {"one-row window", [](ScreenModel& m) { m.setTextWindow(25, 25); }},
        {"colours 31 on 15", [](ScreenModel& m) { m.setColours(31, 15); }},
        {"row 25 below the window", [](ScreenModel& m) { m.moveCursor(25, 80); }},
        {"row 25 in the window",
         [](ScreenModel& m) {
             m.setTextWindow(4, 25);
             m.moveCursor(25, 1);
         }},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(c.name);
        ScreenModel m;
        EXPECT_NO_THROW(c.call(m));
    }
}

TEST(ScreenModelTest, TeletypeWritesOverTheScreenKeepingAttributesAndScrollsAtTheBottom) {
    ScreenModel m;
    m.setTextWindow(4, 25);
    m.setColours(15, 1);
    m.clearWholeScreen();
    m.moveCursor(24, 1);
    // Here a carriage return and a line feed together move down one row, while print starts a new
    // line for both. The first pair leads from row 24 to row 25, and the second scrolls Out up to
    // row 24 before Next is written.
    m.writeTeletype("\r\nOut\r\nNext");
    // The second line feed, from row 25, scrolls all 25 rows.
    EXPECT_EQ(columns(m, 24, 1, 3), "Out");
    EXPECT_EQ(columns(m, 25, 1, 4), "Next");
    EXPECT_EQ(m.cell(24, 1).attribute, kWhiteOnBlue);
    expectCursor(m, {25, 5});
}

}  // namespace
}  // namespace pager
