// Raw mode, its restoring on every way out with the end bytes, stopping and continuing as a job,
// and the resize pipe. The state lives in file-scope variables because the signal handlers must
// reach it; the handlers use only async-signal-safe calls (write and poll through
// platform::writeAll, read, fcntl, tcflush, tcsetattr, tcgetpgrp, getpgrp, sigaction, sigprocmask,
// raise).
#include "platform/terminal/terminal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/host/write_all.h"
#include "platform/terminal/terminal_sequences.h"

namespace platform {
namespace {

// Resets every graphic rendition and shows the cursor, in one write.
constexpr std::string_view kRestoreBytes = "\x1b[0m\x1b[?25h";
static_assert(kRestoreBytes.substr(0, kSgrReset.size()) == kSgrReset &&
              kRestoreBytes.substr(kSgrReset.size()) == kShowCursor);

// The signals whose default action ends the process (besides the real-time signals SIGRTMIN to
// SIGRTMAX, which are not constants): after each the terminal is restored and the program ends
// by the same signal.
constexpr int kEndingSignals[] = {
    // signal    where it comes from
    SIGTERM,    // sent from outside: kill, a session or service manager ending the program
    SIGHUP,     // the terminal went away, or sent from outside
    SIGINT,     // sent from outside (in raw mode Ctrl-C is a byte, not this signal)
    SIGQUIT,    // sent from outside (in raw mode Ctrl-\ is a byte)
    SIGPIPE,    // standard output is a pipe whose reader has gone, while the terminal is raw
    SIGUSR1,    // sent from outside: these programs give the user signals no meaning
    SIGUSR2,    // the same
    SIGALRM,    // a real-time timer, which these programs never set: sent from outside
    SIGVTALRM,  // a virtual timer: the same
    SIGPROF,    // a profiling timer: the same
    SIGXCPU,    // the soft limit of CPU time was passed (ulimit -t)
    SIGXFSZ,    // a write went past the limit of file size (ulimit -f), output to a file
    SIGIO,      // input or output is possible: asked for by no descriptor here, sent from outside
    SIGPWR,     // the power is failing: sent by a UPS daemon
    SIGSYS,     // a system call that a seccomp filter refuses
    SIGTRAP,    // a breakpoint or trace trap with no debugger attached; __builtin_trap on arm64
    SIGSEGV,    // crash: bad memory access
    SIGBUS,     // crash: bad memory access (a mapped file shrank, misalignment)
    SIGFPE,     // crash: integer division by zero
    SIGILL,     // crash: illegal instruction (__builtin_trap on x86, arm and s390x)
    SIGABRT,    // crash: abort(), an uncaught exception, a failed assertion or sanitizer check
// Signals that some architectures alone define:
#ifdef SIGSTKFLT
    SIGSTKFLT,  // a coprocessor stack fault: never raised by Linux itself, sent from outside
#endif
#ifdef SIGEMT
    SIGEMT,  // an emulator trap (mips): a crash
#endif
};

// Whether the bytes still queued for the terminal are kept or thrown away when it is given back.
enum class PendingOutput {
    kKeep,     // the program's own ways out: everything it wrote is shown
    kDiscard,  // from a signal handler, which must not wait behind a terminal that reads nothing
};

// Whether the terminal is given back at an end, with the end bytes, or for a while.
enum class Moment {
    kForAWhile,  // suspend() or a stop: the program goes on afterwards
    kAtTheEnd,   // the program ends
};

// Set while the terminal is in raw mode. Set before the terminal is made raw and cleared after
// it is restored, so that a signal at any moment restores rather than leaves it raw.
volatile sig_atomic_t gRaw = 0;
// Set while the program is stopped (or about to stop) after giving back a terminal it held raw:
// when continued, it takes the terminal raw again.
volatile sig_atomic_t gRawAfterStop = 0;
int gFd = -1;
termios gSaved{};
termios gRawModes{};
volatile sig_atomic_t gHaveSaved = 0;

// The end bytes and where they go; gEndLength 0: none. Changed only with every signal blocked.
char gEndBytes[kEndBytesRoom];
volatile sig_atomic_t gEndLength = 0;
int gEndFd = -1;

volatile sig_atomic_t gRedraw = 0;
int gResizePipe[2] = {-1, -1};

bool gGuardLives = false;
// The actions the guard replaced, by signal number.
struct sigaction gPrevious[NSIG];
bool gInstalled[NSIG] = {};

// Blocks every signal for its lifetime, so that no handler runs halfway through a change of the
// terminal's state (a SIGCONT taking the terminal raw between a restore and its bookkeeping).
class AllSignalsBlocked {
  public:
    AllSignalsBlocked() noexcept {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &previous_);
    }
    ~AllSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

