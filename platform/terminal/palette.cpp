// The PC palette as data, and its rendering as SGR.
#include "platform/terminal/palette.h"

#include <array>
#include <optional>

#include "platform/terminal/terminal_sequences.h"

namespace platform {
namespace {

struct PaletteEntry {
    std::uint32_t rgb;    // the PC's own colour
    std::uint8_t cube;    // the nearest colour of the 256-colour palette's cube and grey ramp
    std::uint8_t ansiFg;  // SGR foreground in 16-colour mode
    std::uint8_t ansiBg;  // SGR background in 16-colour mode (0-7 only are ever used)
};

// The cube's levels are 00 5F 87 AF D7 FF, the grey ramp's 08 to EE in steps of 0A: the PC's
// AA is nearest to AF, its 55 to 5F, and its two greys to the ramp's A8 and 58.
constexpr std::array<PaletteEntry, 16> kPalette = {{
    // rgb     cube  fg   bg     PC colour       cube colour
    {0x000000, 16, 30, 40},    // 0  black          000000
    {0x0000AA, 19, 34, 44},    // 1  blue           0000AF
    {0x00AA00, 34, 32, 42},    // 2  green          00AF00
    {0x00AAAA, 37, 36, 46},    // 3  cyan           00AFAF
    {0xAA0000, 124, 31, 41},   // 4  red            AF0000
    {0xAA00AA, 127, 35, 45},   // 5  magenta        AF00AF
    {0xAA5500, 130, 33, 43},   // 6  brown          AF5F00 (ANSI yellow)
    {0xAAAAAA, 248, 37, 47},   // 7  light grey     A8A8A8 (ANSI white)
    {0x555555, 240, 90, 100},  // 8  dark grey      585858
    {0x5555FF, 63, 94, 104},   // 9  light blue     5F5FFF
    {0x55FF55, 83, 92, 102},   // 10 light green    5FFF5F
    {0x55FFFF, 87, 96, 106},   // 11 light cyan     5FFFFF
    {0xFF5555, 203, 91, 101},  // 12 light red      FF5F5F
    {0xFF55FF, 207, 95, 105},  // 13 light magenta  FF5FFF
    {0xFFFF55, 227, 93, 103},  // 14 yellow         FFFF5F
    {0xFFFFFF, 231, 97, 107},  // 15 bright white   FFFFFF
}};

// kMonochrome keeps the parts of the attribute apart: each part of the
// attribute byte turns one SGR rendition on when any of its bits is set, and off when none is.
struct MonochromePart {
    std::uint8_t bits;  // the part's bits in the attribute byte
    std::uint8_t on;    // SGR when set
    std::uint8_t off;   // SGR when clear
};

constexpr std::array<MonochromePart, 3> kMonochrome = {{
    // bits on  off     part of the attribute
    {0x08, 1, 22},  // intensity (foreground 8-15): bold
    {0x70, 7, 27},  // a background colour other than black: reverse video
    {0x80, 5, 25},  // blink: blink
}};

constexpr int kSgrBlink = 5;
constexpr int kSgrNoBlink = 25;
constexpr int kSgrForeground = 38;  // 38;2;r;g;b or 38;5;n
constexpr int kSgrBackground = 48;  // 48;2;r;g;b or 48;5;n
constexpr int kSgrRgb = 2;
constexpr int kSgrIndexed = 5;

void appendParameter(std::string& out, unsigned value) {
    out += ';';
    appendDecimal(out, value);
}

void appendRgb(std::string& out, int selector, std::uint32_t rgb) {
    appendParameter(out, static_cast<unsigned>(selector));
    appendParameter(out, kSgrRgb);
    for (int shift : {16, 8, 0})
        appendParameter(out, (rgb >> shift) & 0xFF);
}

void appendIndexed(std::string& out, int selector, std::uint8_t index) {
    appendParameter(out, static_cast<unsigned>(selector));
    appendParameter(out, kSgrIndexed);
    appendParameter(out, index);
}

}  // namespace

std::uint32_t pcColourRgb(std::uint8_t colour) {
    return kPalette[colour & 0x0F].rgb;
}

std::uint8_t pcColourCube(std::uint8_t colour) {
    return kPalette[colour & 0x0F].cube;
}

namespace {

void appendColour(std::string& parameters, int selector, std::uint8_t colour, ColourMode mode) {
    const PaletteEntry& entry = kPalette[colour];
    switch (mode) {
        case ColourMode::kTrueColour:
            appendRgb(parameters, selector, entry.rgb);
            break;
        case ColourMode::kCube256:
            appendIndexed(parameters, selector, entry.cube);
            break;
        case ColourMode::kAnsi16:
        case ColourMode::kMonochrome:
            appendParameter(parameters, selector == kSgrForeground ? entry.ansiFg : entry.ansiBg);
            break;
    }
}

// One SGR sequence with the parameters of the parts of `to` that differ from `from` (none: the
// look that SGR 0 leaves, the terminal's own colours and no rendition), or of every part;
// nothing when no part is sent.
void appendParts(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to,
                 ColourMode mode, bool everyPart, bool resetFirst = false) {
    std::string parameters;  // each after a ';'
    if (resetFirst) appendParameter(parameters, 0);
    // After SGR 0 every rendition is off, as in the attribute 00h (but no colour is set).
    const std::uint8_t was = from.value_or(0);
    if (mode == ColourMode::kMonochrome) {
        for (const MonochromePart& part : kMonochrome) {
            const bool on = (to & part.bits) != 0;
            if (everyPart || on != ((was & part.bits) != 0))
                appendParameter(parameters, on ? part.on : part.off);
        }
    } else {
        const CellColours now = splitAttribute(to);
        const CellColours before = splitAttribute(was);
        if (everyPart || now.blink != before.blink)
            appendParameter(parameters, now.blink ? kSgrBlink : kSgrNoBlink);
        // Colours are always explicit: after SGR 0 both are sent.
        if (everyPart || !from || now.foreground != before.foreground)
            appendColour(parameters, kSgrForeground, now.foreground, mode);
        if (everyPart || !from || now.background != before.background)
            appendColour(parameters, kSgrBackground, now.background, mode);
    }
    if (parameters.empty()) return;
    out += kCsi;
    out.append(parameters, 1);
    out += 'm';
}

}  // namespace

void appendSgr(std::string& out, std::uint8_t attribute, ColourMode mode) {
    appendParts(out, attribute, attribute, mode, true);
}

void appendSgrChange(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to,
                     ColourMode mode) {
    appendParts(out, from, to, mode, false);
}

void appendSgrAfterReset(std::string& out, std::uint8_t attribute, ColourMode mode) {
    appendParts(out, std::nullopt, attribute, mode, false, true);
}

}  // namespace platform
