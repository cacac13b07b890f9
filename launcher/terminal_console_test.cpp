// The launcher's console on the host: keys as bytes (a key with two codes as 0 and then its
// scan code), and the end of the input: its end, a read error, a hang-up of the screen.
#include "launcher/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>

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

// Input that fails with an error other than EINTR (a directory: EISDIR) has ended: no key can
// come from it, and the wait ends at once rather than trying again.
TEST(TerminalConsole, AReadErrorEndsTheInput) {
    const int directory = ::open("/", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    TerminalConsole terminal(directory, {}, nullptr);
    EXPECT_EQ(terminal.console().readKey(), std::nullopt);
    ::close(directory);
}

// Keys from a pipe that stays open, the prompt on a terminal that hangs up (its pseudo-terminal
// master closed): the wait ends as at the end of the input.
TEST(TerminalConsole, AHangUpOfTheScreenEndsTheInput) {
    int keys[2];
    ASSERT_EQ(::pipe(keys), 0);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int screen = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(screen, 0);
    TerminalConsole terminal(keys[0], {}, nullptr, screen);
    ASSERT_EQ(::write(keys[1], "k", 1), 1);
    EXPECT_EQ(terminal.console().readKey(), Byte{'k'});  // keys come while the screen is there
    ::close(master);
    EXPECT_EQ(terminal.console().readKey(), std::nullopt);
    for (int fd : {keys[0], keys[1], screen})
        ::close(fd);
}

}  // namespace
}  // namespace launcher