  private:
    sigset_t previous_;
};

// Writes bytes that give the terminal back. A terminal that takes nothing more is gone: there is
// nothing left to give back, and the failure is not for anyone to hear.
void writeGivingBack(int fd, std::string_view bytes, WhenFull whenFull) {
    if (fd < 0 || bytes.empty()) return;
    [[maybe_unused]] const int error = writeAll(fd, bytes, whenFull);
}

// Writes what the terminal takes at once and gives up on the rest: the descriptor is made
// non-blocking for the write (its open file may be shared with the shell: the flags are put
// back after).
void writeWithoutWaiting(int fd, std::string_view bytes) {
    if (fd < 0 || bytes.empty()) return;
    const int flags = ::fcntl(fd, F_GETFL);
    const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
    if (blocking) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    writeGivingBack(fd, bytes, WhenFull::kGiveUp);
    if (blocking) ::fcntl(fd, F_SETFL, flags);
}

// The end bytes kept, which are then kept no more: they are written once.
std::string_view takeEndBytes() {
    AllSignalsBlocked blocked;
    const auto length = static_cast<std::size_t>(gEndLength);
    gEndLength = 0;
    return {gEndBytes, length};
}

// The one way of giving the terminal back: the restoring bytes, at an end the end bytes, then the
// saved modes. Only when the terminal is raw, or with `evenWhenLent` whenever modes were saved: a
// terminal lent to a child (suspend()) may be in modes the child left.
void giveBack(PendingOutput pending, bool evenWhenLent, Moment moment) noexcept {
    if (!gRaw && !(evenWhenLent && gHaveSaved)) {
        gRawAfterStop = 0;
        return;
    }
    // Signals stay unblocked while the bytes are written: a signal still ends a program whose
    // terminal takes nothing more.
    const std::string_view endBytes = moment == Moment::kAtTheEnd ? takeEndBytes() : "";
    if (pending == PendingOutput::kDiscard) {
        ::tcflush(gFd, TCOFLUSH);
        writeWithoutWaiting(gFd, kRestoreBytes);
        writeWithoutWaiting(gEndFd, endBytes);
    } else {
        writeGivingBack(gFd, kRestoreBytes, WhenFull::kWait);
        writeGivingBack(gEndFd, endBytes, WhenFull::kWait);
    }
    AllSignalsBlocked blocked;
    ::tcsetattr(gFd, TCSANOW, &gSaved);  // fails only when the terminal is gone
    gRaw = 0;
    gRawAfterStop = 0;
}

void askForRedraw() {
    int savedErrno = errno;
    gRedraw = 1;
    // A full pipe already asks for it; the write may fail then.
    if (gResizePipe[1] >= 0) {
        [[maybe_unused]] const int error =
            writeAll(gResizePipe[1], std::string_view("\0", 1), WhenFull::kGiveUp);
    }
    errno = savedErrno;
}

// Whether this process's group is the terminal's foreground group (or the terminal is not the
// controlling terminal, so that job control does not concern it).
bool inForeground() {
    const pid_t foreground = ::tcgetpgrp(gFd);
    return foreground < 0 || foreground == ::getpgrp();
}

// Stops the process as SIGTSTP's default action does, until it is continued. Called with every
// signal blocked: SIGTSTP alone is let through, for the stop. (In a process group that no shell
// can continue, the kernel discards the stop, and the call returns at once.)
void stopUntilContinued() {
    struct sigaction stopAction {};
    stopAction.sa_handler = SIG_DFL;
    sigemptyset(&stopAction.sa_mask);
    struct sigaction before {};
    sigaction(SIGTSTP, &stopAction, &before);
    raise(SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here until it is continued
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    sigaction(SIGTSTP, &before, nullptr);
}

// After a continue: the terminal raw again if the program held it raw, and a redraw. Not in the
// background: the terminal is the shell's then. A program that held it stops again there, as a
// job that touches the terminal in the background is stopped, so that the shell's fg continues
// it in the foreground (a shell sends no continue to a job it knows to be running).
void takeBackAfterStop() {
    AllSignalsBlocked blocked;
    if (!inForeground() && gRawAfterStop) stopUntilContinued();
    if (!inForeground()) return;
    if (gRaw || gRawAfterStop) {
        gRaw = 1;
        gRawAfterStop = 0;
        ::tcsetattr(gFd, TCSANOW, &gRawModes);
    }
    askForRedraw();
}

// Gives the terminal back, stops the process as SIGTSTP's default action does, and once
// continued takes the terminal back.
void stopProcess(PendingOutput pending) {
    const bool held = gRaw;
    giveBack(pending, true, Moment::kForAWhile);
    AllSignalsBlocked blocked;
    gRawAfterStop = held;
    stopUntilContinued();
    takeBackAfterStop();
}

// Puts the default action back and raises the signal: pending while it is blocked (in its
// handler, until the handler returns), and then the default action ends the program (a real
// fault would also repeat at once, now with the default action).
void raiseWithDefaultAction(int signalNumber) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    raise(signalNumber);
}

// Restore, then end by the same signal with its default action.
void onEndingSignal(int signalNumber) {
    int savedErrno = errno;
    giveBack(PendingOutput::kDiscard, true, Moment::kAtTheEnd);
    raiseWithDefaultAction(signalNumber);
    errno = savedErrno;
}

void onTerminalStop(int) {
    int savedErrno = errno;
    stopProcess(PendingOutput::kDiscard);
    errno = savedErrno;
}

void onContinue(int) {
    int savedErrno = errno;
    takeBackAfterStop();
    errno = savedErrno;
}

void onResize(int) {
    askForRedraw();
}

void restoreAtExit() {
    TerminalGuard::restoreNow();
}

// Every handler runs with all signals blocked, so that none interrupts another halfway. One
// call sets the handler and gives the action before it; an ignored one is put back at once
// (installHandlers blocks every signal meanwhile, and putting back the ignoring throws away
// one that came).
void install(int signalNumber, void (*handler)(int), int flags, bool keepIgnored) {
    gInstalled[signalNumber] = false;
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = flags;
    const struct sigaction& before = gPrevious[signalNumber];
    if (sigaction(signalNumber, &action, &gPrevious[signalNumber]) != 0) return;
    // An ignored signal stays ignored (nohup, a background job of a shell without job
    // control): handling it would end a program that was meant to survive it.
    if (keepIgnored && !(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) {
        sigaction(signalNumber, &before, nullptr);
        return;
    }
    gInstalled[signalNumber] = true;
}

void installHandlers() {
    // None is handled, or let through unhandled, before every one is in place.
    AllSignalsBlocked blocked;
    for (int signalNumber : kEndingSignals)
        install(signalNumber, onEndingSignal, 0, true);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        install(signalNumber, onEndingSignal, 0, true);
    // Reads and writes go on after a stop, a continue or a resize (poll(2) is never restarted:
    // it is woken by the pipe).
    install(SIGTSTP, onTerminalStop, SA_RESTART, true);
    // A continue comes whatever its action; one that was ignored still concerns the terminal.
    install(SIGCONT, onContinue, SA_RESTART, false);
    install(SIGWINCH, onResize, SA_RESTART, false);
}

void uninstallHandlers() {
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (gInstalled[signalNumber]) sigaction(signalNumber, &gPrevious[signalNumber], nullptr);
        gInstalled[signalNumber] = false;
    }
}

// The raw modes made from the given normal modes (everything not named here stays as it is).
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

}  // namespace

