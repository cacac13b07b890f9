// The stand-in desktop's drawing as terminal bytes.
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
        Cell cell = cellOf(c.horizontal, c.vertical);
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

}  // namespace
}  // namespace desktop
