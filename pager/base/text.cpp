// The text operations. Lengths are at most 32767, so every size fits an int.
#include "pager/base/text.h"

#include "pager/base/errors.h"

namespace pager {
namespace {

// Raised at the line of the failed check, so the report names the operation.
[[noreturn]] void illegalFunctionCall() {
    raiseError(ErrorNumber::kIllegalFunctionCall);
}

}  // namespace

Text textRight(std::string_view text, int length) {
    if (length < 0) illegalFunctionCall();
    const std::size_t n = static_cast<std::size_t>(length);
    if (n >= text.size()) return Text(text);
    return Text(text.substr(text.size() - n));
}

int textLength(std::string_view text) {
    return static_cast<int>(text.size());
}

int textFirstCode(std::string_view text) {
    if (text.empty()) illegalFunctionCall();
    return static_cast<unsigned char>(text.front());
}

}  // namespace pager
