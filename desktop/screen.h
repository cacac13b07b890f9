// The stand-in desktop's screen, which is the terminal: the drawing functions of its DMCSR
// module, and the console output of the key wait's echo, turned into terminal bytes (ECMA-48
// sequences and code page 437 glyphs in UTF-8). The bytes are built in a buffer; the desktop
// writes each update at once.
//
// The screen also keeps what is drawn since the last clear, so that a terminal too small for
// the drawing (narrower or lower than the cells drawn) shows a notice that says what to do
// instead of wrapped and clipped texts, the drawing comes back in full when the terminal is
// large enough, and the drawn text can be written out plainly at the end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal_size.h"

namespace desktop {

// The desktop's screen units: one text row is 220 high, one column 8 wide.
constexpr int kUnitsPerRow = 220;
constexpr int kUnitsPerColumn = 8;
using platform::kScreenColumns;
using platform::kScreenRows;
using platform::TerminalSize;

// The terminal cell (row and column from 1) of a position in screen units.
struct CellPosition {
    int row;
    int column;
};
constexpr CellPosition cellOf(std::uint16_t horizontal, std::uint16_t vertical) {
    return {vertical / kUnitsPerRow, 1 + horizontal / kUnitsPerColumn};
}

// The notice for a terminal of `size` that is smaller than `needed`, in lines that fit it.
std::vector<std::string> smallWindowNotice(TerminalSize size, TerminalSize needed);

// What the console output of one byte writes to the terminal: bell (07h), backspace (08h),
// line feed (0Ah) and carriage return (0Dh) as those controls, every other byte as its code page
// 437 glyph in UTF-8. The terminal's output processing is off, so a line feed only moves down.
std::string echoBytes(std::uint8_t byte);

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
    // The console output of one byte at the terminal's cursor, on a terminal of `size`, after
    // the last output: its echoBytes(), given at once. A line feed on the terminal's last row is
    // left out where the terminal has fewer rows than the screen: it would scroll the drawing
    // off the rows the terminal shows. The echo is no part of the drawing.
    std::string echo(std::uint8_t byte, TerminalSize size);

    // The bytes built since the last call, for a terminal of `size`: the drawing when the
    // terminal holds every cell drawn (all of it again after a notice or invalidate()), else a
    // notice, once per size.
    std::string takeOutput(TerminalSize size = platform::kScreenSize);
    // The terminal's contents are unknown (it was resized): the next output draws all again.
    void invalidate() { stale_ = true; }
    // The terminal goes to a program, or the desktop ends: the drawing is forgotten, and the
    // bytes that leave the terminal to what comes next are given back, for a terminal of `size`:
    // those that erase a notice, if one is shown (the cursor then at the top), else those that
    // put the cursor at the start of a fresh line below the drawing (scrolling the terminal by a
    // line when the drawing reaches its last row). Nothing when nothing is drawn.
    std::string release(TerminalSize size = platform::kScreenSize);
    // The bytes that leave the terminal to what comes after the program if it ends now, on a
    // terminal of `size`: those of release(), then, if a notice is shown, drawnText() (once the
    // notice is erased, what it stood in for is still seen). Nothing when nothing is drawn.
    std::string endBytes(TerminalSize size) const;
    // Whether the last output was a notice.
    bool showsNotice() const { return notice_.has_value(); }
    // The rows that hold drawn text, each a line of glyphs in UTF-8 without the blanks before
    // the drawing's left edge and after its last glyph, ended by CR LF.
    std::string drawnText() const;
    // The rows and columns that the drawing reaches; 0x0 when nothing is drawn.
    TerminalSize needed() const;

  private:
    struct Glyph {
        std::uint8_t byte = 0;
        bool bold = false;
        bool drawn = false;
    };

    void sendStyle(bool bold);
    std::string redraw();
    std::string notice(TerminalSize size);
    std::string leaving(TerminalSize size) const;

    std::array<std::array<Glyph, kScreenColumns>, kScreenRows> drawn_{};
    CellPosition after_{1,
                        1};  // the cell after the last glyph drawn: where the terminal's cursor is
    // The row of the terminal's cursor as the bytes given out leave it, and whether out_ places
    // the cursor (at after_) when it is given out.
    int cursorRow_ = 1;
    bool outPlacesCursor_ = false;
    bool cursorVisible_ = true;
    bool stale_ = false;
    std::optional<TerminalSize> notice_;  // the size a notice is shown for
    std::string out_;
    CellPosition position_{1, 1};
    bool bold_ = false;          // the style set by the desktop's caller
    bool terminalBold_ = false;  // the style the terminal has now
};

}  // namespace desktop
