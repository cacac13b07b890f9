// The terminal size query on a pseudo-terminal of a set size, and where it falls back to 80x25.
#include "platform/terminal/terminal_size.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/host/owned_fd.h"

namespace platform {
namespace {

TEST(TerminalSize, APseudoTerminalGivesTheSizeSetOnIt) {
    const OwnedFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_GE(master.get(), 0);
    struct Case {
        unsigned short rows, columns;
        TerminalSize expected;
    };
    const Case cases[] = {
        {30, 100, {30, 100}},  {24, 80, {24, 80}},
        {1, 2, {1, 2}},        {0, 0, kScreenSize},  // a terminal that does not say
        {0, 132, kScreenSize},                       // nor one that says only half
    };
    for (const Case& c : cases) {
        const winsize ws{c.rows, c.columns, 0, 0};
        ASSERT_EQ(::ioctl(master.get(), TIOCSWINSZ, &ws), 0);
        EXPECT_EQ(terminalSize(master.get()), c.expected) << c.rows << "x" << c.columns;
    }
}

TEST(TerminalSize, NoTerminalIsTheWholeScreen) {
    const OwnedFd devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(devNull.get(), 0);
    EXPECT_EQ(terminalSize(devNull.get()), (TerminalSize{25, 80}));
    EXPECT_EQ(terminalSize(-1), (TerminalSize{25, 80}));
}

}  // namespace
}  // namespace platform
