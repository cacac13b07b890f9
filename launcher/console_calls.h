// The DOS console calls of the launcher's key wait: direct console input without echo (one
// byte; no Enter needed, nothing shown, Ctrl-C and Ctrl-Break ordinary keys) and console output
// of one byte, where bell, backspace, line feed and carriage return act as controls and every
// other byte is drawn as its character.
#pragma once

#include <functional>
#include <optional>

#include "platform/real_mode/real_mode.h"

namespace launcher {

using platform::Byte;

struct ConsoleCalls {
    // Waits for the next byte of the keyboard; nothing when the keyboard input has ended.
    std::function<std::optional<Byte>()> readKey;
    // Writes one byte at the console's cursor.
    std::function<void(Byte)> write;
};

}  // namespace launcher
