// The test screen fed known sequences directly: characters and colours as a test reads them,
// the cursor with its pending wrap, bells, searching, and the emulator's replies.
#include "tests/pty/screen.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ptytest {
namespace {

TEST(Screen, ShowsAnsiColoursAsTheirPcColours) {
    struct Case {
        const char* sgr;
        int fgPc;
        int fgIndex;
        int bgPc;
        int bgIndex;
    };
    const Case cases[] = {
        // SGR                      fg PC, index  bg PC, index
        {"\x1b[34;41m", 1, 4, 4, 1},      // blue on red: ANSI and PC numbers swap
        {"\x1b[33;46m", 6, 3, 3, 6},      // ANSI yellow is PC brown; cyan
        {"\x1b[37;40m", 7, 7, 0, 0},      // light grey on black
        {"\x1b[93;104m", 14, 11, 9, 12},  // bright forms: yellow on light blue
        {"\x1b[97;100m", 15, 15, 8, 8},
    };
    for (const Case& c : cases) {
        Screen s;
        s.write(std::string(c.sgr) + "X");
        Cell cell = s.cell(1, 1);
        SCOPED_TRACE(c.sgr + 1);
        EXPECT_EQ(cell.text, "X");
        EXPECT_TRUE(cell.fg.indexed);
        EXPECT_EQ(cell.fg.index, c.fgIndex);
        EXPECT_EQ(cell.fg.pc(), c.fgPc);
        EXPECT_EQ(cell.fg.rgb, pcRgb(c.fgPc));
        EXPECT_EQ(cell.bg.index, c.bgIndex);
        EXPECT_EQ(cell.bg.pc(), c.bgPc);
        EXPECT_FALSE(cell.fg.isDefault);
    }
}

TEST(Screen, ShowsTrueColourAsRgbAndTellsDefaultColoursApart) {
    Screen s;
    s.write("\x1b[38;2;255;255;85;48;2;0;0;170mA\x1b[0mB\x1b[38;2;1;2;3mC");
    Cell a = s.cell(1, 1);
    EXPECT_FALSE(a.fg.indexed);
    EXPECT_EQ(a.fg.index, -1);
    EXPECT_EQ(a.fg.rgb, 0xFFFF55u);
    EXPECT_EQ(a.fg.pc(), 14);
    EXPECT_EQ(a.bg.pc(), 1);

    Cell b = s.cell(1, 2);  // after SGR 0: the terminal's defaults, which are no PC colour
    EXPECT_TRUE(b.fg.isDefault);
    EXPECT_TRUE(b.bg.isDefault);
    EXPECT_EQ(b.fg.pc(), -1);
    EXPECT_EQ(b.bg.pc(), -1);

    EXPECT_EQ(s.cell(1, 3).fg.pc(), -1);  // an RGB value outside the palette
    EXPECT_TRUE(s.cell(1, 80).empty);
    EXPECT_EQ(s.cell(1, 80).text, " ");
}

TEST(Screen, ReadsAttributesAndUtf8Characters) {
    Screen s;
    s.write("\x1b[1;5m\xe2\x96\x91\x1b[22;25m\xc3\xa9\x1b[7m\xe2\x94\x80");
    EXPECT_EQ(s.cell(1, 1).text, "\xe2\x96\x91");  // U+2591 light shade
    EXPECT_TRUE(s.cell(1, 1).bold);
    EXPECT_TRUE(s.cell(1, 1).blink);
    EXPECT_FALSE(s.cell(1, 2).bold);
    EXPECT_FALSE(s.cell(1, 2).blink);
    EXPECT_TRUE(s.cell(1, 3).reverse);
    EXPECT_EQ(s.text(1, 1, 3), "\xe2\x96\x91\xc3\xa9\xe2\x94\x80");
    EXPECT_EQ(s.row(1).size(), 3u + 2u + 3u + 77u);
}

TEST(Screen, TheCursorStaysInTheLastColumnUntilTheNextCharacterWraps) {
    Screen s;
    s.write("\x1b[3;79Hab");
    EXPECT_EQ(s.cursor().row, 3);
    EXPECT_EQ(s.cursor().col, 80);  // pending wrap: the PC's column 81
    s.write("c");
    EXPECT_EQ(s.cell(4, 1).text, "c");
    EXPECT_EQ(s.cursor().row, 4);
    EXPECT_EQ(s.cursor().col, 2);
    EXPECT_TRUE(s.cursor().visible);
    s.write("\x1b[?25l");
    EXPECT_FALSE(s.cursor().visible);
    s.write("\x1b[?25h");
    EXPECT_TRUE(s.cursor().visible);
}

TEST(Screen, CountsBellsButNotTheBellThatEndsAnOscString) {
    Screen s;
    s.write("\a\x1b]0;title\a\a");
    EXPECT_EQ(s.bellCount(), 2);
}

TEST(Screen, FindsTextWithinARowAndDumpsTheScreen) {
    Screen s(5, 20);
    s.write("\x1b[2;5H\xe2\x96\x91needle\x1b[5;1Hlast");
    EXPECT_EQ(s.find("needle"), (Position{2, 6}));
    EXPECT_EQ(s.find("\xe2\x96\x91n"), (Position{2, 5}));
    EXPECT_FALSE(s.find("needlelast").has_value());
    EXPECT_TRUE(s.contains("last"));
    EXPECT_EQ(s.dump(), "\n    \xe2\x96\x91needle\n\n\nlast");
}

TEST(Screen, AnswersQueriesAsATerminalWould) {
    Screen s;
    s.write("\x1b[4;7H\x1b[6n");
    EXPECT_EQ(s.takeReplies(), "\x1b[4;7R");
    EXPECT_EQ(s.takeReplies(), "");
}

TEST(Screen, RefusesCellsOutsideTheScreen) {
    Screen s;
    EXPECT_THROW(s.cell(0, 1), std::out_of_range);
    EXPECT_THROW(s.cell(26, 1), std::out_of_range);
    EXPECT_THROW(s.cell(1, 81), std::out_of_range);
    s.resize(30, 100);
    EXPECT_NO_THROW(s.cell(30, 100));
}

}  // namespace
}  // namespace ptytest
