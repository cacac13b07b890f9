// The PC's text screen of 25 rows by 80 columns, which both programs draw, the terminal they
// draw it on, and the size a terminal says it has.
#pragma once

#include "platform/host/owned_fd.h"

namespace platform {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// A terminal's size in rows and columns.
struct TerminalSize {
    int rows = 0;
    int columns = 0;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The whole PC screen.
constexpr TerminalSize kScreenSize{kScreenRows, kScreenColumns};

// The size of the terminal on `fd`; kScreenSize when it does not say (no terminal, -1, or a
// size of 0 rows or columns).
TerminalSize terminalSize(int fd);

// The terminal a program draws its screen on: standard output when that is a terminal, else
// the controlling terminal, as the drawing is no output of the program's (a redirected
// standard output gets only the program's text); with neither, none (fd -1).
struct ScreenTerminal {
    OwnedFd tty;  // the controlling terminal, opened when standard output is no terminal
    int fd = -1;
    bool isStandardOutput = false;
};
ScreenTerminal openScreenTerminal();

}  // namespace platform
