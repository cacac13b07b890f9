// The terminal's size, as the kernel knows it (TIOCGWINSZ), and the terminal to draw on.
#include "platform/terminal/terminal_size.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kControllingTerminal = "/dev/tty";

}  // namespace

TerminalSize terminalSize(int fd) {
    winsize ws{};
    if (fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        return {ws.ws_row, ws.ws_col};
    return kScreenSize;
}

ScreenTerminal openScreenTerminal() {
    ScreenTerminal screen;
    if (::isatty(STDOUT_FILENO) == 1) {
        screen.fd = STDOUT_FILENO;
        screen.isStandardOutput = true;
    } else {
        screen.tty = OwnedFd(::open(kControllingTerminal, O_RDWR | O_NOCTTY | O_CLOEXEC));
        screen.fd = screen.tty.get();
    }
    return screen;
}

}  // namespace platform
