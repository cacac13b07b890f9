// The pager's texts: byte strings of 0 to 32767 bytes, and the few operations on them that the
// pager uses (part, right part, length, code of the first byte, one-byte text, joining,
// equality). An argument out of range raises error 5, "Illegal function call".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pager {

// A text holds bytes, not characters: any byte value 00h-FFh, no terminator, no encoding.
using Text = std::string;

constexpr std::size_t kTextMaxLength = 32767;

// Bytes position .. position + length - 1, counted from 1; fewer when the text ends sooner,
// empty when position lies beyond its end. position < 1 or length < 0: error 5.
Text textPart(std::string_view text, int position, int length);

// The last `length` bytes; the whole text when length >= its length. length < 0: error 5.
Text textRight(std::string_view text, int length);

int textLength(std::string_view text);

// The code 0-255 of the first byte. The empty text: error 5.
int textFirstCode(std::string_view text);

// The text of the one byte with code 0-255. Any other code: error 5.
Text textOfByte(int code);

// first followed by second. A result longer than 32767 bytes: error 5.
Text textJoin(std::string_view first, std::string_view second);

// Same length and the same bytes.
inline bool textEqual(std::string_view a, std::string_view b) {
    return a == b;
}

}  // namespace pager
