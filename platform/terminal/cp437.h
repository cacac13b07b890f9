// Code page 437, the PC's character set: the Unicode glyph of every byte, its UTF-8 form for the
// terminal, and the way back from a typed Unicode character to its byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph of each byte 00h-FFh. Byte 00h shows as a blank; 01h-1Fh and 7Fh-FFh are the PC's
// own glyphs (smileys, card suits, box drawing, Greek letters ...), 20h-7Eh are ASCII.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// Whether a byte's glyph is a blank: 00h and FFh (no-break space) as well as 20h.
constexpr bool isBlankGlyph(std::uint8_t byte) {
    return byte == 0x00 || byte == 0x20 || byte == 0xFF;
}

// The UTF-8 bytes of the glyph of one byte, ready to be written to a terminal.
std::string_view glyphUtf8(std::uint8_t byte);

// The byte whose glyph is the character, for keyboard input; none when code page 437 lacks it.
// A blank gives 20h, never 00h.
std::optional<std::uint8_t> cp437FromUnicode(char32_t character);

// Appends the UTF-8 encoding of a Unicode scalar value.
void appendUtf8(std::string& out, char32_t character);

}  // namespace platform
