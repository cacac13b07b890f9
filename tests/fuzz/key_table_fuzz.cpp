// Fuzz target: the key table and the keyboard reader. Any bytes a terminal may send, under
// several terminfo entries, fed whole or in pieces: every poll gives the empty text, one
// character other than NUL, or byte 0 followed by one of the PC keyboard's listed scan codes,
// and every key takes at least one byte. The table itself, asked about any key termkey could
// report, gives only such texts too.
//
// Input: one byte choosing the terminfo entry, one the size of the pieces (0: all at once),
// then the terminal's bytes.
#include <termkey.h>

#include <array>
#include <bitset>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/pc_keys.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The scan codes a key text may carry after its byte 0.
std::bitset<256> listedScanCodes() {
    std::bitset<256> listed;
    auto range = [&](int first, int last) {
        for (int code = first; code <= last; ++code)
            listed.set(static_cast<std::size_t>(code));
    };
    range(71, 73);    // Home, Up, PgUp
    range(75, 75);    // Left
    range(77, 77);    // Right
    range(79, 83);    // End, Down, PgDn, Ins, Del
    range(59, 68);    // F1-F10
    range(84, 113);   // Shift-, Ctrl-, Alt-F1 to F10
    range(133, 140);  // F11, F12 and their Shift, Ctrl and Alt forms
    range(16, 25);    // Alt-Q to Alt-P
    range(30, 38);    // Alt-A to Alt-L
    range(44, 50);    // Alt-Z to Alt-M
    range(120, 131);  // Alt-1 to Alt-0, Alt-minus, Alt-equals
    range(114, 119);  // Ctrl-PrtSc, Ctrl-Left, Ctrl-Right, Ctrl-End, Ctrl-PgDn, Ctrl-Home
    range(132, 132);  // Ctrl-PgUp
    range(15, 15);    // Shift-Tab
    range(3, 3);      // Ctrl-2
    return listed;
}

template <std::invocable Context>
void checkKeyText(const std::string& text, Context&& context) {
    static const std::bitset<256> listed = listedScanCodes();
    if (text.empty()) return;
    if (text.size() == 1) {
        fuzzing::check(text[0] != '\0', "a one-character key text of byte 0", context);
        return;
    }
    const bool scanKey =
        text.size() == 2 && text[0] == '\0' && listed.test(static_cast<unsigned char>(text[1]));
    if (!scanKey) {
        fuzzing::fail("a key text that is no PC key",
                      fuzzing::escaped(text) + " from " + context());
    }
}

constexpr std::array<const char*, 8> kTerms = {"xterm", "xterm-256color", "rxvt",  "rxvt-unicode",
                                               "linux", "screen",         "vt100", nullptr};

constexpr std::array<TermKeyType, 7> kTypes = {
    TERMKEY_TYPE_UNICODE,  TERMKEY_TYPE_FUNCTION,   TERMKEY_TYPE_KEYSYM,      TERMKEY_TYPE_MOUSE,
    TERMKEY_TYPE_POSITION, TERMKEY_TYPE_MODEREPORT, TERMKEY_TYPE_UNKNOWN_CSI,
};

// The table asked directly: a type, a code and modifier bits from each eight bytes.
void checkTable(std::string_view bytes) {
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const TermKeyType type = kTypes[b[0] % kTypes.size()];
        std::int32_t code = 0;
        std::memcpy(&code, b + 1, sizeof code);
        if (b[5] & 1) code &= 0x1FF;  // mostly the small codes that keys have
        const int modifiers = b[6];
        checkKeyText(pc::pcKeyText(type, code, modifiers), [&] {
            return "the table for type " + std::to_string(type) + " code " + std::to_string(code) +
                   " modifiers " + std::to_string(modifiers);
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const char* term = kTerms[input.byte() % kTerms.size()];
    const std::size_t piece = input.byte() % 16;
    const std::string_view bytes = input.rest();
    auto context = [&] { return fuzzing::escaped(bytes); };

    pc::Keyboard keyboard(term);
    std::size_t keys = 0;
    auto drain = [&] {
        for (;;) {
            std::string text = keyboard.poll();
            checkKeyText(text, context);
            if (text.empty()) return;
            ++keys;
            fuzzing::check(keys <= bytes.size(), "more keys than bytes", context);
        }
    };
    std::string_view rest = bytes;
    while (piece != 0 && !rest.empty()) {
        keyboard.feed(rest.substr(0, piece));
        rest.remove_prefix(std::min(piece, rest.size()));
        drain();
    }
    keyboard.feed(rest);
    keyboard.endInput();
    // Once the input has ended a wait never blocks: it forces out what termkey holds.
    for (std::size_t rounds = 0;; ++rounds) {
        fuzzing::check(rounds <= bytes.size() + 1, "the keyboard never comes to its end", context);
        drain();
        if (keyboard.wait() == pc::Keyboard::Wait::kEnded) break;
    }
    fuzzing::check(keyboard.inputEnded(), "the input has not ended", context);
    fuzzing::check(keyboard.poll().empty(), "a key after the end", context);

    checkTable(bytes);
    return 0;
}
