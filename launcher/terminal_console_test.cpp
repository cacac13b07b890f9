// The launcher's console on the host: the echo of each byte, keys as bytes (a key with two
// codes as 0 and then its scan code), and the end of the input.
#include "launcher/terminal_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace launcher {
namespace {

TEST(TerminalConsole, EchoActsOnFourControlsAndDrawsEveryOtherByte) {
    const struct {
        Byte byte;
        const char* written;
    } cases[] = {
        {0x07, "\a"},     {0x08, "\b"},     {0x0A, "\n"},     {0x0D, "\r"},
        {'a', "a"},       {0x00, " "},      {0x03, "\u2665"}, {0x09, "\u25CB"},
        {0x1B, "\u2190"}, {0x7F, "\u2302"}, {0xCD, "\u2550"}, {0xFF, "\u00A0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(echoBytes(c.byte), c.written) << int(c.byte);
}

// Reads every byte the console gives until the input ends.
std::vector<int> readAll(Console& console) {
    std::vector<int> bytes;
    while (auto b = console.readKey())
        bytes.push_back(*b);
    return bytes;
}

TEST(TerminalConsole, KeysFromTheTerminalComeAsBytesTwoCodesOneAtATime) {
    platform::Keyboard keyboard("xterm");
    keyboard.feed("\x1bOP\x03q\x1b[6~\r");  // F1, Ctrl-C, q, PgDn, Enter
    keyboard.endInput();
    TerminalConsole terminal(-1, -1, &keyboard);
    EXPECT_EQ(readAll(terminal.console()), (std::vector<int>{0, 59, 3, 'q', 0, 81, 13}));
}

TEST(TerminalConsole, OtherInputIsReadByteByByteUntilItsEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string bytes = "\x1bOP\xCDz";
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), 5);
    ::close(fds[1]);
    TerminalConsole terminal(fds[0], -1, nullptr);
    EXPECT_EQ(readAll(terminal.console()), (std::vector<int>{0x1B, 'O', 'P', 0xCD, 'z'}));
    ::close(fds[0]);
}

TEST(TerminalConsole, TheEchoIsWrittenToTheTerminal) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    TerminalConsole terminal(-1, fds[1], nullptr);
    for (Byte b : {Byte{'x'}, Byte{0x0D}, Byte{0x00}, Byte{';'}})
        terminal.console().write(b);
    ::close(fds[1]);
    char buffer[64];
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "x\r ;");
    ::close(fds[0]);
}

}  // namespace
}  // namespace launcher
