// The disk-swap prompt: the launcher's one screen, drawn through DMCSR functions, asking for the
// product's system disk in drive A and waiting for one key.
#pragma once

#include "launcher/console_calls.h"
#include "launcher/services.h"

namespace launcher {

// How the key wait ended.
enum class KeyWait { kKeyPressed, kInputEnded };

// Draws the whole prompt, waits for one key and echoes it. The key is not looked at. Gives
// InputEnded, after the closing platform::kCsrAfterKeyWait, when the keyboard input has ended: no
// key can come then.
KeyWait promptForDisk(Services& services, ConsoleCalls& console);

}  // namespace launcher
