// The key table, fed with the byte sequences that real terminals send, decoded by termkey under
// each terminal's own terminfo entry.
#include "platform/terminal/pc_keys.h"

#include <gtest/gtest.h>
#include <termkey.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/keyboard.h"

namespace platform {
namespace {

using Texts = std::vector<std::string>;

std::string scan(int code) {
    return scanKeyText(static_cast<std::uint8_t>(code));
}
std::string chr(int code) {
    return std::string(1, static_cast<char>(code));
}

bool terminfoExists(std::string_view term) {
    if (term.empty()) return true;  // no entry wanted
    const std::string name(term);
    for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        const std::filesystem::path base(dir);
        if (std::filesystem::exists(base / name.substr(0, 1) / name)) return true;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
        if (std::filesystem::exists(base / hex / name)) return true;
    }
    return false;
}

// Every key the bytes hold, as key texts in order; the end of the bytes is the end of input, so
// an unfinished sequence (a lone Esc) stands as it is.
Texts decode(const char* term, std::string_view bytes) {
    TermKey* tk = termkey_new_abstract(term, TERMKEY_FLAG_UTF8);
    if (tk == nullptr) return {"termkey_new_abstract failed"};
    termkey_push_bytes(tk, bytes.data(), bytes.size());
    Texts texts;
    for (;;) {
        TermKeyKey key{};
        TermKeyResult result = termkey_getkey(tk, &key);
        if (result == TERMKEY_RES_AGAIN) result = termkey_getkey_force(tk, &key);
        if (result != TERMKEY_RES_KEY) break;
        texts.push_back(pcKeyText(tk, key));
    }
    termkey_destroy(tk);
    return texts;
}

// The same through a keyboard, which lets only the sequences of its grammar reach termkey: every
// key it gives (the empty text of a dropped key too). `reached` tells whether termkey was asked
// for a key with all of `bytes` before it.
Texts keyboardDecode(Keyboard& keyboard, std::string_view bytes, bool& reached) {
    reached = false;
    keyboard.observeDecoder([&](std::string_view held) { reached = reached || held == bytes; });
    keyboard.feed(bytes);
    Texts texts;
    while (keyboard.wait() == Keyboard::Wait::kKeyReady)
        texts.push_back(keyboard.poll());
    return texts;
}

std::string printable(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1B) {
            out += "ESC ";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

struct SequenceCase {
    const char* term;
    std::string bytes;
    Texts expected;
};

// clang-format off
const SequenceCase kSequences[] = {
    // xterm, under its terminfo (which names its modified function keys F13-F60).
    {"xterm", "\x1b[6~",       {scan(kScanPgDn)}},
    {"xterm", "\x1b[5~",       {scan(kScanPgUp)}},
    {"xterm", "\x1bOH",        {scan(kScanHome)}},
    {"xterm", "\x1b[H",        {scan(kScanHome)}},
    {"xterm", "\x1b[1~",       {scan(kScanHome)}},  // arrives as Find
    {"xterm", "\x1bOF",        {scan(kScanEnd)}},
    {"xterm", "\x1b[F",        {scan(kScanEnd)}},
    {"xterm", "\x1b[4~",       {scan(kScanEnd)}},   // arrives as Select
    {"xterm", "\x1b[A",        {scan(kScanUp)}},
    {"xterm", "\x1b[B",        {scan(kScanDown)}},
    {"xterm", "\x1b[C",        {scan(kScanRight)}},
    {"xterm", "\x1b[D",        {scan(kScanLeft)}},
    {"xterm", "\x1bOA",        {scan(kScanUp)}},    // application cursor mode
    {"xterm", "\x1b[1;2A",     {scan(kScanUp)}},    // Shift changes nothing on a cursor key
    {"xterm", "\x1b[2~",       {scan(kScanIns)}},
    {"xterm", "\x1b[3~",       {scan(kScanDel)}},
    {"xterm", "\x1b[1;5D",     {scan(kScanCtrlLeft)}},
    {"xterm", "\x1b[1;5C",     {scan(kScanCtrlRight)}},
    {"xterm", "\x1b[1;5F",     {scan(kScanCtrlEnd)}},
    {"xterm", "\x1b[6;5~",     {scan(kScanCtrlPgDn)}},
    {"xterm", "\x1b[1;5H",     {scan(kScanCtrlHome)}},
    {"xterm", "\x1b[5;5~",     {scan(kScanCtrlPgUp)}},
    {"xterm", "\x1bOP",        {scan(59)}},
    {"xterm", "\x1bOS",        {scan(62)}},
    {"xterm", "\x1b[15~",      {scan(63)}},
    {"xterm", "\x1b[21~",      {scan(68)}},
    {"xterm", "\x1b[23~",      {scan(kScanF11)}},
    {"xterm", "\x1b[24~",      {scan(kScanF12)}},
    {"xterm", "\x1b[1;2P",     {scan(84)}},         // Shift-F1, as F13
    {"xterm", "\x1b[21;2~",    {scan(93)}},         // Shift-F10
    {"xterm", "\x1b[24;2~",    {scan(kScanShiftF12)}},
    {"xterm", "\x1b[1;5P",     {scan(94)}},         // Ctrl-F1, as F25
    {"xterm", "\x1b[15;5~",    {scan(98)}},         // Ctrl-F5
    {"xterm", "\x1b[23;5~",    {scan(kScanCtrlF11)}},
    {"xterm", "\x1b[1;3P",     {scan(104)}},        // Alt-F1, as F49
    {"xterm", "\x1b[21;3~",    {scan(113)}},        // Alt-F10
    {"xterm", "\x1b[24;3~",    {scan(kScanAltF12)}},
    {"xterm", "\x1b[1;6P",     {""}},               // Ctrl-Shift-F1: no PC code
    {"xterm", "\x1b[Z",        {scan(kScanShiftTab)}},
    {"xterm", "\x1b" "a",      {scan(kScanA)}},
    {"xterm", "\x1bq",         {scan(kScanQ)}},
    {"xterm", "\x1bm",         {scan(kScanM)}},
    {"xterm", "\x1b" "A",      {scan(kScanA)}},     // Alt-Shift-A is Alt-A
    {"xterm", "\x1b" "1",      {scan(kScanAlt1)}},
    {"xterm", "\x1b" "9",      {scan(128)}},
    {"xterm", "\x1b" "0",      {scan(kScanAlt0)}},
    {"xterm", "\x1b-",         {scan(kScanAltMinus)}},
    {"xterm", "\x1b=",         {scan(kScanAltEquals)}},
    {"xterm", "\x1b",          {chr(kCharEsc)}},    // a lone Esc
    {"xterm", "\x03",          {chr(3)}},           // Ctrl-C is a key, not a signal
    {"xterm", "\x01",          {chr(1)}},
    {"xterm", "\x1a",          {chr(26)}},
    {"xterm", "\r",            {chr(kCharEnter)}},
    {"xterm", "\t",            {chr(kCharTab)}},
    {"xterm", "\x7f",          {chr(kCharBackspace)}},
    {"xterm", "\x08",          {chr(kCharBackspace)}},  // arrives as Ctrl-H
    {"xterm", {"\x00", 1},     {scan(kScanNul)}},       // arrives as Ctrl-Space
    {"xterm", "\x1b[50;5u",    {scan(kScanNul)}},       // Ctrl-2, as a CSI u terminal sends it
    {"xterm", "\x1b[97;5u",    {chr(1)}},
    {"xterm", "\x1b[27;5;97~", {chr(1)}},               // xterm's modifyOtherKeys form
    {"xterm", "aZ ~",          {"a", "Z", " ", "~"}},
    {"xterm", "\xc3\xa9",      {"\x82"}},           // é
    {"xterm", "\xc3\x9f",      {"\xe1"}},           // ß
    {"xterm", "\xe2\x82\xac",  {""}},               // €: not in code page 437
    {"xterm", "\xe2\x98\xba",  {""}},               // ☺: its byte is Ctrl-A's, not a character
    {"xterm", "\xc3",          {""}},               // a broken UTF-8 sequence
    {"xterm", "\x1b\x7f",      {""}},               // Alt-Backspace
    {"xterm", "\x1b\x1b",      {""}},               // Alt-Esc (the keyboard reads two Escs)
    {"xterm", "\x1b[1;3A",     {""}},               // Alt-Up
    {"xterm", "\x1b[1;5A",     {""}},               // Ctrl-Up
    {"xterm", "\x1b[3;5~",     {""}},               // Ctrl-Del
    {"xterm", "\x1b\x01",      {""}},               // Ctrl-Alt-A
    {"xterm", "\x1c\x1d\x1e\x1f", {chr(28), chr(29), chr(30), chr(31)}},  // Ctrl-\ ] ^ _
    {"xterm", "\x1b[54;5u",    {chr(30)}},          // Ctrl-6, as a CSI u terminal sends it
    {"xterm", "\x1b[45;5u",    {chr(31)}},          // Ctrl-minus
    {"xterm", "\x1b[92;5u",    {chr(28)}},          // Ctrl-backslash
    {"xterm", "\x1b[200~",     {""}},               // a paste bracket
    {"xterm", "\x1b[M !!",     {""}},               // a mouse report
    {"xterm", "\x1bOq",        {"1"}},              // keypad in application mode
    {"xterm", "\x1bOk",        {"+"}},
    {"xterm", "\x1bOM",        {chr(kCharEnter)}},
    {"xterm", "\x1b[6~\x1b[5~q\x1b", {scan(kScanPgDn), scan(kScanPgUp), "q", chr(kCharEsc)}},
    // The Linux console.
    {"linux", "\x1b[[A",       {scan(59)}},
    {"linux", "\x1b[[B",       {scan(60)}},
    {"linux", "\x1b[[E",       {scan(63)}},
    {"linux", "\x1b[17~",      {scan(64)}},
    {"linux", "\x1b[1~",       {scan(kScanHome)}},
    {"linux", "\x1b[4~",       {scan(kScanEnd)}},
    {"linux", "\x1b[6~",       {scan(kScanPgDn)}},
    {"linux", "\x1b[2~",       {scan(kScanIns)}},
    {"linux", "\x7f",          {chr(kCharBackspace)}},
    {"linux", "\x1b" "a",      {scan(kScanA)}},
    {"linux", "\x1a",          {chr(26)}},          // Ctrl-Z, its entry's suspend key
    // rxvt-unicode: Ctrl replaces the final "~" by "^"; its terminfo names the Shift forms.
    {"rxvt-unicode", "\x1b[7~",  {scan(kScanHome)}},
    {"rxvt-unicode", "\x1b[8~",  {scan(kScanEnd)}},
    {"rxvt-unicode", "\x1b[7^",  {scan(kScanCtrlHome)}},
    {"rxvt-unicode", "\x1b[8^",  {scan(kScanCtrlEnd)}},
    {"rxvt-unicode", "\x1b[5^",  {scan(kScanCtrlPgUp)}},
    {"rxvt-unicode", "\x1b[6^",  {scan(kScanCtrlPgDn)}},
    {"rxvt-unicode", "\x1b[7$",  {scan(kScanHome)}},
    {"rxvt-unicode", "\x1b[3$",  {scan(kScanDel)}},
    {"rxvt-unicode", "\x1b[3^",  {""}},             // Ctrl-Del
    {"rxvt-unicode", "\x1b[11^", {scan(94)}},       // Ctrl-F1
    {"rxvt-unicode", "\x1b[17^", {scan(99)}},       // Ctrl-F6
    {"rxvt-unicode", "\x1b[21^", {scan(103)}},      // Ctrl-F10
    {"rxvt-unicode", "\x1b[23^", {scan(kScanCtrlF11)}},
    {"rxvt-unicode", "\x1b[11~", {scan(59)}},
    {"rxvt-unicode", "\x1b[d",   {scan(kScanLeft)}},  // Shift-Left, known to its terminfo
    {"rxvt-unicode", "\x1b[a",   {""}},             // Shift-Up, unknown to termkey: dropped
    {"rxvt-unicode", "\x1b[7@",  {""}},             // Ctrl-Shift-Home
    // screen and tmux: vt220-style Home and End, xterm-style modifiers.
    {"screen", "\x1b[1~",        {scan(kScanHome)}},
    {"screen", "\x1b[4~",        {scan(kScanEnd)}},
    {"screen", "\x1bOP",         {scan(59)}},
    {"screen", "\x1b[1;5D",      {scan(kScanCtrlLeft)}},
    {"screen", "\x1b[1;2P",      {scan(84)}},       // with modifier bits here
    {"screen", "\x1b[15;5~",     {scan(98)}},
    {"tmux-256color", "\x1b[1~",    {scan(kScanHome)}},
    {"tmux-256color", "\x1b[4~",    {scan(kScanEnd)}},
    {"tmux-256color", "\x1b[1;2P",  {scan(84)}},
    {"tmux-256color", "\x1b[15;5~", {scan(98)}},
    {"tmux-256color", "\x1b[5;5~",  {scan(kScanCtrlPgUp)}},
    {"tmux-256color", "\x1b[24;3~", {scan(kScanAltF12)}},
    // No terminfo entry at all: the standard sequences still work.
    {"", "\x7f",                 {chr(kCharBackspace)}},  // arrives as DEL
    {"", "\x1b[1~",              {scan(kScanHome)}},
    {"", "\x1b[6~",              {scan(kScanPgDn)}},
    {"", "\x1b[1;2P",            {scan(84)}},
};
// clang-format on

TEST(PcKeys, TerminalSequences) {
    std::string missing;  // terminfo entries this machine lacks: their rows are left out
    int termRowsRun = 0;  // rows of a named terminal that ran
    for (const SequenceCase& c : kSequences) {
        if (!terminfoExists(c.term)) {
            if (missing.find(c.term) == std::string::npos) missing += std::string(c.term) + " ";
            continue;
        }
        if (*c.term != '\0') ++termRowsRun;
        EXPECT_EQ(decode(c.term, c.bytes), c.expected)
            << "TERM=" << c.term << " bytes " << printable(c.bytes);
        // Each key of the table comes the same through the keyboard's filter.
        const bool keys = std::none_of(c.expected.begin(), c.expected.end(),
                                       [](const std::string& text) { return text.empty(); });
        if (keys) {
            Keyboard keyboard(c.term);
            bool reached = false;
            EXPECT_EQ(keyboardDecode(keyboard, c.bytes, reached), c.expected)
                << "through the keyboard, TERM=" << c.term << " bytes " << printable(c.bytes);
        }
    }
    if (!missing.empty()) RecordProperty("terminfo_missing", missing);
    // Only the rows without an entry ran: no terminal's own sequences were checked.
    if (termRowsRun == 0) GTEST_SKIP() << "no terminfo entry of these terminals: " << missing;
}

// Every key string of each terminfo entry the tests use, as termkey loads it, and the forms
// xterm's documentation gives for the PC keyboard's keys (with each modifier parameter): through
// the keyboard each decodes as termkey alone decodes it, and a key with a PC code reaches termkey
// whole.
TEST(PcKeys, EveryKeyOfEachEntryDecodesThroughTheKeyboard) {
    std::vector<std::string> xtermForms;
    for (const char final : std::string_view("ABCDHFPQRS")) {
        xtermForms.push_back(std::string("\x1b[") + final);
        xtermForms.push_back(std::string("\x1bO") + final);
        for (int m = 2; m <= 8; ++m)
            xtermForms.push_back("\x1b[1;" + std::to_string(m) + final);
    }
    for (int n : {1, 2, 3, 4, 5, 6, 15, 17, 18, 19, 20, 21, 23, 24}) {
        xtermForms.push_back("\x1b[" + std::to_string(n) + "~");
        for (int m = 2; m <= 8; ++m)
            xtermForms.push_back("\x1b[" + std::to_string(n) + ";" + std::to_string(m) + "~");
    }
    for (const char* form : {"\x1b[Z", "\x1bOM", "\x1bOj", "\x1bOp", "\x1bOy", "\x1bOX",
                             "\x1b[97;5u", "\x1b[50;5u", "\x1b[27;5;97~"}) {
        xtermForms.emplace_back(form);
    }
    std::string missing;
    for (const char* term :
         {"xterm", "xterm-256color", "rxvt", "rxvt-unicode", "linux", "screen", "screen-256color",
          "tmux", "tmux-256color", "vt100", "vt220", "cons25", ""}) {
        if (!terminfoExists(term)) {
            missing += std::string(term) + " ";
            continue;
        }
        // The entry's key strings, as termkey's terminfo driver loads them (its mouse string,
        // which is no key, left out).
        std::vector<std::string> sequences = xtermForms;
        TermKey* tk = termkey_new_abstract(term, TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOSTART);
        ASSERT_NE(tk, nullptr);
        termkey_hook_terminfo_getstr(
            tk,
            [](const char* name, const char* value, void* data) -> const char* {
                if (value != nullptr && *value != '\0' && std::string_view(name) != "key_mouse")
                    static_cast<std::vector<std::string>*>(data)->emplace_back(value);
                return value;
            },
            &sequences);
        ASSERT_NE(termkey_start(tk), 0);
        termkey_destroy(tk);
        Keyboard keyboard(term);  // one for all: each sequence is complete, and leaves nothing
        for (const std::string& bytes : sequences) {
            const Texts alone = decode(term, bytes);
            bool reached = false;
            EXPECT_EQ(keyboardDecode(keyboard, bytes, reached), alone)
                << "TERM=" << term << " bytes " << printable(bytes);
            if (alone.size() == 1 && !alone[0].empty()) {
                EXPECT_TRUE(reached) << "TERM=" << term << " bytes " << printable(bytes);
            }
        }
    }
    if (!missing.empty()) RecordProperty("terminfo_missing", missing);
}

// Keys that no sequence above produces, looked up by type, code and modifiers directly.
TEST(PcKeys, ScanCodeOfATwoCharacterKeyText) {
    EXPECT_EQ(scanCodeOf(scanKeyText(kScanPgDn)), kScanPgDn);
    EXPECT_EQ(scanCodeOf(std::string("\0\x85", 2)), kScanF11);
    EXPECT_EQ(scanCodeOf("xQ"), 81);  // the first character is not examined
}

TEST(PcKeys, TableLookups) {
    struct Case {
        TermKeyType type;
        long code;
        int modifiers;
        std::string expected;
    };
    const Case cases[] = {
        {TERMKEY_TYPE_KEYSYM, TERMKEY_SYM_PRINT, TERMKEY_KEYMOD_CTRL, scan(kScanCtrlPrtSc)},
        {TERMKEY_TYPE_KEYSYM, TERMKEY_SYM_PRINT, 0, ""},
        {TERMKEY_TYPE_KEYSYM, TERMKEY_SYM_KP7, 0, "7"},
        {TERMKEY_TYPE_KEYSYM, TERMKEY_SYM_KPENTER, 0, chr(kCharEnter)},
        {TERMKEY_TYPE_KEYSYM, TERMKEY_SYM_BEGIN, 0, ""},  // keypad 5 without Num Lock
        {TERMKEY_TYPE_KEYSYM, TERMKEY_SYM_ESCAPE, TERMKEY_KEYMOD_SHIFT, chr(kCharEsc)},
        {TERMKEY_TYPE_KEYSYM, TERMKEY_SYM_TAB, TERMKEY_KEYMOD_CTRL, ""},
        {TERMKEY_TYPE_UNICODE, 'A', TERMKEY_KEYMOD_CTRL | TERMKEY_KEYMOD_SHIFT, chr(1)},
        {TERMKEY_TYPE_UNICODE, 'A', TERMKEY_KEYMOD_SHIFT, "A"},
        {TERMKEY_TYPE_UNICODE, '@', TERMKEY_KEYMOD_CTRL, scan(kScanNul)},
        {TERMKEY_TYPE_UNICODE, '!', TERMKEY_KEYMOD_ALT, ""},
        {TERMKEY_TYPE_UNICODE, 0xE9, TERMKEY_KEYMOD_ALT, ""},
        {TERMKEY_TYPE_UNICODE, 0x2591, 0, "\xb0"},  // ░
        {TERMKEY_TYPE_UNICODE, 0x2302, 0, ""},      // ⌂ sits on byte 7Fh
        {TERMKEY_TYPE_FUNCTION, 13, TERMKEY_KEYMOD_SHIFT, ""},
        {TERMKEY_TYPE_FUNCTION, 61, 0, ""},
        {TERMKEY_TYPE_FUNCTION, 12, TERMKEY_KEYMOD_CTRL | TERMKEY_KEYMOD_ALT, ""},
        {TERMKEY_TYPE_MOUSE, 0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pcKeyText(c.type, c.code, c.modifiers), c.expected)
            << "type " << c.type << " code " << c.code << " modifiers " << c.modifiers;
    }
}

// Every scan code of the PC's list comes from some plain, Shift, Ctrl or Alt form of the keys
// termkey knows, and no other scan code ever comes out: a slip in a range shows here.
TEST(PcKeys, EveryScanCodeOfTheListIsReachable) {
    std::vector<int> wanted = {kScanNul, kScanShiftTab};
    for (int code = 16; code <= 25; ++code)
        wanted.push_back(code);
    for (int code = 30; code <= 38; ++code)
        wanted.push_back(code);
    for (int code = 44; code <= 50; ++code)
        wanted.push_back(code);
    for (int code = 59; code <= 68; ++code)
        wanted.push_back(code);
    for (int code : {71, 72, 73, 75, 77, 79, 80, 81, 82, 83})
        wanted.push_back(code);
    for (int code = 84; code <= 140; ++code)
        wanted.push_back(code);

    std::vector<int> found;
    const int modifierSets[] = {0, TERMKEY_KEYMOD_SHIFT, TERMKEY_KEYMOD_CTRL, TERMKEY_KEYMOD_ALT};
    auto collect = [&](TermKeyType type, long code) {
        for (int modifiers : modifierSets) {
            const std::string text = pcKeyText(type, code, modifiers);
            if (text.size() == 2 && text[0] == '\0')
                found.push_back(static_cast<unsigned char>(text[1]));
        }
    };
    for (long c = 0x20; c < 0x7F; ++c)
        collect(TERMKEY_TYPE_UNICODE, c);
    for (long sym = TERMKEY_SYM_BACKSPACE; sym < TERMKEY_N_SYMS; ++sym) {
        collect(TERMKEY_TYPE_KEYSYM, sym);
    }
    for (long number = 1; number <= 12; ++number)
        collect(TERMKEY_TYPE_FUNCTION, number);
    // Home and End arrive as Find and Select too, Ctrl-2 as Ctrl-Space and Ctrl-@ as well.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    EXPECT_EQ(found, wanted);
}

}  // namespace
}  // namespace platform
