// Fuzz target: the key table and the keyboard reader. Any bytes a terminal may send, under
// several terminfo entries, fed whole or in pieces: every poll gives the empty text, one
// character other than NUL, or byte 0 followed by one of the PC keyboard's listed scan codes,
// and every key takes at least one byte. The table itself, asked about any key termkey could
// report, gives only such texts too.
//
// And which key each sequence gives: the same bytes also pick a run of whole keys as a
// terminal sends them, from an expectation built apart from the table, out of the terminfo
// entry's key strings (read with ncurses, not with termkey's unibilium) and the forms xterm's
// documentation gives (ctlseqs, "PC-Style Function Keys"), each with the PC key text the
// PC keyboard gives for it. The run must give exactly those texts, in order.
//
// Input: one byte choosing the terminfo entry, one the size of the pieces (0: all at once),
// then the terminal's bytes; read two at a time, the same bytes pick the keys of the run.
#include <termkey.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/cp437.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/pc_keys.h"
#include "tests/fuzz/fuzz_findings.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/terminfo_keys.h"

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
        checkKeyText(platform::pcKeyText(type, code, modifiers), [&] {
            return "the table for type " + std::to_string(type) + " code " + std::to_string(code) +
                   " modifiers " + std::to_string(modifiers);
        });
    }
}

// Types `bytes` at the keyboard in pieces of `piece` bytes (0: all at once), calling `drain`
// after each piece, then ends the input and drains until the keyboard has come to its end.
template <std::invocable Drain, std::invocable Context>
void typeAll(platform::Keyboard& keyboard, std::string_view bytes, std::size_t piece, Drain&& drain,
             Context&& context) {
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
        if (keyboard.wait() == platform::Keyboard::Wait::kEnded) break;
    }
}

// --- The expectation: whole keys as terminals send them, and the PC key text of each ---

// One key as a terminal sends it, the text it must give (empty: a key the PC keyboard has no
// code for, dropped), and where the expectation comes from.
struct ExpectedKey {
    std::string bytes;
    std::string text;
    std::string source;
};

constexpr char kEsc = '\x1b';

std::string scan(int code) {
    return std::string{'\0', static_cast<char>(code)};
}

std::string character(int code) {
    return std::string(1, static_cast<char>(code));
}

// A PC key with the texts of its plain, Shift, Ctrl and Alt forms.
struct PcKey {
    const char* name;
    std::string plain, shift, ctrl, alt;
};

// The PC's cursor and editing keys: Shift changes nothing on them; Ctrl gives a code of its
// own on six; Alt gives none.
const PcKey kUp{"Up", scan(72), scan(72), "", ""};
const PcKey kDown{"Down", scan(80), scan(80), "", ""};
const PcKey kLeft{"Left", scan(75), scan(75), scan(115), ""};
const PcKey kRight{"Right", scan(77), scan(77), scan(116), ""};
const PcKey kHome{"Home", scan(71), scan(71), scan(119), ""};
const PcKey kEnd{"End", scan(79), scan(79), scan(117), ""};
const PcKey kPgUp{"PgUp", scan(73), scan(73), scan(132), ""};
const PcKey kPgDn{"PgDn", scan(81), scan(81), scan(118), ""};
const PcKey kIns{"Ins", scan(82), scan(82), "", ""};
const PcKey kDel{"Del", scan(83), scan(83), "", ""};

// F1 to F12 with their Shift, Ctrl and Alt codes.
PcKey functionKey(int n) {
    static const std::array<std::string, 12> names = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                      "F7", "F8", "F9", "F10", "F11", "F12"};
    const char* name = names[static_cast<std::size_t>(n - 1)].c_str();
    if (n <= 10) return {name, scan(58 + n), scan(83 + n), scan(93 + n), scan(103 + n)};
    const int k = n - 11;  // F11, F12
    return {name, scan(133 + k), scan(135 + k), scan(137 + k), scan(139 + k)};
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl); a combination of two or more
// gives no PC code.
std::string modified(const PcKey& key, int parameter) {
    switch (parameter) {
        case 1:
            return key.plain;
        case 2:
            return key.shift;
        case 3:
            return key.alt;
        case 5:
            return key.ctrl;
        default:
            return {};
    }
}

