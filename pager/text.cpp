// The text operations. Lengths are at most 32767, so every size fits an int.
#include "pager/text.h"

#include <source_location>

#include "pager/errors.h"

namespace pager {
namespace {

constexpr int kByteCodes = 256;

// Raised at the line of the failed check, so the report names the operation.
[[noreturn]] void illegalFunctionCall(
    std::source_location where = std::source_location::current()) {
    raiseError(ErrorNumber::IllegalFunctionCall, where);
}

}  // namespace

Text textPart(std::string_view text, int position, int length) {
    if (position < 1 || length < 0) illegalFunctionCall();
    // The cast comes after the range check, since a position of 0 would wrap to a huge start.
    const std::size_t start = static_cast<std::size_t>(position) - 1;
    if (start >= text.size()) return {};
    // substr cuts the length at the end of the text: "ABCDE" with position 4 and length 5 gives
    // start 3 and the two bytes "DE".
    return Text(text.substr(start, static_cast<std::size_t>(length)));
}

Text textRight(std::string_view text, int length) {
    if (length < 0) illegalFunctionCall();
    const std::size_t n = static_cast<std::size_t>(length);
    // Without this return a length beyond the text would make text.size() - n wrap around.
    if (n >= text.size()) return Text(text);
    return Text(text.substr(text.size() - n));
}

int textLength(std::string_view text) {
    return static_cast<int>(text.size());
}

int textFirstCode(std::string_view text) {
    if (text.empty()) illegalFunctionCall();
    // Where char is signed, the byte FFh would come out as -1 without the cast through unsigned
    // char.
    return static_cast<unsigned char>(text.front());
}

Text textOfByte(int code) {
    if (code < 0 || code >= kByteCodes) illegalFunctionCall();
    return Text(1, static_cast<char>(code));
}

Text textJoin(std::string_view first, std::string_view second) {
    // Tested before anything is reserved: 16384 + 16383 bytes just pass, one more raises the
    // error.
    if (first.size() + second.size() > kTextMaxLength) illegalFunctionCall();
    Text joined;
    joined.reserve(first.size() + second.size());
    joined.append(first);
    joined.append(second);
    return joined;
}

}  // namespace pager
