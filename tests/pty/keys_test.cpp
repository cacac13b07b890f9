// xterm's modified keys and Ctrl letters.
#include "tests/pty/keys.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ptytest::keys {
namespace {

// Checks the three shapes a modifier takes: a parameter added to an escape sequence, an ESC in
// front of a plain character, and nothing at all.
TEST(Keys, ModifiersGoIntoTheSequenceAsXtermSendsThem) {
    struct Case {
        std::string_view key;
        int modifiers;
        const char* expected;
    };
    // The parameter is 1 plus Shift 1, Alt 2 and Ctrl 4, so Shift with Ctrl gives 6.
    const Case cases[] = {
        {kPageDown, kCtrl, "\x1b[6;5~"},
        {kPageUp, kShift, "\x1b[5;2~"},
        {kF5, kAlt, "\x1b[15;3~"},
        {kUp, kCtrl, "\x1b[1;5A"},
        {kHome, kShift | kCtrl, "\x1b[1;6H"},
        {kF1, kShift, "\x1b[1;2P"},
        {kF4, kAlt, "\x1b[1;3S"},
        {kHomeVt, kCtrl, "\x1b[1;5~"},
        {"x", kAlt, "\x1bx"},
        {kEnter, kShift, "\r"},
        {kPageDown, 0, "\x1b[6~"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withModifiers(c.key, c.modifiers), c.expected) << c.key.substr(1);
    }
}

TEST(Keys, CtrlLettersAreTheirControlBytes) {
    EXPECT_EQ(ctrl('a'), "\x01");
    EXPECT_EQ(ctrl('C'), "\x03");
    EXPECT_EQ(ctrl('z'), "\x1a");
    // Built by length, because the literal "\0" would convert to an empty string.
    EXPECT_EQ(ctrl('@'), std::string(1, '\0'));
    EXPECT_EQ(ctrl('\\'), "\x1c");
    EXPECT_THROW(ctrl('1'), std::invalid_argument);
}

}  // namespace
}  // namespace ptytest::keys
