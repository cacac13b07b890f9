// The stand-in desktop's drawing and echo as terminal bytes.
#include "desktop/screen.h"

#include <gtest/gtest.h>

namespace desktop {
namespace {

TEST(Screen, PositionsInUnitsBecomeCells) {
    const struct {
        std::uint16_t horizontal, vertical;
        int row, column;
    } cases[] = {
        {100, 220, 1, 13}, {100, 440, 2, 13}, {100, 2640, 12, 13},
        {0, 5500, 25, 1},  {7, 439, 1, 1},    {632, 220, 1, 80},
    };
    for (const auto& c : cases) {
        CellPosition cell = cellOf(c.horizontal, c.vertical);
        EXPECT_EQ(cell.row, c.row) << c.vertical;
        EXPECT_EQ(cell.column, c.column) << c.horizontal;
    }
}

TEST(Screen, TextGoesToItsCellAsGlyphsAndStyleIsSentOnlyWhenItChanges) {
    Screen screen;
    screen.clear();
    EXPECT_EQ(screen.takeOutput(), "\x1b[0m\x1b[?25l\x1b[H\x1b[2J");
    screen.setStyle(1);
    screen.setPosition(100, 220);
    screen.drawText("HI");
    screen.setStyle(0);
    screen.setPosition(100, 440);
    screen.drawText("\xCD\xCD");
    screen.setPosition(100, 880);
    screen.drawText("x");
    EXPECT_EQ(screen.takeOutput(),
              "\x1b[1m\x1b[1;13HHI"
              "\x1b[22m\x1b[2;13H\u2550\u2550"
              "\x1b[4;13Hx");
    EXPECT_EQ(screen.takeOutput(), "");
}

TEST(Screen, WhatFallsOutsideTheScreenIsNotDrawn) {
    Screen screen;
    screen.setPosition(100, 0);  // row 0
    screen.drawText("above");
    screen.setPosition(100, 26 * 220);
    screen.drawText("below");
    screen.setPosition(80 * 8, 220);  // column 81
    screen.drawText("right");
    EXPECT_EQ(screen.takeOutput(), "");
    screen.setPosition(77 * 8, 220);  // column 78: three cells left
    screen.drawText("ABCDE");
    EXPECT_EQ(screen.takeOutput(), "\x1b[1;78HABC");
}

TEST(Screen, CursorAndStyleReset) {
    Screen screen;
    screen.setStyle(1);
    screen.setPosition(0, 220);
    screen.drawText("A");
    screen.resetStyle();
    screen.resetStyle();
    screen.showCursor(true);
    screen.showCursor(false);
    EXPECT_EQ(screen.takeOutput(), "\x1b[1m\x1b[1;1HA\x1b[22m\x1b[?25h\x1b[?25l");
}

// The prompt's layout: three texts, the widest reaching column 68, the lowest row 12.
Screen drawnPrompt() {
    Screen screen;
    screen.clear();
    screen.setStyle(1);
    screen.setPosition(100, 220);
    screen.drawText("HEADING");
    screen.setStyle(0);
    screen.setPosition(100, 440);
    screen.drawText(std::string(56, '\xCD'));
    screen.setStyle(1);
    screen.setPosition(100, 2640);
    screen.drawText("Press");
    screen.showCursor(true);
    return screen;
}

TEST(Screen, ATerminalTooSmallForTheDrawingShowsANoticeOncePerSize) {
    Screen screen = drawnPrompt();
    EXPECT_EQ(screen.needed(), (TerminalSize{12, 68}));
    const std::string small = screen.takeOutput({11, 80});
    EXPECT_EQ(small,
              "\x1b[0m\x1b[H\x1b[2J\x1b[1;1HThis screen is 80x11; make the window at least "
              "68x12, or press any key when\x1b[2;1Hready to go on.\x1b[3;1H\x1b[?25h");
    EXPECT_TRUE(screen.showsNotice());
    screen.drawText("more");                              // over "Pres", at the same position
    EXPECT_EQ(screen.takeOutput({11, 80}), "\x1b[?25h");  // the same size: the notice stays
    EXPECT_NE(screen.takeOutput({12, 67}).find("This screen is 67x12"), std::string::npos);

    // Large enough again: the whole drawing, its styles, and the cursor after the last text.
    const std::string whole = screen.takeOutput({12, 68});
    EXPECT_FALSE(screen.showsNotice());
    EXPECT_EQ(whole.find("This screen"), std::string::npos);
    EXPECT_NE(whole.find("\x1b[1m\x1b[1;13HHEADING\x1b[22m\x1b[2;13H\u2550"), std::string::npos);
    EXPECT_TRUE(whole.ends_with("\x1b[1m\x1b[12;13Hmores\x1b[12;17H\x1b[?25h")) << whole;
    EXPECT_EQ(screen.takeOutput({12, 68}), "");
    screen.invalidate();  // a resize: all again
    EXPECT_EQ(screen.takeOutput({25, 80}), whole);

    // A clear and a drawing again on the small terminal: the notice again, in full, for what
    // is drawn now.
    screen.takeOutput({11, 80});
    screen.clear();
    screen.setPosition(100, 2640);
    screen.drawText("Press");
    EXPECT_TRUE(screen.takeOutput({11, 80}).starts_with(
        "\x1b[0m\x1b[H\x1b[2J\x1b[1;1HThis screen is 80x11; make the window at least 17x12"));
}

TEST(Screen, PlainTextAndRelease) {
    Screen screen = drawnPrompt();
    std::string rule;
    for (int i = 0; i < 56; ++i)
        rule += "\u2550";
    EXPECT_EQ(screen.drawnText(), "HEADING\r\n" + rule + "\r\nPress\r\n");
    // No notice to erase: the cursor goes to the start of the row below the drawing, and on a
    // terminal whose last row the drawing reaches, a new line there scrolls it by one.
    EXPECT_EQ(screen.release({25, 80}), "\x1b[13;1H");
    EXPECT_EQ(screen.release({25, 80}), "");  // nothing drawn any more
    screen = drawnPrompt();
    EXPECT_EQ(screen.release({12, 68}), "\x1b[12;1H\r\n");
    screen = drawnPrompt();
    screen.takeOutput({5, 40});
    EXPECT_EQ(screen.release(), "\x1b[0m\x1b[H\x1b[2J");
    EXPECT_FALSE(screen.showsNotice());
    EXPECT_EQ(screen.drawnText(), "");
    EXPECT_EQ(screen.needed(), (TerminalSize{0, 0}));
}

TEST(Screen, EndBytesAreThoseOfTheReleaseAndTheTextAfterANotice) {
    Screen screen;
    EXPECT_EQ(screen.endBytes({25, 80}), "");  // nothing drawn: nothing to end
    screen = drawnPrompt();
    screen.takeOutput({25, 80});
    EXPECT_EQ(screen.endBytes({25, 80}), "\x1b[13;1H");
    EXPECT_EQ(screen.endBytes({12, 68}), "\x1b[12;1H\r\n");
    EXPECT_EQ(screen.endBytes({25, 80}), "\x1b[13;1H");  // kept, not given away
    screen.takeOutput({5, 40});
    const std::string ending = screen.endBytes({5, 40});
    EXPECT_EQ(ending, "\x1b[0m\x1b[H\x1b[2J" + drawnPrompt().drawnText());
    EXPECT_EQ(ending, screen.release({5, 40}) + drawnPrompt().drawnText());
    EXPECT_EQ(screen.endBytes({5, 40}), "");  // released: nothing drawn
}

TEST(Screen, EchoActsOnFourControlsAndDrawsEveryOtherByte) {
    const struct {
        std::uint8_t byte;
        const char* written;
    } cases[] = {
        {0x07, "\a"},     {0x08, "\b"},     {0x0A, "\n"},     {0x0D, "\r"},
        {'a', "a"},       {0x00, " "},      {0x03, "\u2665"}, {0x09, "\u25CB"},
        {0x1B, "\u2190"}, {0x7F, "\u2302"}, {0xCD, "\u2550"}, {0xFF, "\u00A0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(echoBytes(c.byte), c.written) << int(c.byte);
        // On the last row of a terminal lower than the screen, too, all but the line feed.
        Screen screen = drawnPrompt();
        screen.takeOutput({12, 68});
        EXPECT_EQ(screen.echo(c.byte, {12, 68}), c.byte == 0x0A ? "" : c.written) << int(c.byte);
    }
}

// Line feeds echoed after the prompt, whose cursor waits on row 12, or after a notice: each moves
// the cursor down, until the last row of a terminal lower than the screen, where they would
// scroll it; on a terminal as high as the screen or higher they scroll it as they do everywhere.
TEST(Screen, AnEchoedLineFeedNeverScrollsATerminalLowerThanTheScreen) {
    const struct {
        TerminalSize size;
        int feeds;
        int written;  // how many of them are written
    } cases[] = {
        {{12, 68}, 1, 0},   {{13, 80}, 2, 1}, {{25, 80}, 14, 14},
        {{30, 80}, 20, 20}, {{11, 80}, 9, 8},  // the notice's two lines and the cursor on row 3
        {{2, 30}, 1, 0},                       // a notice on every row, the cursor on the last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.rows) + "x" + std::to_string(c.size.columns));
        Screen screen = drawnPrompt();
        screen.takeOutput(c.size);
        std::string out;
        for (int i = 0; i < c.feeds; ++i)
            out += screen.echo(0x0A, c.size);
        EXPECT_EQ(out, std::string(static_cast<std::size_t>(c.written), '\n'));
    }

    // The cursor's row goes with what is given out: a redraw puts it back on row 12, and a
    // drawing on a row above leaves it there.
    Screen screen = drawnPrompt();
    screen.takeOutput({12, 68});
    screen.invalidate();
    screen.takeOutput({12, 68});
    EXPECT_EQ(screen.echo(0x0A, {12, 68}), "");
    screen.setPosition(100, 220 * 11);
    screen.drawText("ROW 11");
    screen.takeOutput({12, 68});
    EXPECT_EQ(screen.echo(0x0A, {12, 68}), "\n");
    EXPECT_EQ(screen.echo(0x0A, {12, 68}), "");
}

}  // namespace
}  // namespace desktop
