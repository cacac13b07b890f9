// The PC text screen's 16 colours and attribute bytes, and the SGR sequences (ECMA-48 8.3.117)
// that show them on a terminal in each colour mode: the exact palette in 24-bit colour, the
// nearest colours of the 256-colour palette, the 16 ANSI colours, or monochrome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// How colours are sent; platform/terminal/colour_mode.h chooses one from what the terminal says.
enum class ColourMode {
    kMonochrome,  // no colours: intensity as bold, a background as reverse video, blink as blink
    kAnsi16,      // the 16 ANSI colours (the terminal's theme decides their shades)
    kCube256,     // the nearest fixed colours of the 256-colour palette (16-255)
    kTrueColour,  // the exact PC palette in 24-bit colour
};

// The PC's colour numbers: 0-15 for a foreground, 0-7 for a background.
enum PcColour : std::uint8_t {
    kBlack = 0,
    kBlue = 1,
    kGreen = 2,
    kCyan = 3,
    kRed = 4,
    kMagenta = 5,
    kBrown = 6,
    kLightGrey = 7,
    kDarkGrey = 8,
    kLightBlue = 9,
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kLightMagenta = 13,
    kYellow = 14,
    kBrightWhite = 15,
};

// The parts of an attribute byte: foreground 0-15 in the low nibble, background 0-7 in bits
// 4-6, blink in bit 7.
struct CellColours {
    std::uint8_t foreground;
    std::uint8_t background;
    bool blink;
};

constexpr CellColours splitAttribute(std::uint8_t attribute) {
    return {static_cast<std::uint8_t>(attribute & 0x0F),
            static_cast<std::uint8_t>((attribute >> 4) & 0x07), (attribute & 0x80) != 0};
}

// The exact RGB value of a PC colour number 0-15.
std::uint32_t pcColourRgb(std::uint8_t colour);
// The index (16-255) of the 256-colour palette's colour nearest to a PC colour number 0-15.
std::uint8_t pcColourCube(std::uint8_t colour);

// Appends one SGR sequence that sets every part of the attribute: blink, foreground and
// background (in monochrome: bold, reverse video and blink, each on or off). Colours are always
// explicit, never the terminal's defaults, except in monochrome, which has none of its own.
void appendSgr(std::string& out, std::uint8_t attribute, ColourMode mode);

// Appends one SGR sequence that changes the look from the attribute `from` (none: the look SGR 0
// leaves, the terminal's own colours and no rendition) to `to` with the parameters of the parts
// that differ only: after SGR 0 the colours (in monochrome, nothing for 07h), blink only where
// it is on. Nothing when no part differs.
void appendSgrChange(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to,
                     ColourMode mode);
// Appends one SGR sequence that resets every rendition (SGR 0) and then sets the attribute, as
// appendSgrChange does from SGR 0's look: ESC [ 0 ; ... m, or ESC [ 0 m alone.
void appendSgrAfterReset(std::string& out, std::uint8_t attribute, ColourMode mode);

}  // namespace platform
