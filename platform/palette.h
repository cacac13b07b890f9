// The PC text screen's 16 colours and attribute bytes, and the SGR sequences (ECMA-48 8.3.117)
// that show them on a terminal, either as the exact palette in 24-bit colour or as the 16 ANSI
// colours.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// How colours are sent: 24-bit when the terminal says it takes them (COLORTERM is "truecolor"
// or "24bit"), else the 16 ANSI colours.
enum class ColourMode { Ansi16, TrueColour };

ColourMode colourModeFromEnv(const char* colorterm);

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

// Appends one SGR sequence that sets blink, foreground and background for the attribute.
// Colours are always explicit, never the terminal's defaults.
void appendSgr(std::string& out, std::uint8_t attribute, ColourMode mode);

}  // namespace pc
