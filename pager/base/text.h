// The pager's texts: byte strings of 0 to 32767 bytes, and the few operations on them that the
// pager uses (right part, length, code of the first byte, one-byte text). An argument out of
// range raises ErrorNumber::kIllegalFunctionCall.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pager {

// A text holds bytes, not characters: any byte value 00h-FFh, no terminator, no encoding.
using Text = std::string;

constexpr std::size_t kTextMaxLength = 32767;

// The last `length` bytes; the whole text when length >= its length. length < 0 is refused.
Text textRight(std::string_view text, int length);

int textLength(std::string_view text);

// The code 0-255 of the first byte. The empty text is refused.
int textFirstCode(std::string_view text);

}  // namespace pager
