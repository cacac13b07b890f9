// The PC colour text screen as plain data: 25 rows of 80 cells (character byte, attribute
// byte), the text window, the current colours, the cursor and its visibility, and every
// operation of the console on them: printing with its fit check, wrapping, control bytes and
// scrolling, clearing, moving the cursor. No file descriptors here; the renderer shows the model.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_sequences.h"
#include "platform/terminal/terminal_size.h"

namespace pager {

using platform::kScreenColumns;
using platform::kScreenRows;
// The cursor's column after a character was written in column 80: past the end of the row.
constexpr int kColumnPastEnd = 81;

// Bytes that act on the cursor and the window when printed, instead of being written.
enum ControlByte : std::uint8_t {
    kControlBell = platform::kBellByte,
    kControlTab = 9,
    kControlLineFeed = 10,
    kControlHome = 11,      // cursor to the window's top row, column 1
    kControlFormFeed = 12,  // clears the window and row 25
    kControlCarriageReturn = 13,
    kControlRight = 28,
    kControlLeft = 29,
    kControlUp = 30,
    kControlDown = 31,
};

constexpr std::uint8_t kBlank = 0x20;

constexpr std::uint8_t kBlinkBit = 0x80;

struct Cell {
    std::uint8_t character = kBlank;
    std::uint8_t attribute = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The attribute byte of foreground 0-31 and background 0-15: (b mod 8) x 16 + (f mod 16), plus
// 80h (blink) for f >= 16. No range check; setColours checks.
constexpr std::uint8_t attributeFor(int foreground, int background) {
    return static_cast<std::uint8_t>((background % 8) * 16 + foreground % 16 +
                                     (foreground >= 16 ? kBlinkBit : 0));
}

// setTextWindow's check: ErrorNumber::kIllegalFunctionCall unless 1 <= top <= bottom <= 25.
void checkTextWindow(int top, int bottom);

class ScreenModel {
  public:
    // Called for byte 7 in a printed text, at its place among the other bytes.
    using BellHandler = std::function<void()>;

    // The state at start: colours 7 on 0, window rows 1 to 24, cursor at (row, column), shown;
    // every cell unwritten (the screen shows what the previous program left there).
    explicit ScreenModel(int cursorRow = 1, int cursorColumn = 1);

    // --- Reading (rows 1-25, columns 1-80; in line: the renderer reads every cell) ---
    Cell cell(int row, int column) const { return cells_[row - 1][column - 1]; }
    // False until the program puts something into the cell (a clear, a character); until then
    // the cell keeps what the previous program left, which the model does not know and the
    // renderer leaves alone. Scrolling moves this mark with the cell.
    bool written(int row, int column) const { return written_[row - 1][column - 1]; }
    // A whole row's cells and written marks (columns 1-80 at 0-79), for the renderer, which
    // compares every cell of the screen at each render.
    const std::array<Cell, kScreenColumns>& rowCells(int row) const { return cells_[row - 1]; }
    const std::array<bool, kScreenColumns>& rowWritten(int row) const { return written_[row - 1]; }
    // The 80 character bytes of a row, for tests and messages.
    std::string rowText(int row) const;
    // Whether a written cell of the row shows a glyph other than a blank (00h, 20h and FFh are
    // blanks), whatever its colours.
    bool holdsText(int row) const;
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }  // 1-81
    bool cursorHidden() const { return cursorHidden_; }
    int windowTop() const { return windowTop_; }
    int windowBottom() const { return windowBottom_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    std::uint8_t attribute() const { return attributeFor(foreground_, background_); }
    // How many times clearWholeScreen (or a printed byte 12) has run.
    unsigned wholeScreenClears() const { return wholeScreenClears_; }
    // Two models are equal when every cell, mark and value of their state is.
    friend bool operator==(const ScreenModel&, const ScreenModel&) = default;

    // --- The console's operations; a failed argument check raises kIllegalFunctionCall ---
    // Window = rows top..bottom (1 <= top <= bottom <= 25); cursor to (top, 1).
    void setTextWindow(int top, int bottom);
    void setWholeScreenWindow();
    // foreground 0-31, background 0-15.
    void setColours(int foreground, int background);
    // column 1-80; row within the window, or 25 when the window ends above it.
    void moveCursor(int row, int column);
    // The window's rows become blanks in the current attribute; cursor to (top, 1).
    void clearTextWindow();
    // The window's rows and row 25 become blanks in the current attribute; cursor to (top, 1).
    void clearWholeScreen();
    // Prints the text, with a new line after it when `newLine`. `bell` is called for each
    // byte 7.
    void print(std::string_view text, bool newLine, const BellHandler& bell);
    // The console output of the error report, which bypasses the text window: bytes are
    // written at the cursor keeping each cell's attribute, 13 goes to column 1, 10 one row
    // down, and below row 25 the whole screen scrolls up.
    void writeTeletype(std::string_view text);

  private:
    using Row = std::array<Cell, kScreenColumns>;

    Cell& at(int row, int column) { return cells_[row - 1][column - 1]; }
    void touchScreen();  // hides the cursor: the first operation that places it does
    void fillRow(int row, std::uint8_t attribute);
    void newLine();
    void scrollUp(int top, int bottom, std::uint8_t blankAttribute);
    void teletypeLineFeed();
    void writeCharacter(std::uint8_t byte);
    void tab();
    bool inWindow(int row) const { return row >= windowTop_ && row <= windowBottom_; }

    std::array<Row, kScreenRows> cells_{};
    std::array<std::array<bool, kScreenColumns>, kScreenRows> written_{};
    int foreground_ = 7;
    int background_ = 0;
    int windowTop_ = 1;
    int windowBottom_ = 24;
    int cursorRow_;
    int cursorColumn_;
    bool cursorHidden_ = false;
    unsigned wholeScreenClears_ = 0;
};

}  // namespace pager
