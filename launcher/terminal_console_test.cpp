// The launcher's console on the host: keys as bytes (a key with two codes as 0 and then its
// scan code), and the end of the input.
#include "launcher/terminal_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/terminal/pc_keys.h"

namespace launcher {
namespace {

// Reads every byte the console gives until the input ends.
std::vector<int> readAll(ConsoleCalls& console) {
    std::vector<int> bytes;
    while (auto b = console.readKey())
        bytes.push_back(*b);
    return bytes;
}

TEST(KeyByteReader, TwoCodeKeyGivesZeroThenItsScanCode) {
    platform::Keyboard keyboard("xterm");
    keyboard.feed("\x1b[6~a\x1bOP");
    keyboard.endInput();
    KeyByteReader reader(keyboard);
    EXPECT_EQ(reader.readByte(), 0);
    EXPECT_TRUE(reader.hasPending());
    EXPECT_EQ(reader.readByte(), platform::kScanPgDn);
    EXPECT_FALSE(reader.hasPending());
    EXPECT_EQ(reader.readByte(), 'a');
    EXPECT_EQ(reader.readByte(), 0);
    EXPECT_EQ(reader.readByte(), platform::kScanF1);
    EXPECT_EQ(reader.readByte(), std::nullopt);
}

TEST(TerminalConsole, KeysFromTheTerminalComeAsBytesTwoCodesOneAtATime) {
    platform::Keyboard keyboard("xterm");
    keyboard.feed("\x1bOP\x03q\x1b[6~\r");  // F1, Ctrl-C, q, PgDn, Enter
    keyboard.endInput();
    TerminalConsole terminal(-1, {}, &keyboard);
    EXPECT_EQ(readAll(terminal.console()), (std::vector<int>{0, 59, 3, 'q', 0, 81, 13}));
}

TEST(TerminalConsole, OtherInputIsReadByteByByteUntilItsEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string bytes = "\x1bOP\xCDz";
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), 5);
    ::close(fds[1]);
    TerminalConsole terminal(fds[0], {}, nullptr);
    EXPECT_EQ(readAll(terminal.console()), (std::vector<int>{0x1B, 'O', 'P', 0xCD, 'z'}));
    ::close(fds[0]);
}

}  // namespace
}  // namespace launcher
