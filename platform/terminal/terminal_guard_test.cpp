// The terminal guard on a real pseudo-terminal pair inside the test process: what raw mode does
// to the bytes in both directions, restoring (also twice), suspend and resume, a descriptor that
// is no terminal, the resize pipe, a continue after a stop, and the signal actions given back at
// the end.
#include "platform/terminal/terminal_guard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr int kWaitMs = 5000;  // bound on every wait; the bytes come at once in practice
constexpr char kRestoreBytes[] = "\x1b[0m\x1b[?25h";

// Reads from fd until `until` has arrived (or the bound has passed), returns all that came.
std::string readUntil(int fd, const std::string& until) {
    std::string got;
    while (got.find(until) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kWaitMs) <= 0) break;
        char buffer[256];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

void writeString(int fd, const std::string& bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class TerminalGuardTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(::tcgetattr(slave_, &normal_), 0);
    }
    void TearDown() override {
        ::close(master_);
        ::close(slave_);
    }
    termios modesNow() const {
        termios t{};
        EXPECT_EQ(::tcgetattr(slave_, &t), 0);
        return t;
    }
    int master_ = -1;
    int slave_ = -1;
    termios normal_{};
};

TEST_F(TerminalGuardTest, RawModeHandsKeysOverAsBytesWithoutEchoOrTranslation) {
    platform::TerminalGuard guard(slave_);
    ASSERT_TRUE(guard.isTerminal());
    guard.enterRaw();
    EXPECT_EQ(modesNow().c_lflag & (ICANON | ECHO | ISIG), 0u);

    // Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S, Ctrl-Q, Enter, Ctrl-V and a UTF-8 letter, typed.
    const std::string typed = "a\x03\x1a\x1c\x13\x11\r\x16\xc3\xa9";
    writeString(master_, typed);
    EXPECT_EQ(readUntil(slave_, "\xc3\xa9"), typed);

    // An echo would have been queued before anything the program writes next; a line feed
    // goes out as it is, without a carriage return before it.
    writeString(slave_, "x\ny|");
    EXPECT_EQ(readUntil(master_, "|"), "x\ny|");
}

TEST_F(TerminalGuardTest, RestoringGivesBackTheModesShowsTheCursorAndResetsColoursOnce) {
    {
        platform::TerminalGuard guard(slave_);
        guard.enterRaw();
        EXPECT_FALSE(sameModes(modesNow(), normal_));
        writeString(slave_, "before|");
        platform::TerminalGuard::restoreNow();
        EXPECT_TRUE(sameModes(modesNow(), normal_));
        platform::TerminalGuard::restoreNow();  // again: nothing more is written or changed
        EXPECT_TRUE(sameModes(modesNow(), normal_));
    }  // the destructor restores once more: still nothing
    writeString(slave_, "|end");
    EXPECT_EQ(readUntil(master_, "|end"), std::string("before|") + kRestoreBytes + "|end");
}

TEST_F(TerminalGuardTest, TheDestructorRestores) {
    {
        platform::TerminalGuard guard(slave_);
        guard.enterRaw();
    }
    EXPECT_TRUE(sameModes(modesNow(), normal_));
    writeString(slave_, "|");
    EXPECT_EQ(readUntil(master_, "|"), std::string(kRestoreBytes) + "|");
}

TEST_F(TerminalGuardTest, SuspendGivesTheNormalModesBackAndResumeTakesRawAgain) {
    platform::TerminalGuard guard(slave_);
    guard.enterRaw();
    termios raw = modesNow();
    guard.suspend();
    EXPECT_TRUE(sameModes(modesNow(), normal_));
    guard.resume();
    EXPECT_TRUE(sameModes(modesNow(), raw));
    guard.enterRaw();  // already raw: nothing changes, nothing is saved anew
    guard.suspend();
    EXPECT_TRUE(sameModes(modesNow(), normal_));
    writeString(slave_, "|");
    EXPECT_EQ(readUntil(master_, "|"), std::string(kRestoreBytes) + kRestoreBytes + "|");
}

