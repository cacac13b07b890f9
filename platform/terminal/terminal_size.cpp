// The terminal's size, as the kernel knows it (TIOCGWINSZ).
#include "platform/terminal/terminal_size.h"

#include <sys/ioctl.h>

namespace platform {

TerminalSize terminalSize(int fd) {
    winsize ws{};
    if (fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        return {ws.ws_row, ws.ws_col};
    return kScreenSize;
}

}  // namespace platform
