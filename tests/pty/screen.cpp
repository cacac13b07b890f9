// The libvterm screen behind ptytest::Screen: the PC palette in its ANSI colours, cells read
// back as UTF-8 with their colours, the cursor, bells and the emulator's replies.
#include "tests/pty/screen.h"

#include <vterm.h>

#include <array>
#include <iomanip>
#include <stdexcept>
#include <vector>

#include "tests/support/trimmed.h"

namespace ptytest {
namespace {

// Feeds terminal output to a libvterm emulator and reads the result back as text, colours and
// attributes. The Screen constructor creates the emulator, registers the callbacks, resets the
// screen and loads the palette. While write() runs the parser, the callbacks update the bell
// count, cursor visibility and pending replies kept in Screen. Reading goes through cell(), on
// which text(), row(), dump() and find() are built, so its treatment of empty and wide cells holds
// for them too.
struct PaletteRow {
    std::uint32_t rgb;  // the PC colour
    int ansiIndex;      // the ANSI colour a 16-colour terminal shows it with
};

// The position in the table is the PC colour number, which pcRgb() and Colour::pc() rely on. The
// RGB values are all different, so a lookup by RGB has at most one answer.
constexpr std::array<PaletteRow, 16> kPcPalette = {{
    // rgb     ANSI    PC colour
    {0x000000, 0},   // 0  black
    {0x0000AA, 4},   // 1  blue
    {0x00AA00, 2},   // 2  green
    {0x00AAAA, 6},   // 3  cyan
    {0xAA0000, 1},   // 4  red
    {0xAA00AA, 5},   // 5  magenta
    {0xAA5500, 3},   // 6  brown (ANSI yellow)
    {0xAAAAAA, 7},   // 7  light grey (ANSI white)
    {0x555555, 8},   // 8  dark grey
    {0x5555FF, 12},  // 9  light blue
    {0x55FF55, 10},  // 10 light green
    {0x55FFFF, 14},  // 11 light cyan
    {0xFF5555, 9},   // 12 light red
    {0xFF55FF, 13},  // 13 light magenta
    {0xFFFF55, 11},  // 14 yellow
    {0xFFFFFF, 15},  // 15 bright white
}};

// The terminal's own default colours: on purpose none of the PC's, so that a cell left in the
// default colours can never pass for an explicit PC colour.
constexpr std::uint32_t kDefaultForeground = 0xE5E5E5;
constexpr std::uint32_t kDefaultBackground = 0x101010;

constexpr std::uint32_t kWideRightHalf = 0xFFFFFFFF;  // libvterm's mark in a wide char's 2nd cell

// The casts keep the low eight bits of each shifted value: 0xAA5500 gives AA, 55 and 00.
VTermColor rgbColour(std::uint32_t rgb) {
    VTermColor c;
    vterm_color_rgb(&c, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                    static_cast<uint8_t>(rgb));
    return c;
}

// Picks the length by range and spreads the bits over the bytes, six to each continuation byte.
// U+2591 takes the three-byte branch: E0|2, 80|16 and 80|11 (hex) give E2 96 91.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

Colour readColour(const VTermScreen* screen, VTermColor colour, bool isDefault) {
    Colour c;
    c.isDefault = isDefault;
    c.indexed = VTERM_COLOR_IS_INDEXED(&colour);
    c.index = c.indexed ? colour.indexed.idx : -1;
    // The conversion overwrites the colour with its RGB form, so the index has to be read before
    // it. The parameter is a copy, which leaves the caller's cell as it was.
    vterm_screen_convert_color_to_rgb(screen, &colour);
    c.rgb = (std::uint32_t{colour.rgb.red} << 16) | (std::uint32_t{colour.rgb.green} << 8) |
            colour.rgb.blue;
    return c;
}

}  // namespace

// Stands outside the unnamed namespace because the friend declaration in the header names
// ptytest::ScreenCallbacks; a struct of that name inside it would be another type, without access
// to the private members.
struct ScreenCallbacks {
    static int bell(void* user) {
        ++static_cast<Screen*>(user)->bells_;
        return 1;
    }
    static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE) {
            static_cast<Screen*>(user)->cursorVisible_ = value->boolean != 0;
        }
        return 1;
    }
    static void output(const char* bytes, size_t length, void* user) {
        static_cast<Screen*>(user)->replies_.append(bytes, length);
    }
};

namespace {
// libvterm keeps the pointer to this table, so it must outlive every Screen. The entries go by
// position, and null ones are not called.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                       // damage
    nullptr,                       // moverect
    nullptr,                       // movecursor
    ScreenCallbacks::setTermProp,  // settermprop
    ScreenCallbacks::bell,         // bell
    nullptr,                       // resize
    nullptr,                       // sb_pushline
    nullptr,                       // sb_popline
};
}  // namespace

std::uint32_t pcRgb(int pcColour) {
    // at() throws std::out_of_range above 15, and also for a negative number, which the cast turns
    // into a huge index.
    return kPcPalette.at(static_cast<size_t>(pcColour)).rgb;
}

int Colour::pc() const {
    // Default colours are ruled out by their flag before any RGB is compared.
    if (isDefault) return -1;
    for (size_t i = 0; i < kPcPalette.size(); ++i) {
        if (kPcPalette[i].rgb == rgb) return static_cast<int>(i);
    }
    return -1;
}