// The end bytes follow the restoring bytes at an end only, once, the last kept in place of those
// before; bytes past their room are refused and leave none kept.
TEST_F(TerminalGuardTest, TheEndBytesFollowTheRestoringBytesAtTheEndOnce) {
    {
        platform::TerminalGuard guard(slave_);
        guard.enterRaw();
        platform::TerminalGuard::setEndBytes(slave_, "first");
        platform::TerminalGuard::setEndBytes(slave_, "\x1b[13;1H");
        guard.suspend();  // for a while: not yet
        guard.resume();
        platform::TerminalGuard::restoreNow();
        guard.enterRaw();
        platform::TerminalGuard::restoreNow();  // written already: not again
        guard.enterRaw();
        platform::TerminalGuard::setEndBytes(slave_, "kept");
        EXPECT_THROW(platform::TerminalGuard::setEndBytes(
                         slave_, std::string(platform::kEndBytesRoom + 1, 'x')),
                     std::length_error);
        platform::TerminalGuard::setEndBytes(slave_,
                                             std::string(platform::kEndBytesRoom - 1, '.') + "!");
    }  // the destructor restores: the last bytes kept, all of them
    const std::string restore = kRestoreBytes;
    const std::string room(platform::kEndBytesRoom - 1, '.');
    EXPECT_EQ(readUntil(master_, "!"),
              restore + restore + "\x1b[13;1H" + restore + restore + room + "!");
}

TEST_F(TerminalGuardTest, TypedAheadInputStaysQueuedWhenRawModeBegins) {
    writeString(master_, "ab\r");
    // Echoed in normal mode: the line was taken in before raw mode began.
    EXPECT_EQ(readUntil(master_, "ab\r\n"), "ab\r\n");
    platform::TerminalGuard guard(slave_);
    guard.enterRaw();
    writeString(master_, "c");
    EXPECT_EQ(readUntil(slave_, "c"), "ab\nc");
}

TEST(TerminalGuard, ADescriptorThatIsNoTerminalIsLeftAlone) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        platform::TerminalGuard guard(fds[1]);
        EXPECT_FALSE(guard.isTerminal());
        guard.enterRaw();
        guard.suspend();
        guard.resume();
    }
    pollfd p{fds[0], POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "nothing may be written to a descriptor never made raw";
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(TerminalGuard, OnlyOneGuardLivesAtATime) {
    platform::TerminalGuard first(STDIN_FILENO);
    EXPECT_THROW(platform::TerminalGuard second(STDIN_FILENO), std::logic_error);
}

TEST(TerminalGuard, SigwinchMakesTheResizePipeReadableOnce) {
    EXPECT_EQ(platform::TerminalGuard::resizeFd(), -1);
    platform::TerminalGuard guard(STDIN_FILENO);
    int fd = platform::TerminalGuard::resizeFd();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(platform::TerminalGuard::takeResize());
    ASSERT_EQ(::raise(SIGWINCH), 0);
    ASSERT_EQ(::raise(SIGWINCH), 0);
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, kWaitMs), 1);
    EXPECT_TRUE(platform::TerminalGuard::takeResize());
    EXPECT_FALSE(platform::TerminalGuard::takeResize());
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the pipe is emptied";
}

// The terminal was set to other modes while the program was stopped (as a shell does): a
// continue takes it raw again and asks for a redraw; a terminal lent to a child is left alone.
TEST_F(TerminalGuardTest, AContinueTakesTheTerminalRawAgainAndAsksForARedraw) {
    platform::TerminalGuard guard(slave_);
    guard.enterRaw();
    const termios raw = modesNow();
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &normal_), 0);
    ASSERT_EQ(::raise(SIGCONT), 0);
    EXPECT_TRUE(sameModes(modesNow(), raw));
    EXPECT_TRUE(platform::TerminalGuard::takeResize());

    guard.suspend();
    ASSERT_EQ(::raise(SIGCONT), 0);
    EXPECT_TRUE(sameModes(modesNow(), normal_));
}

void customHandler(int) {}

TEST(TerminalGuard, SignalActionsAreGivenBackAndIgnoredSignalsStayIgnored) {
    struct sigaction custom {};
    custom.sa_handler = customHandler;
    sigemptyset(&custom.sa_mask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldTerm {
    }, oldHup{};
    ASSERT_EQ(::sigaction(SIGTERM, &custom, &oldTerm), 0);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &oldHup), 0);
    {
        platform::TerminalGuard guard(STDIN_FILENO);
        struct sigaction now {};
        ::sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        ::sigaction(SIGTERM, nullptr, &now);
        EXPECT_NE(now.sa_handler, customHandler);
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, customHandler);
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigaction(SIGHUP, &oldHup, nullptr);
}

}  // namespace
