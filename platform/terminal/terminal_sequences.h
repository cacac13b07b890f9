// The control bytes and terminal sequences both programs write (ECMA-48, fifth edition; DECTCEM
// as xterm documents it), and the one way of writing their decimal parameters and a cursor
// position.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The control bytes (ASCII) the programs write, and read from the terminal.
constexpr char kBellByte = '\a';   // BEL: the bell
constexpr char kEscByte = '\x1b';  // ESC: the Esc key, and the start of every sequence
// A line's end: output processing is off in raw mode, so a line feed alone does not return the
// carriage.
constexpr std::string_view kCrLf = "\r\n";

//         name                 sequence          what it does (ECMA-48 section)
constexpr std::string_view kCsi = "\x1b[";             // Control Sequence Introducer, 5.4
constexpr std::string_view kSgrReset = "\x1b[0m";      // SGR 0, 8.3.117: every rendition off
constexpr std::string_view kSgrBold = "\x1b[1m";       // SGR 1: bold
constexpr std::string_view kSgrNormal = "\x1b[22m";    // SGR 22: neither bold nor faint
constexpr std::string_view kCursorHome = "\x1b[H";     // CUP, 8.3.21: to row 1, column 1
constexpr std::string_view kEraseDisplay = "\x1b[2J";  // ED 2, 8.3.39: the whole display
constexpr std::string_view kEraseLine = "\x1b[K";      // EL 0, 8.3.41: to the end of the line
constexpr std::string_view kHideCursor = "\x1b[?25l";  // DECTCEM reset
constexpr std::string_view kShowCursor = "\x1b[?25h";  // DECTCEM set

// The decimal digits of a parameter (0 to 999 here: positions, counts, colours).
constexpr std::size_t decimalDigits(unsigned value) {
    return value < 10 ? 1 : value < 100 ? 2 : 3;
}

// Appends a parameter of 0 to 999 in decimal.
void appendDecimal(std::string& out, unsigned value);

// CUP, 8.3.21: ESC [ row ; column H.
void appendCursorPosition(std::string& out, int row, int column);

// The bytes of that CUP.
constexpr std::size_t cursorPositionBytes(int row, int column) {
    return kCsi.size() + decimalDigits(static_cast<unsigned>(row)) + 1 +
           decimalDigits(static_cast<unsigned>(column)) + 1;
}

// The shortest CUP to the same place: a column of 1 is left out, as is then a row of 1 (each
// is the parameter's default): ESC [ H, ESC [ row H, or ESC [ row ; column H.
void appendShortestCursorPosition(std::string& out, int row, int column);

constexpr std::size_t shortestCursorPositionBytes(int row, int column) {
    if (column != 1) return cursorPositionBytes(row, column);
    return row == 1 ? kCursorHome.size()
                    : kCsi.size() + decimalDigits(static_cast<unsigned>(row)) + 1;
}

}  // namespace platform
