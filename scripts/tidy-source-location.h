// Included first into every file clang-tidy reads (scripts/tidy). clang 14 has no
// __builtin_source_location, so libstdc++ declares no std::source_location for it; this gives
// the parser one made of the older builtins. It is never compiled into a program.
#pragma once
#if !__has_builtin(__builtin_source_location)
#include <cstdint>

namespace std {
struct source_location {
    static constexpr source_location current(
        const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
        std::uint_least32_t line = __builtin_LINE(),
        std::uint_least32_t column = __builtin_COLUMN()) noexcept {
        source_location here;
        here.file = file;
        here.function = function;
        here.lineNumber = line;
        here.columnNumber = column;
        return here;
    }
    constexpr const char* file_name() const noexcept { return file; }
    constexpr const char* function_name() const noexcept { return function; }
    constexpr std::uint_least32_t line() const noexcept { return lineNumber; }
    constexpr std::uint_least32_t column() const noexcept { return columnNumber; }

  private:
    const char* file = "";
    const char* function = "";
    std::uint_least32_t lineNumber = 0;
    std::uint_least32_t columnNumber = 0;
};
}  // namespace std
#endif
