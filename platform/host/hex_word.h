// A 16-bit value as the programs print it: four upper-case hexadecimal digits ("0CBF").
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline std::string hexWord(std::uint16_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value = static_cast<std::uint16_t>(value >> 4)) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    }
    return text;
}

}  // namespace platform
