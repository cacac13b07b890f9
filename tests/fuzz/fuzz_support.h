// Support for the fuzz targets: how a target reports a finding, how it takes its input apart,
// and a scratch directory of its own.
//
// A finding is a broken property, not only a crash: the target prints what it found and aborts,
// so libFuzzer saves the input that found it (and the corpus replay of a plain build fails).
#pragma once

#include <stdlib.h>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/scratch_dir.h"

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

// Takes an input apart from its front: single bytes for choices, then the rest.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    // The next byte, 0 once the input is used up.
    std::uint8_t byte() {
        if (rest_.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    // The bytes up to the next `separator` (taken off, not included), or all that is left.
    std::string_view until(char separator) {
        const std::size_t at = rest_.find(separator);
        const std::string_view piece = rest_.substr(0, at);
        rest_.remove_prefix(at == std::string_view::npos ? rest_.size() : at + 1);
        return piece;
    }
    // At most `count` bytes.
    std::string_view take(std::size_t count) {
        const std::string_view piece = rest_.substr(0, count);
        rest_.remove_prefix(piece.size());
        return piece;
    }
    std::string_view rest() {
        const std::string_view all = rest_;
        rest_ = {};
        return all;
    }
    bool empty() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

// A scratch directory for the whole run (in memory where the host has /dev/shm), made the
// working directory; removed when the process ends normally. Called once.
inline std::filesystem::path enterScratchDirectory(std::string_view tag) {
    static const testsupport::ScratchDir made(
        tag, std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
    std::filesystem::current_path(made.path());
    return made.path();
}

}  // namespace fuzzing
