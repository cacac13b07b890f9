// The accepted grammar of key sequences: what reaches termkey, what waits for more and what is
// consumed whole as one unknown key.
#include "platform/terminal/key_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

constexpr auto kPass = SequenceVerdict::kPass;
constexpr auto kWait = SequenceVerdict::kWait;
constexpr auto kDrop = SequenceVerdict::kDrop;

struct Case {
    std::string bytes;
    SequenceVerdict verdict;
    std::size_t length;  // of a dropped sequence
};

void check(const Case& c, const std::vector<std::string>& entryKeys, bool final) {
    const SequenceScan scan = scanKeySequence(c.bytes, entryKeys, final);
    EXPECT_EQ(scan.verdict, c.verdict) << testing::PrintToString(c.bytes);
    if (c.verdict == kDrop) {
        EXPECT_EQ(scan.length, c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(KeySequences, KeysPassAndOtherSequencesAreDroppedWhole) {
    const Case cases[] = {
        // Not a control sequence: characters, Alt with a character, a lone Esc, two Escs.
        {"a\x1b[u", kPass, 0},
        {"\x1b"
         "a",
         kPass, 0},
        {"\x1b", kPass, 0},
        {"\x1b\x1b[u", kPass, 0},
        {"\x1bO1P", kPass, 0},  // SS3 and no final byte: termkey reads Alt-O, then "1P"
        // The grammar's rows, with what comes after them.
        {"\x1b[Ax", kPass, 0},
        {"\x1b[1;5Dx", kPass, 0},
        {"\x1b[1;16H", kPass, 0},
        {"\x1b[Z", kPass, 0},
        {"\x1b[6~\x1b[5~", kPass, 0},
        {"\x1b[26;2~", kPass, 0},
        {"\x1b[34;5~", kPass, 0},
        {"\x1b[27;5;97~", kPass, 0},
        {"\x1b[5^", kPass, 0},
        {"\x1b[97;5u", kPass, 0},
        {"\x1b[1114111u", kPass, 0},                 // the last code point
        {"\x1b[0000000000000000000097u", kPass, 0},  // leading zeros add no digit
        {"\x1bOP", kPass, 0},
        {"\x1bOq", kPass, 0},
        {"\x9b"
         "6~",
         kPass, 0},
        {"\x1b\x9b"
         "6~",
         kPass, 0},  // Alt with an 8-bit CSI
        {"\x8fP", kPass, 0},
        // What no key sends, each dropped whole and nothing after it.
        {"\x1b[u\r", kDrop, 3},
        {"\x1b[;u\r", kDrop, 4},
        {"\x1b[~x", kDrop, 3},
        {"\x1b[27~", kDrop, 5},  // 27 reads a third parameter
        {"\x1b[27;5~", kDrop, 7},
        {"\x1b[3000000000u", kDrop, 13},  // more than a 32-bit long holds
        {"\x1b[1114112u", kDrop, 10},     // past the last code point
        {"\x1b[10000000u", kDrop, 11},    // eight digits
        {"\x1b[0u", kDrop, 4},
        {"\x1b[1;17A", kDrop, 7},
        {"\x1b[2;5A", kDrop, 6},
        {"\x1b[1;5;1A", kDrop, 8},  // a parameter too many
        {"\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;6~", kDrop, 36},
        {"\x1b[1;A", kDrop, 5},   // an empty parameter
        {"\x1b[1:5A", kDrop, 6},  // a colon
        {"\x1b[1 A", kDrop, 5},   // an intermediate byte
        {"\x1b[3$B", kDrop, 5},
        {"\x1b[?1B", kDrop, 5},  // a private marker
        {"\x1b[<0;1;1M", kDrop, 9},
        {"\x1b[?12;40R", kDrop, 9},  // a cursor position report
        {"\x1b[12;40R", kDrop, 8},
        {"\x1b[200~", kDrop, 6},  // a paste bracket
        {"\x1b[M!!!", kDrop, 3},  // a mouse report's introducer
        {"\x1b[[A", kDrop, 3},    // the Linux console's F1, under another entry
        {"\x1b[G", kDrop, 3},
        {"\x1b[5\x7f", kDrop, 4},  // termkey ends a sequence at 7Fh too
        {"\x1b[9\x10"
         "7u",
         kDrop, 6},  // termkey passes over other bytes
        {"\x1b[9\xac"
         "7u",
         kDrop, 6},
        {"\x1b[1;5\x1b[6~", kDrop, 5},  // an Esc begins a key of its own
        {"\x9bu", kDrop, 2},
        {"\x1b\x9b?1Bq", kDrop, 5},  // with the Esc of Alt
        {"\x1bOzq", kDrop, 3},       // an SS3 no key sends
        {"\x8f~", kDrop, 2},
        {"\x1bP+q544e\x1b\\x", kDrop, 10},  // control strings, up to their terminator
        {"\x1b]0;title\x9cx", kDrop, 10},
        {"\x90"
         "1$r\x9c",
         kDrop, 5},
        // Unfinished: they wait for the rest.
        {"\x1b[", kWait, 0},
        {"\x1b[1;5", kWait, 0},
        {"\x1b[?", kWait, 0},
        {"\x1b\x9b", kWait, 0},
        {"\x1bO", kWait, 0},
        {"\x1bP+q54", kWait, 0},
        {"\x1b]0;title\x1b", kWait, 0},
    };
    for (const Case& c : cases)
        check(c, {}, false);
}

// The bound on a parameter: up to seven digits, and no more, whatever the width of long.
TEST(KeySequences, ParameterDigitsUpToTheLimitAndOnePast) {
    std::string digits;
    for (std::size_t count = 1; count <= 8; ++count) {
        digits += '1';  // 1, 11, ... 1111111 (a code point), 11111111 (eight digits)
        const std::string sequence = "\x1b[" + digits + "u";
        check({sequence, count <= 7 ? kPass : kDrop, sequence.size()}, {}, false);
    }
    // termkey's long wraps past 2^31 - 1 on 32-bit architectures.
    for (const char* number : {"2147483647", "2147483648", "4294967297", "18446744073709551616"})
        check({std::string("\x1b[") + number + "u", kDrop, std::string(number).size() + 3}, {},
              false);
}

// An unfinished sequence, once nothing more comes, goes to termkey, which parses no parameter
// without a final byte; a complete one is dropped as before.
TEST(KeySequences, FinalUnfinishedSequencesGoToTermkey) {
    for (const char* bytes : {"\x1b[", "\x1b[1;5", "\x1b[3000000000", "\x1bO", "\x1bP+q"})
        check({bytes, kPass, 0}, {}, true);
    check({"\x1b[u", kDrop, 3}, {}, true);
}

// The entry's key strings go to termkey whatever their shape, also with what follows them; the
// beginning of one waits for its rest until nothing more comes.
TEST(KeySequences, EntryKeyStringsReachTermkey) {
    const std::vector<std::string> entryKeys = {"\x1b[3$", "\x1b[[A", "\x1b[u", "\x1b[G"};
    const Case cases[] = {
        {"\x1b[3$", kPass, 0},  {"\x1b[3$A", kPass, 0},  // rxvt's Shift-Delete, then A
        {"\x1b[[A", kPass, 0},                           // the Linux console's F1
        {"\x1b[[", kWait, 0},   {"\x1b[u", kPass, 0},    // cons25's Ctrl-F11
        {"\x1b[G\r", kPass, 0},                          // cons25's PgDn
        {"\x1b[[B", kDrop, 3},  {"\x1b[4$A", kDrop, 5},
    };
    for (const Case& c : cases)
        check(c, entryKeys, false);
    check({"\x1b[[", kDrop, 3}, entryKeys, true);
}

}  // namespace
}  // namespace platform