// The forms xterm's documentation gives for the PC keyboard's keys, in normal and application
// cursor mode, with each modifier parameter.
void addXtermForms(std::map<std::string, ExpectedKey>& keys) {
    auto add = [&](const std::string& bytes, std::string text, const std::string& what) {
        keys[bytes] = {bytes, std::move(text), "xterm " + what};
    };
    // The plain form, and "before m after" for each modifier parameter m.
    auto addModified = [&](const std::string& plain, const std::string& before,
                           const std::string& after, const PcKey& key) {
        add(plain, key.plain, key.name);
        for (int m = 2; m <= 8; ++m) {
            add(before + std::to_string(m) + after, modified(key, m),
                std::string(key.name) + " modifier " + std::to_string(m));
        }
    };
    const struct {
        char final;
        const PcKey& key;
    } cursor[] = {{'A', kUp}, {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome}, {'F', kEnd}};
    for (const auto& c : cursor) {
        addModified(std::string("\x1b[") + c.final, "\x1b[1;", std::string(1, c.final), c.key);
        add(std::string("\x1bO") + c.final, c.key.plain, std::string(c.key.name) + " (SS3)");
    }
    // The editing keypad, VT220-style (Find and Select stand where Home and End are), and F5
    // to F12: "ESC [ n ~".
    const struct {
        int number;
        const PcKey& key;
    } editing[] = {{1, kHome}, {2, kIns}, {3, kDel}, {4, kEnd}, {5, kPgUp}, {6, kPgDn}};
    for (const auto& e : editing) {
        const std::string n = std::to_string(e.number);
        addModified("\x1b[" + n + "~", "\x1b[" + n + ";", "~", e.key);
    }
    const int functionNumbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
    for (int f = 5; f <= 12; ++f) {
        const std::string n = std::to_string(functionNumbers[f - 5]);
        addModified("\x1b[" + n + "~", "\x1b[" + n + ";", "~", functionKey(f));
    }
    // F1 to F4: SS3 P to S, modified as "ESC [ 1 ; m P".
    for (int f = 1; f <= 4; ++f) {
        const std::string final(1, static_cast<char>('P' + f - 1));
        addModified("\x1bO" + final, "\x1b[1;", final, functionKey(f));
    }
    add("\x1b[Z", scan(15), "Shift-Tab");
    // The numeric keypad in application mode: its digits and signs.
    const std::string_view keypad = "jklmnopqrstuvwxyX";
    const std::string_view gives = "*+,-./0123456789=";
    for (std::size_t i = 0; i < keypad.size(); ++i)
        add(std::string("\x1bO") + keypad[i], character(gives[i]), "keypad");
    add("\x1bOM", "\r", "keypad Enter");
}

