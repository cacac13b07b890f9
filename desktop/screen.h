// The stand-in desktop's screen, which is the terminal: the drawing functions of its DMCSR
// module turned into terminal bytes (ECMA-48 sequences and code page 437 glyphs in UTF-8). The
// bytes are built in a buffer; the desktop writes each update at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace desktop {

// The desktop's screen units: one text row is 220 high, one column 8 wide.
constexpr int kUnitsPerRow = 220;
constexpr int kUnitsPerColumn = 8;
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// The terminal cell (row and column from 1) of a position in screen units.
struct Cell {
    int row;
    int column;
};
constexpr Cell cellOf(std::uint16_t horizontal, std::uint16_t vertical) {
    return {vertical / kUnitsPerRow, 1 + horizontal / kUnitsPerColumn};
}

class Screen {
  public:
    // Clears the whole terminal and hides the cursor.
    void clear();
    // 1: bold, 0: normal. Any other value counts as bold.
    void setStyle(std::uint8_t style);
    // Where the next text goes.
    void setPosition(std::uint16_t horizontal, std::uint16_t vertical);
    // Draws the bytes from the position as glyphs, in the style set. What falls outside the 80
    // by 25 screen is not drawn. The terminal's cursor is left after the last glyph drawn.
    void drawText(std::string_view bytes);
    // Shows the terminal's cursor (where a key is awaited) or hides it.
    void showCursor(bool visible);
    // Puts the terminal's style back to normal.
    void resetStyle();

    // The bytes built since the last call.
    std::string takeOutput();

  private:
    void sendStyle(bool bold);
    std::string out_;
    Cell position_{1, 1};
    bool bold_ = false;          // the style set by the desktop's caller
    bool terminalBold_ = false;  // the style the terminal has now
};

}  // namespace desktop