TerminalGuard::TerminalGuard(int fd) : fd_(fd), isTerminal_(::isatty(fd) == 1) {
    if (gGuardLives) throw std::logic_error("a terminal guard already lives in this process");
    int pipeFds[2];
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "resize pipe");
    }
    gResizePipe[0] = pipeFds[0];
    gResizePipe[1] = pipeFds[1];
    gRedraw = 0;
    gFd = fd;
    gHaveSaved = 0;
    gRaw = 0;
    gRawAfterStop = 0;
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
    gEndLength = 0;
    gEndFd = -1;
    gHaveSaved = 0;
    gGuardLives = false;
}

void TerminalGuard::enterRaw() {
    if (!isTerminal_ || gRaw) return;
    if (!gHaveSaved) {
        if (::tcgetattr(fd_, &gSaved) != 0) {
            throw std::system_error(errno, std::generic_category(), "tcgetattr");
        }
        gRawModes = rawModesFrom(gSaved);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        gHaveSaved = 1;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gRaw = 1;
    // TCSANOW: input typed ahead must stay queued; output already written was already processed.
    // (Signals stay unblocked here: in the background this stops the job by SIGTTOU until the
    // shell brings it to the foreground, as job control means it to.)
    if (::tcsetattr(fd_, TCSANOW, &gRawModes) != 0) {
        int error = errno;
        gRaw = 0;
        throw std::system_error(error, std::generic_category(), "tcsetattr");
    }
}

void TerminalGuard::suspend() {
    giveBack(PendingOutput::kKeep, false, Moment::kForAWhile);
}

void TerminalGuard::restoreNow() noexcept {
    giveBack(PendingOutput::kKeep, false, Moment::kAtTheEnd);
}

void TerminalGuard::setEndBytes(int fd, std::string_view bytes) {
    AllSignalsBlocked blocked;
    gEndLength = 0;
    if (bytes.size() > kEndBytesRoom)
        throw std::length_error("the terminal's end bytes take more than their room");
    std::copy(bytes.begin(), bytes.end(), gEndBytes);
    gEndFd = fd;
    gEndLength = static_cast<sig_atomic_t>(bytes.size());
}

void TerminalGuard::stopAsJob() noexcept {
    stopProcess(PendingOutput::kKeep);
}

void TerminalGuard::endBySignal(int signalNumber) noexcept {
    giveBack(PendingOutput::kKeep, true, Moment::kAtTheEnd);
    raiseWithDefaultAction(signalNumber);
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, signalNumber);
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);  // a blocked signal ends the process here
    // A signal whose default action does not end the process (or an invalid number).
    std::_Exit(128 + signalNumber);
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
    bool redraw = gRedraw != 0;
    gRedraw = 0;
    return redraw;
}

}  // namespace platform
