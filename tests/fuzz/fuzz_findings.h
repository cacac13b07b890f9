// How a fuzz target reports a finding: a broken property, not only a crash. The target prints
// what it found and aborts, so libFuzzer saves the input that found it (and the corpus replay of
// a plain build fails).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzing {

// Reports a broken property and aborts.
[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "FUZZ FINDING: %.*s%s%.*s\n", static_cast<int>(what.size()), what.data(),
                 detail.empty() ? "" : ": ", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
    if (!holds) fail(what, detail);
}

// The same, with a detail that is only made when the property is broken (checks in loops).
template <std::invocable Detail>
void check(bool holds, std::string_view what, Detail&& detail) {
    if (!holds) fail(what, std::string(detail()));
}

// The bytes in C-escape form, for messages.
inline std::string escaped(std::string_view bytes, std::size_t limit = 120) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    if (bytes.size() > limit) out += "...";
    return out;
}

}  // namespace fuzzing