std::ostream& operator<<(std::ostream& out, const Position& position) {
    return out << "(row " << position.row << ", col " << position.col << ")";
}

std::ostream& operator<<(std::ostream& out, const Colour& colour) {
    std::ios_base::fmtflags flags = out.flags();
    out << "#" << std::hex << std::setw(6) << std::setfill('0') << colour.rgb;
    // std::hex would stay set on the stream; restoring the flags makes the index and PC number
    // below come out in decimal.
    out.flags(flags);
    if (colour.isDefault) out << " default";
    if (colour.indexed) out << " index " << colour.index;
    if (colour.pc() >= 0) out << " PC " << colour.pc();
    return out;
}

Screen::Screen(int rows, int cols) : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols) {
    if (vt_ == nullptr) throw std::runtime_error("vterm_new failed");
    // In UTF-8 mode the bytes E2 96 91 become one character in one cell, not three.
    vterm_set_utf8(vt_, 1);
    // With a callback the replies are never cut at libvterm's 64-byte buffer.
    vterm_output_set_callback(vt_, ScreenCallbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    vterm_screen_reset(screen_, 1);
    setPalette();
}

Screen::~Screen() {
    // Frees the screen and state layers along with the emulator, so screen_ must not be released
    // separately.
    vterm_free(vt_);
}

void Screen::setPalette() {
    VTermState* state = vterm_obtain_state(vt_);
    for (const PaletteRow& row : kPcPalette) {
        VTermColor c = rgbColour(row.rgb);
        // Stored under the ANSI index, so SGR 31 (index 1) shows AA0000, which is PC 4.
        vterm_state_set_palette_color(state, row.ansiIndex, &c);
    }
    VTermColor fg = rgbColour(kDefaultForeground);
    VTermColor bg = rgbColour(kDefaultBackground);
    vterm_state_set_default_colors(state, &fg, &bg);
}

void Screen::write(std::string_view bytes) {
    // The parser keeps its state between calls, so an escape sequence or UTF-8 character may be
    // split across two writes.
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

void Screen::resize(int rows, int cols) {
    vterm_set_size(vt_, rows, cols);
    // checkPosition(), row(), dump() and find() take their limits from these copies, so they must
    // follow the emulator's size.
    rows_ = rows;
    cols_ = cols;
}

void Screen::checkPosition(int row, int col) const {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) {
        throw std::out_of_range("no cell at row " + std::to_string(row) + ", column " +
                                std::to_string(col));
    }
}

Cell Screen::cell(int row, int col) const {
    checkPosition(row, col);
    VTermScreenCell raw{};
    // Positions count from 1 here and from 0 in libvterm: cell (1, 1) is VTermPos{0, 0}.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &raw);
    Cell c;
    // The right half of a wide character adds no text, so the character appears just once in a
    // row's text.
    if (raw.chars[0] == kWideRightHalf) {
        c.text.clear();
        c.empty = false;
        c.width = 0;
    } else if (raw.chars[0] != 0) {
        // A Cell starts out as the blank of an empty cell, which would otherwise precede the
        // character.
        c.text.clear();
        c.empty = false;
        // One cell can hold a base character and its combining marks; the list ends at a zero or
        // when it is full.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) {
            appendUtf8(c.text, raw.chars[i]);
        }
        c.width = static_cast<unsigned char>(raw.width);
    }
    c.fg = readColour(screen_, raw.fg, VTERM_COLOR_IS_DEFAULT_FG(&raw.fg));
    c.bg = readColour(screen_, raw.bg, VTERM_COLOR_IS_DEFAULT_BG(&raw.bg));
    c.bold = raw.attrs.bold != 0;
    c.blink = raw.attrs.blink != 0;
    c.underline = raw.attrs.underline != 0;
    c.reverse = raw.attrs.reverse != 0;
    c.italic = raw.attrs.italic != 0;
    return c;
}

std::string Screen::text(int row, int col, int count) const {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += cell(row, col + i).text;
    return out;
}

std::string Screen::row(int row) const {
    return text(row, 1, cols_);
}

std::string Screen::dump() const {
    std::string out;
    for (int r = 1; r <= rows_; ++r) {
        out += testsupport::trimmed(row(r));
        if (r < rows_) out += '\n';
    }
    return out;
}

std::optional<Position> Screen::find(std::string_view needle) const {
    for (int r = 1; r <= rows_; ++r) {
        std::string line;
        std::vector<size_t> cellStart;  // byte offset in `line` where each cell begins
        for (int c = 1; c <= cols_; ++c) {
            cellStart.push_back(line.size());
            line += cell(r, c).text;
        }
        size_t at = line.find(needle);
        if (at == std::string::npos) continue;
        int col = 1;
        // Turns the byte offset back into a column, since characters differ in length. With four
        // blanks and a three-byte character before "needle", the match is at byte 7; column 6
        // starts there and column 7 at byte 8, so the loop stops at 6.
        while (col < cols_ && cellStart[static_cast<size_t>(col)] <= at)
            ++col;
        return Position{r, col};
    }
    return std::nullopt;
}

Cursor Screen::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return Cursor{pos.row + 1, pos.col + 1, cursorVisible_};
}

std::string Screen::takeReplies() {
    std::string out;
    // The swap leaves replies_ empty, so each reply is handed out once.
    out.swap(replies_);
    return out;
}

}  // namespace ptytest
