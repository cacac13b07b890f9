// Which bytes of terminal output count as stray controls.
#include "tests/pty/control_bytes.h"

#include <gtest/gtest.h>

namespace ptytest {
namespace {

TEST(ControlBytes, AcceptsTextCsiSequencesAndTheAllowedControls) {
    const char* clean[] = {
        "plain text\r\n",
        "\x1b[2J\x1b[1;1H\x1b[0;5;38;2;255;255;85;48;5;1m\x1b[?25l\x1b[?25h",
        "\xe2\x96\x91\xc3\xa9 \xe2\x94\x80\xf0\x9f\x98\x80",  // UTF-8 of every length
        "\a",
        "\x1b[ q",  // a CSI with an intermediate byte
    };
    for (const char* bytes : clean)
        EXPECT_EQ(unexpectedControls(bytes).size(), 0u) << bytes;
}

TEST(ControlBytes, ReportsEveryOtherControl) {
    struct Case {
        std::string bytes;
        std::string allowed;
        std::string first;  // the first finding
    };
    const Case cases[] = {
        {"a\x1b]0;title\a", "\r\n\a", "offset 1: escape outside a CSI sequence \"\\x1B]\""},
        {"\x1b", "", "offset 0: escape outside a CSI sequence \"\\x1B\""},
        {"\x1b[12", "", "offset 0: escape outside a CSI sequence \"\\x1B[\""},
        {"x\a", "\r\n", "offset 1: control byte \"\\x07\""},
        {std::string("\0", 1), "\r\n", "offset 0: control byte \"\\x00\""},
        {"\x7f", "\r\n", "offset 0: control byte \"\\x7F\""},
        {"ab\xc2\x9b"
         "2J",
         "", "offset 2: C1 control \"\\xC2\\x9B\""},
        {"\x9b"
         "2J",
         "", "offset 0: invalid UTF-8 \"\\x9B\""},
        {"\xc0\xaf", "", "offset 0: invalid UTF-8 \"\\xC0\""},  // overlong
        {"\xe2\x96", "", "offset 0: invalid UTF-8 \"\\xE2\""},  // cut short
    };
    for (const Case& c : cases) {
        auto found = unexpectedControls(c.bytes, c.allowed);
        ASSERT_FALSE(found.empty()) << c.first;
        EXPECT_EQ(found.front(), c.first);
    }
}

TEST(ControlBytes, OwnSequencesOnlyAcceptsWhatTheRendererWrites) {
    const std::string own =
        "\x1b[2J\x1b[12;80H\x1b[0m\x1b[25;97;44m\x1b[5;38;2;170;85;0;48;5;17m\x1b[?25l\x1b[?25h"
        "\x1b[K\x1b[5X\x1b[X\x1b[12C\r\n\x1b[C\x1b[H\x1b[7HA";
    EXPECT_EQ(unexpectedControls(own, "", Accepted::kOwnOnly).size(), 0u);
    EXPECT_EQ(withoutOwnSequences(own), "A");
    // Whole CSI sequences, but none the renderer writes: each is a finding of its own.
    const char* foreign[] = {
        "\x1b[6n",     "\x1b[c",    "\x1b[>c", "\x1b[?1049h", "\x1b[?1000h", "\x1b[;5H",
        "\x1b[1;1f",   "\x1b[J",    "\x1b[3J", "\x1b[?25;1h", "\x1b[ q",     "\x1b[5;H",
        "\x1b[1;2;3H", "\x1b[1:2m", "\x1b[1K", "\x1b[2K",     "\x1b[1;5X",   "\x1b[5D",
    };
    // A carriage return or a line feed alone is no sequence of the renderer's.
    for (const char* bytes : {"\r", "\n", "\n\r"})
        EXPECT_FALSE(unexpectedControls(bytes, "", Accepted::kOwnOnly).empty()) << bytes;
    for (const char* bytes : foreign) {
        const auto found = unexpectedControls(bytes, "", Accepted::kOwnOnly);
        ASSERT_EQ(found.size(), 1u) << bytes;
        EXPECT_NE(found.front().find("a sequence the pager never writes"), std::string::npos)
            << found.front();
        EXPECT_EQ(unexpectedControls(bytes).size(), 0u) << bytes;
        EXPECT_EQ(withoutOwnSequences(bytes), bytes);
    }
}

}  // namespace
}  // namespace ptytest
