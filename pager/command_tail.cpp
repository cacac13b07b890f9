// Building and preparing the command tail.
#include "pager/command_tail.h"

namespace pager {
namespace {

constexpr char kBlankByte = ' ';
constexpr char kCarriageReturn = '\r';
constexpr char kNul = '\0';
// The bytes that end the tail.
constexpr std::string_view kTailEnds{"\r\0", 2};
static_assert(kTailEnds[0] == kCarriageReturn && kTailEnds[1] == kNul);

}  // namespace

Text commandTailFromArguments(const std::vector<std::string>& arguments) {
    Text tail;
    for (const std::string& argument : arguments) {
        // Compares addresses, not contents, so an empty first argument still counts as the first:
        // {"", "a"} gives " a".
        if (&argument != &arguments.front()) tail += kBlankByte;
        tail += argument;
        if (tail.size() >= kCommandTailMaxLength) break;
    }
    // The last argument may overshoot: 100 + 1 + 100 bytes make 201, cut here to 126.
    if (tail.size() > kCommandTailMaxLength) tail.resize(kCommandTailMaxLength);
    return tail;
}

Text prepareCommandTail(std::string_view raw) {
    const std::size_t start = raw.find_first_not_of(kBlankByte);
    if (start == std::string_view::npos) return {};
    raw.remove_prefix(start);
    // Searched after the blanks are gone, so "  \r" finds its end at 0 and gives an empty tail.
    const std::size_t end = raw.find_first_of(kTailEnds);
    if (end != std::string_view::npos) raw = raw.substr(0, end);
    Text tail(raw);
    for (char& c : tail) {
        // The explicit range does not depend on the locale, so bytes from 80h up stay as they are.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return tail;
}

}  // namespace pager
