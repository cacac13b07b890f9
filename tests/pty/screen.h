// A terminal screen for tests: libvterm 0.1.4 turns the bytes a program wrote to its terminal
// back into rows of cells, which a test reads cell by cell, colours included.
//
// Rows and columns count from 1 at the top left, as the programs count them.
//
// Colours: the emulator's 16 ANSI colours are set to the PC palette that each one stands for
// (ANSI 1 red is PC 4 AA0000, ANSI 3 yellow is PC 6 brown AA5500, ANSI 9-15 the bright forms),
// so a cell's RGB is the PC colour whether the program sent it as an ANSI index or as 24-bit
// colour; Colour::pc() names it. Whether it came as an index, and which, is kept too.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace ptytest {

// The RGB value 0xRRGGBB of PC colour 0-15.
std::uint32_t pcRgb(int pcColour);

struct Colour {
    std::uint32_t rgb = 0;   // 0xRRGGBB as shown
    bool indexed = false;    // set as a palette index (SGR 30-37, 40-47, 90-97, 100-107, 38;5;n)
    int index = -1;          // that index, or -1 when set as RGB
    bool isDefault = false;  // the terminal's default colour: never set, or reset by SGR 0/39/49
    // The PC colour 0-15 with this RGB, or -1 when none has it.
    int pc() const;
};

struct Cell {
    std::string text = " ";  // the character(s) in UTF-8; an empty (erased) cell reads " "
    bool empty = true;       // nothing was written here since it was last erased
    Colour fg;
    Colour bg;
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool italic = false;
    int width = 1;  // 2 for a wide character; its right half reads as "" with width 0
};

struct Position {
    int row = 0;
    int col = 0;
    bool operator==(const Position&) const = default;
};

// The cursor as the emulator keeps it. After a character is written in the last column the
// cursor stays on that column (libvterm's pending wrap): writing column 80 reads as column 80,
// the same as moving there, and the next character goes to the next row's column 1. So a PC
// cursor at column 81 (just past the right edge) reads here as column 80.
struct Cursor {
    int row = 1;
    int col = 1;
    bool visible = true;  // DECTCEM: ESC [?25l hides it, ESC [?25h shows it
};

std::ostream& operator<<(std::ostream& out, const Position& position);
std::ostream& operator<<(std::ostream& out, const Colour& colour);

class Screen {
  public:
    explicit Screen(int rows = 25, int cols = 80);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Feeds bytes the program wrote, as the terminal would receive them.
    void write(std::string_view bytes);
    void resize(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // Out-of-range positions throw std::out_of_range.
    Cell cell(int row, int col) const;
    // The whole row as UTF-8, one character per cell, trailing blanks kept.
    std::string row(int row) const;
    // `count` cells from (row, col), as UTF-8.
    std::string text(int row, int col, int count) const;
    // Every row, trailing blanks cut, joined by '\n': for failure messages and quick looks.
    std::string dump() const;
    // Where `needle` first appears within one row, scanning rows top to bottom.
    std::optional<Position> find(std::string_view needle) const;
    bool contains(std::string_view needle) const { return find(needle).has_value(); }

    Cursor cursor() const;
    // Bells (byte 7) the emulator rang; a 7 that ends an OSC string is no bell.
    int bellCount() const { return bells_; }
    // The bytes the emulator answered since the last call (replies to queries like DA or DSR).
    std::string takeReplies();

  private:
    friend struct ScreenCallbacks;  // libvterm's callbacks, in screen.cpp
    void checkPosition(int row, int col) const;
    void setPalette();

    VTerm* vt_;
    VTermScreen* screen_;
    int rows_;
    int cols_;
    int bells_ = 0;
    bool cursorVisible_ = true;
    std::string replies_;
};

}  // namespace ptytest
