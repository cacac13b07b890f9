// xterm's encoding of modified keys and of Ctrl with a letter.
#include "tests/pty/keys.h"

#include <stdexcept>

namespace ptytest::keys {

std::string withModifiers(std::string_view key, int modifiers) {
    if (modifiers == 0) return std::string(key);
    const std::string parameter = std::to_string(1 + modifiers);
    // CSI n ~ (PgUp, PgDn, Insert, Delete, F5-F12): CSI n ; m ~
    if (key.size() >= 4 && key.starts_with("\x1b[") && key.back() == '~') {
        return std::string(key.substr(0, key.size() - 1)) + ";" + parameter + "~";
    }
    // CSI A-D, H, F (cursor keys, Home, End) and SS3 P-S (F1-F4): CSI 1 ; m final
    if (key.size() == 3 && (key.starts_with("\x1b[") || key.starts_with("\x1bO"))) {
        return "\x1b[1;" + parameter + key.back();
    }
    std::string plain = (modifiers & kAlt) ? "\x1b" : "";
    plain += key;
    return plain;
}

std::string ctrl(char letter) {
    if (letter >= 'a' && letter <= 'z') return std::string(1, static_cast<char>(letter - 'a' + 1));
    if (letter >= '@' && letter <= '_') return std::string(1, static_cast<char>(letter - '@'));
    throw std::invalid_argument(std::string("no Ctrl form for '") + letter + "'");
}

}  // namespace ptytest::keys
