// The PC's text screen of 25 rows by 80 columns, which both programs draw, and the size a
// terminal says it has.
#pragma once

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

}  // namespace platform