// The characters a terminal sends as they are: ASCII, the control bytes of Ctrl with a letter
// or a sign (1Ch-1Fh) and of Tab, Enter, Backspace, and UTF-8 characters, each the PC's code
// page 437 byte.
void addCharacters(std::map<std::string, ExpectedKey>& keys) {
    auto add = [&](const std::string& bytes, std::string text, const std::string& what) {
        keys[bytes] = {bytes, std::move(text), what};
    };
    for (int c = 0x20; c <= 0x7E; ++c)
        add(character(c), character(c), "ASCII");
    add(std::string(1, '\0'), scan(3), "Ctrl-2 (NUL)");
    for (int c = 0x01; c <= 0x1A; ++c)
        add(character(c), character(c), "Ctrl with a letter");  // Tab 9, Enter 13, Ctrl-H 8
    for (int c = 0x1C; c <= 0x1F; ++c)
        add(character(c), character(c), "Ctrl with \\ ] 6 or minus");
    add("\x7f", "\x08", "Backspace (DEL)");
    for (int b = 0x80; b <= 0xFF; ++b) {
        add(std::string(platform::glyphUtf8(static_cast<std::uint8_t>(b))), character(b),
            "code page 437 glyph");
    }
    // A character whose glyph stands on a control byte is no key: it must not act as one.
    for (int b : {0x01, 0x07, 0x0D, 0x1B, 0x7F})
        add(std::string(platform::glyphUtf8(static_cast<std::uint8_t>(b))), "",
            "glyph of a control");
    add("\xe2\x82\xac", "", "a character code page 437 lacks");  // U+20AC
    // Alt with a key: Esc before it (xterm's metaSendsEscape). The PC gives the letter key's
    // scan code, whatever the case, and codes for the top row's digits, minus and equals.
    const std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int rowStarts[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r) {
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            const char letter = rows[r][i];
            const char upper = static_cast<char>(letter - 'a' + 'A');
            add(std::string{kEsc, letter}, scan(rowStarts[r] + static_cast<int>(i)), "Alt");
            // ESC O, ESC P and ESC X begin SS3, DCS and SOS.
            if (upper != 'O' && upper != 'P' && upper != 'X') {
                add(std::string{kEsc, upper}, scan(rowStarts[r] + static_cast<int>(i)), "Alt");
            }
        }
    }
    for (int d = 1; d <= 9; ++d)
        add(std::string{kEsc, static_cast<char>('0' + d)}, scan(119 + d), "Alt");
    add(std::string{kEsc, '0'}, scan(129), "Alt");
    add(std::string{kEsc, '-'}, scan(130), "Alt");
    add(std::string{kEsc, '='}, scan(131), "Alt");
    for (char c : std::string_view("!,./;'`~"))
        add(std::string{kEsc, c}, "", "Alt with a sign");
}

// The key strings of the terminfo entry, each the PC key its name stands for. Function keys
// go by terminfo's numbering: F13-F24 Shift, F25-F36 Ctrl, F37-F48 Ctrl-Shift, F49-F60 Alt
// with F1-F12. Shift-PgUp and Shift-PgDn (kPRV, kNXT) are left out: rxvt, whose entry gives
// them as "ESC [ 5 $" and "ESC [ 6 $", keeps these keys for its own scrollback, and termkey
// 0.22 does not read those two strings, so that they stay unfinished sequences to it.
void addTerminfoKeys(std::map<std::string, ExpectedKey>& keys, const char* term) {
    std::map<std::string, std::string> expected = {
        {"kcuu1", kUp.plain},    {"kcud1", kDown.plain}, {"kcub1", kLeft.plain},
        {"kcuf1", kRight.plain}, {"khome", kHome.plain}, {"kend", kEnd.plain},
        {"kpp", kPgUp.plain},    {"knp", kPgDn.plain},   {"kich1", kIns.plain},
        {"kdch1", kDel.plain},   {"kfnd", kHome.plain},  {"kslt", kEnd.plain},
        {"kri", kUp.shift},      {"kind", kDown.shift},  {"kLFT", kLeft.shift},
        {"kRIT", kRight.shift},  {"kHOM", kHome.shift},  {"kEND", kEnd.shift},
        {"kIC", kIns.shift},     {"kDC", kDel.shift},    {"kbs", "\x08"},
        {"kcbt", scan(15)},      {"kent", "\r"},
    };
    for (int n = 1; n <= 63; ++n) {
        const int group = (n - 1) / 12;  // 0 plain, 1 Shift, 2 Ctrl, 3 Ctrl-Shift, 4 Alt
        const PcKey key = functionKey((n - 1) % 12 + 1);
        const std::string texts[] = {key.plain, key.shift, key.ctrl, "", key.alt, ""};
        expected["kf" + std::to_string(n)] = texts[group];
    }
    std::vector<std::string> names;
    names.reserve(expected.size());
    for (const auto& [name, text] : expected)
        names.push_back(name);
    for (const auto& [name, bytes] : fuzzing::terminfoStrings(term, names))
        keys[bytes] = {bytes, expected[name], std::string("terminfo ") + name};
}

