// Outside texts escaped for messages and the trace, and the message line's one write.
#include "platform/host/message_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/host/command_line.h"

namespace platform {
namespace {

TEST(MessageText, ControlsDeleteC1AndInvalidUtf8AreEscapedInMessages) {
    struct Case {
        std::string bytes;
        std::string message;
        std::string trace;
    };
    const Case cases[] = {
        // printable ASCII as it stands
        {"ENGINE.PDM /tmp/a b~", "ENGINE.PDM /tmp/a b~", "ENGINE.PDM /tmp/a b~"},
        // a title-setting OSC string, and every control of its kind
        {"\x1b]0;PWNED\x07", "\\x1B]0;PWNED\\x07", "\\x1B]0;PWNED\\x07"},
        {std::string("\0\t\n\r\x1f\x7f", 6), "\\x00\\x09\\x0A\\x0D\\x1F\\x7F",
         "\\x00\\x09\\x0A\\x0D\\x1F\\x7F"},
        // a backslash: the four characters \x07 never read as the bell byte
        {"\\x07", "\\\\x07", "\\\\x07"},
        {"A:\\ENGINE", "A:\\\\ENGINE", "A:\\\\ENGINE"},
        // valid UTF-8 (2, 3 and 4 bytes, the last code point) stays in messages only
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf",
         "caf\\xC3\\xA9 \\xE2\\x82\\xAC \\xF0\\x9F\\x98\\x80 \\xF4\\x8F\\xBF\\xBF"},
        // C1 controls written as UTF-8: CSI (U+009B), OSC (U+009D), ST (U+009C)
        {"\xc2\x9b"
         "6n\xc2\x9d"
         "0;X\xc2\x9c",
         "\\xC2\\x9B6n\\xC2\\x9D0;X\\xC2\\x9C", "\\xC2\\x9B6n\\xC2\\x9D0;X\\xC2\\x9C"},
        // the first character after the C1 range
        {"\xc2\xa0", "\xc2\xa0", "\\xC2\\xA0"},
        // 8-bit C1 controls and lone continuation bytes
        {"\x9b\x9d\x80\xbf", "\\x9B\\x9D\\x80\\xBF", "\\x9B\\x9D\\x80\\xBF"},
        // overlong forms, a surrogate, beyond U+10FFFF, bytes never in UTF-8
        {"\xc0\xaf\xe0\x80\xaf", "\\xC0\\xAF\\xE0\\x80\\xAF", "\\xC0\\xAF\\xE0\\x80\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
        {"\xf4\x90\x80\x80\xf5\xfe\xff", "\\xF4\\x90\\x80\\x80\\xF5\\xFE\\xFF",
         "\\xF4\\x90\\x80\\x80\\xF5\\xFE\\xFF"},
        // a character cut short, then a whole one: only the broken bytes are escaped
        {"\xe2\x82 \xe2\x82", "\\xE2\\x82 \\xE2\\x82", "\\xE2\\x82 \\xE2\\x82"},
        {"\xe2\xe2\x82\xac", "\\xE2\xe2\x82\xac", "\\xE2\\xE2\\x82\\xAC"},
        // code page 437 bytes of the launcher's texts (the rule's CDh)
        {"\xcd\xcd", "\\xCD\\xCD", "\\xCD\\xCD"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapedText(c.bytes), c.message) << c.message;
        EXPECT_EQ(escapedText(c.bytes, TextForm::kTrace), c.trace) << c.trace;
    }
}

// What a descriptor got from one message line.
std::string messageLine(std::string_view line) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    writeMessageLine(fds[1], line);
    ::close(fds[1]);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    return got;
}

TEST(MessageText, AMessageLineIsEscapedAndEndsWithALineFeed) {
    EXPECT_EQ(messageLine("desktop: cannot run /tmp/\x1b]0;X\x07/ENGINE.PDM"),
              "desktop: cannot run /tmp/\\x1B]0;X\\x07/ENGINE.PDM\n");
    writeMessageLine(-1, "nowhere");  // a descriptor that takes nothing: nothing happens
}

// Once the program's name is set, every line begins with it, escaped as the rest is.
TEST(MessageText, AMessageLineBeginsWithTheProgramsName) {
    setProgramName("/usr/bin/quillex-launcher", "fallback");
    EXPECT_EQ(messageLine("desktop: cannot run X"), "quillex-launcher: desktop: cannot run X\n");
    setProgramName("./bad\x1b[2Jname", "fallback");
    EXPECT_EQ(messageLine("cannot"), "bad\\x1B[2Jname: cannot\n");
    setProgramName("", "");  // as before start-up, for the other tests
}

}  // namespace
}  // namespace platform
