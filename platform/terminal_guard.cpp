// Raw mode, its restoring on every way out, and the SIGWINCH pipe. The state lives in file-scope
// variables because the signal handlers must reach it; the handlers use only write, read,
// tcsetattr, sigaction and raise.
#include "platform/terminal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace pc {
namespace {

// Shows the cursor (DECTCEM set) and resets every graphic rendition (ECMA-48 SGR 0).
constexpr char kRestoreBytes[] = "\x1b[0m\x1b[?25h";

// The signals after which the terminal is restored and the program ends by the same signal.
constexpr int kEndingSignals[] = {
    // signal   where it comes from
    SIGTERM,  // sent from outside: kill, a session or service manager ending the program
    SIGHUP,   // the terminal went away, or sent from outside
    SIGINT,   // sent from outside (in raw mode Ctrl-C is a byte, not this signal)
    SIGQUIT,  // sent from outside (in raw mode Ctrl-\ is a byte)
    SIGPIPE,  // standard output is a pipe whose reader has gone, while the terminal is raw
    SIGSEGV,  // crash: bad memory access
    SIGBUS,   // crash: bad memory access (a mapped file shrank, misalignment)
    SIGFPE,   // crash: integer division by zero
    SIGILL,   // crash: illegal instruction (__builtin_trap)
    SIGABRT,  // crash: abort(), an uncaught exception, a failed assertion or sanitizer check
};
constexpr int kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// Set while the terminal is in raw mode. Set before the terminal is made raw and cleared after
// it is restored, so that a signal at any moment restores rather than leaves it raw.
volatile sig_atomic_t gRaw = 0;
int gFd = -1;
termios gSaved{};
bool gHaveSaved = false;

volatile sig_atomic_t gResized = 0;
int gResizePipe[2] = {-1, -1};

bool gGuardLives = false;
struct sigaction gPreviousEnding[kEndingSignalCount];
bool gInstalledEnding[kEndingSignalCount] = {};
struct sigaction gPreviousResize;

void writeAllSignalSafe(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the terminal is gone: nothing left to give back
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// Restore, then end by the same signal with its default action.
void onEndingSignal(int signalNumber) {
    int savedErrno = errno;
    TerminalGuard::restoreNow();
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    // Pending until the handler returns and the signal is unblocked; then the default action
    // ends the program (a real fault would also repeat at once, now with the default action).
    raise(signalNumber);
    errno = savedErrno;
}

void onResize(int) {
    int savedErrno = errno;
    gResized = 1;
    // A full pipe already says "resized"; the write may fail then.
    if (gResizePipe[1] >= 0) {
        [[maybe_unused]] ssize_t ignored = ::write(gResizePipe[1], "", 1);
    }
    errno = savedErrno;
}

void restoreAtExit() {
    TerminalGuard::restoreNow();
}

void installHandlers() {
    for (int i = 0; i < kEndingSignalCount; ++i) {
        struct sigaction current {};
        sigaction(kEndingSignals[i], nullptr, &current);
        gInstalledEnding[i] = false;
        // An ignored signal stays ignored (nohup, a background job of a shell without job
        // control): handling it would end a program that was meant to survive it.
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onEndingSignal;
        sigfillset(&action.sa_mask);
        if (sigaction(kEndingSignals[i], &action, &gPreviousEnding[i]) == 0) {
            gInstalledEnding[i] = true;
        }
    }
    struct sigaction resize {};
    resize.sa_handler = onResize;
    sigemptyset(&resize.sa_mask);
    // Blocking reads and writes go on after a resize; poll(2) is woken by the pipe.
    resize.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &resize, &gPreviousResize);
}

void uninstallHandlers() {
    for (int i = 0; i < kEndingSignalCount; ++i) {
        if (gInstalledEnding[i]) sigaction(kEndingSignals[i], &gPreviousEnding[i], nullptr);
        gInstalledEnding[i] = false;
    }
    sigaction(SIGWINCH, &gPreviousResize, nullptr);
}

}  // namespace

termios rawModesFrom(const termios& normal) {
    termios raw = normal;
    // input: no break -> SIGINT, no parity marking or stripping, no CR/NL translation, no
    // XON/XOFF flow control
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // output: bytes go out exactly as written (the programs write CR LF themselves)
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // local: no echo, no line editing, no keyboard signals, no Ctrl-V literal-next
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // 8-bit characters, no parity
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // a read returns as soon as one byte is there
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

TerminalGuard::TerminalGuard(int fd) : fd_(fd), isTerminal_(::isatty(fd) == 1) {
    if (gGuardLives) throw std::logic_error("a terminal guard already lives in this process");
    int pipeFds[2];
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "resize pipe");
    }
    gResizePipe[0] = pipeFds[0];
    gResizePipe[1] = pipeFds[1];
    gResized = 0;
    gFd = fd;
    gHaveSaved = false;
    gRaw = 0;
    gGuardLives = true;
    static bool atExitRegistered = false;
    if (!atExitRegistered) atExitRegistered = std::atexit(restoreAtExit) == 0;
    installHandlers();
}

TerminalGuard::~TerminalGuard() {
    restoreNow();
    uninstallHandlers();
    int readEnd = gResizePipe[0];
    int writeEnd = gResizePipe[1];
    gResizePipe[0] = gResizePipe[1] = -1;
    ::close(readEnd);
    ::close(writeEnd);
    gFd = -1;
    gGuardLives = false;
}

bool TerminalGuard::isRaw() const {
    return gRaw != 0;
}

void TerminalGuard::enterRaw() {
    if (!isTerminal_ || gRaw) return;
    if (!gHaveSaved) {
        if (::tcgetattr(fd_, &gSaved) != 0) {
            throw std::system_error(errno, std::generic_category(), "tcgetattr");
        }
        gHaveSaved = true;
    }
    termios raw = rawModesFrom(gSaved);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gRaw = 1;
    // TCSANOW: input typed ahead must stay queued; output already written was already processed.
    if (::tcsetattr(fd_, TCSANOW, &raw) != 0) {
        int error = errno;
        gRaw = 0;
        throw std::system_error(error, std::generic_category(), "tcsetattr");
    }
}

void TerminalGuard::suspend() {
    restoreNow();
}

void TerminalGuard::restoreNow() noexcept {
    if (!gRaw) return;
    writeAllSignalSafe(gFd, kRestoreBytes, sizeof kRestoreBytes - 1);
    ::tcsetattr(gFd, TCSANOW, &gSaved);  // fails only when the terminal is gone
    gRaw = 0;
}

int TerminalGuard::resizeFd() noexcept {
    return gResizePipe[0];
}

bool TerminalGuard::takeResize() noexcept {
    if (gResizePipe[0] >= 0) {
        char buffer[64];
        while (::read(gResizePipe[0], buffer, sizeof buffer) > 0) {
        }
    }
    bool resized = gResized != 0;
    gResized = 0;
    return resized;
}

}  // namespace pc