// Every key of the expectation under the entry, but those whose bytes begin another key's:
// such a key stands alone only when nothing follows it. Of these only Esc is kept; it ends a
// burst of keys (see checkExpectedKeys).
std::vector<ExpectedKey> expectedKeys(const char* term) {
    std::map<std::string, ExpectedKey> keys;
    addCharacters(keys);
    addXtermForms(keys);
    addTerminfoKeys(keys, term);  // the terminal's own entry comes first where they differ
    std::vector<ExpectedKey> whole;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const auto next = std::next(it);
        const bool prefix = next != keys.end() && next->first.starts_with(it->first);
        if (!prefix) whole.push_back(it->second);
    }
    whole.push_back({std::string(1, kEsc), std::string(1, kEsc), "Esc"});
    return whole;
}

const std::vector<ExpectedKey>& expectedKeysOf(std::size_t termIndex) {
    static std::array<std::vector<ExpectedKey>, kTerms.size()> all;
    static std::array<bool, kTerms.size()> made{};
    if (!made[termIndex]) {
        all[termIndex] = expectedKeys(kTerms[termIndex]);
        made[termIndex] = true;
    }
    return all[termIndex];
}

// Types the keys the bytes pick (two bytes a key), in pieces of `piece` bytes (0: all at once),
// and checks that they give their texts in order. A lone Esc ends a burst of keys: a person
// types it alone, and anything after it in the same burst would be Alt with that key.
void checkExpectedKeys(std::string_view bytes, std::size_t termIndex, std::size_t piece) {
    const std::vector<ExpectedKey>& keys = expectedKeysOf(termIndex);
    std::vector<const ExpectedKey*> run;
    for (std::size_t at = 0; at + 2 <= bytes.size(); at += 2) {
        const auto pick = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                                   static_cast<unsigned char>(bytes[at + 1]) << 8);
        run.push_back(&keys[pick % keys.size()]);
    }
    auto isEsc = [](const ExpectedKey* key) {
        return key->bytes.size() == 1 && key->bytes[0] == kEsc;
    };
    std::size_t first = 0;
    while (first < run.size()) {
        std::size_t end = first;
        while (end < run.size() && !isEsc(run[end]))
            ++end;
        if (end < run.size()) ++end;  // the Esc ends its burst
        std::string typed;
        std::vector<std::string> expected;
        for (std::size_t k = first; k < end; ++k) {
            typed += run[k]->bytes;
            if (!run[k]->text.empty()) expected.push_back(run[k]->text);
        }
        platform::Keyboard keyboard(kTerms[termIndex]);
        std::vector<std::string> got;
        auto drain = [&] {
            for (std::string text = keyboard.poll(); !text.empty(); text = keyboard.poll())
                got.push_back(std::move(text));
        };
        typeAll(keyboard, typed, piece, drain, [&] { return fuzzing::escaped(typed); });
        if (got != expected) {
            // The first key that went otherwise, with what came for it.
            std::size_t i = 0;
            while (i < got.size() && i < expected.size() && got[i] == expected[i])
                ++i;
            std::string which;
            for (std::size_t k = first, n = 0; k < end; ++k) {
                if (run[k]->text.empty()) continue;
                if (n++ == i) {
                    which = run[k]->source + " \"" + fuzzing::escaped(run[k]->bytes) + "\"";
                }
            }
            fuzzing::fail("a key gave another text than expected",
                          std::string(kTerms[termIndex] ? kTerms[termIndex] : "(no terminfo)") +
                              ": key " + std::to_string(i) + " " + which + " gave \"" +
                              (i < got.size() ? fuzzing::escaped(got[i]) : "nothing") +
                              "\" for \"" +
                              (i < expected.size() ? fuzzing::escaped(expected[i]) : "nothing") +
                              "\" in \"" + fuzzing::escaped(typed) + "\"");
        }
        first = end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::size_t termIndex = input.byte() % kTerms.size();
    const char* term = kTerms[termIndex];
    const std::size_t piece = input.byte() % 16;
    const std::string_view bytes = input.rest();
    auto context = [&] { return fuzzing::escaped(bytes); };

    platform::Keyboard keyboard(term);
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
    typeAll(keyboard, bytes, piece, drain, context);
    fuzzing::check(keyboard.inputEnded(), "the input has not ended", context);
    fuzzing::check(keyboard.poll().empty(), "a key after the end", context);

    checkTable(bytes);
    checkExpectedKeys(bytes, termIndex, piece);
    return 0;
}
