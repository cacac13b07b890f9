// The PC palette as data, and its rendering as SGR.
#include "platform/palette.h"

#include <array>
#include <cstring>

namespace pc {
namespace {

struct PaletteEntry {
    std::uint32_t rgb;    // the PC's own colour
    std::uint8_t ansiFg;  // SGR foreground in 16-colour mode
    std::uint8_t ansiBg;  // SGR background in 16-colour mode (0-7 only are ever used)
};

constexpr std::array<PaletteEntry, 16> kPalette = {{
    // rgb       fg   bg     PC colour
    {0x000000, 30, 40},   // 0  black
    {0x0000AA, 34, 44},   // 1  blue
    {0x00AA00, 32, 42},   // 2  green
    {0x00AAAA, 36, 46},   // 3  cyan
    {0xAA0000, 31, 41},   // 4  red
    {0xAA00AA, 35, 45},   // 5  magenta
    {0xAA5500, 33, 43},   // 6  brown (ANSI yellow)
    {0xAAAAAA, 37, 47},   // 7  light grey (ANSI white)
    {0x555555, 90, 100},  // 8  dark grey
    {0x5555FF, 94, 104},  // 9  light blue
    {0x55FF55, 92, 102},  // 10 light green
    {0x55FFFF, 96, 106},  // 11 light cyan
    {0xFF5555, 91, 101},  // 12 light red
    {0xFF55FF, 95, 105},  // 13 light magenta
    {0xFFFF55, 93, 103},  // 14 yellow
    {0xFFFFFF, 97, 107},  // 15 bright white
}};

constexpr int kSgrBlink = 5;
constexpr int kSgrNoBlink = 25;
constexpr int kSgrForegroundRgb = 38;  // 38;2;r;g;b
constexpr int kSgrBackgroundRgb = 48;  // 48;2;r;g;b

void appendNumber(std::string& out, unsigned value) {
    char digits[4];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        out += digits[--n];
}

void appendRgb(std::string& out, int selector, std::uint32_t rgb) {
    out += ';';
    appendNumber(out, static_cast<unsigned>(selector));
    out += ";2";
    for (int shift : {16, 8, 0}) {
        out += ';';
        appendNumber(out, (rgb >> shift) & 0xFF);
    }
}

}  // namespace

ColourMode colourModeFromEnv(const char* colorterm) {
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        return ColourMode::TrueColour;
    }
    return ColourMode::Ansi16;
}

std::uint32_t pcColourRgb(std::uint8_t colour) {
    return kPalette[colour & 0x0F].rgb;
}

void appendSgr(std::string& out, std::uint8_t attribute, ColourMode mode) {
    const CellColours c = splitAttribute(attribute);
    out += "\x1b[";
    appendNumber(out, c.blink ? kSgrBlink : kSgrNoBlink);
    if (mode == ColourMode::TrueColour) {
        appendRgb(out, kSgrForegroundRgb, kPalette[c.foreground].rgb);
        appendRgb(out, kSgrBackgroundRgb, kPalette[c.background].rgb);
    } else {
        out += ';';
        appendNumber(out, kPalette[c.foreground].ansiFg);
        out += ';';
        appendNumber(out, kPalette[c.background].ansiBg);
    }
    out += 'm';
}

}  // namespace pc
