// The terminal's raw mode and the one way of giving the terminal back.
//
// A program takes its terminal with one TerminalGuard:
//
//     platform::TerminalGuard guard(ttyFd);   // installs the handlers, changes nothing yet
//     guard.enterRaw();                 // raw mode (does nothing when ttyFd is no terminal)
//     ...                               // poll(2) on platform::TerminalGuard::resizeFd() to redraw
//     guard.suspend();                  // normal modes while a child program runs
//     guard.resume();                   // raw again
//     // the destructor restores
//
// Restoring puts the modes saved by the first enterRaw() back (tcsetattr), shows the cursor
// (ESC [?25h) and resets the colours (ESC [0m). It happens on every way out: the guard's
// destructor, exit() (an atexit hook), every signal whose default action ends the process (the
// ones sent from outside, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1 and the others, the real-time
// signals, the limits' SIGXCPU and SIGXFSZ, SIGPIPE), and the crash signals SIGSEGV, SIGBUS,
// SIGFPE, SIGILL and SIGABRT. After a signal the program still ends by that same signal: the
// handler restores, puts the default action back and raises the signal again. A signal that was
// ignored when the guard was made (nohup's SIGHUP) stays ignored. Restoring when the terminal is
// not raw does nothing, so every way out may restore again; only a signal (and stopAsJob() and
// endBySignal()) also gives back a terminal lent to a child, which may have left other modes.
//
// End bytes: a program may keep bytes for the terminal's last words (setEndBytes(), such as the
// cursor put on a fresh line below its drawing). The restoring at an end writes them after the
// restoring bytes, once: the destructor, exit(), restoreNow() and every ending signal, but not
// suspend() or a stop, after which the program goes on.
//
// Job control: SIGTSTP from outside (kill -TSTP, a shell) restores the terminal and stops the
// program; when it is continued (SIGCONT, also after a SIGSTOP, which cannot be caught) the
// terminal is raw again if the program held it raw, and the resize pipe asks for a redraw of the
// whole screen, as after a resize. A job continued in the background leaves the terminal to the
// shell; brought to the foreground, it is continued again and takes it then.
//
// A signal handler never waits for the terminal: output still queued for it is discarded
// (tcflush) before the restoring bytes, and those are written only as far as they fit at once.
//
// Raw mode: no echo, no canonical line editing, no signals from the keyboard (Ctrl-C, Ctrl-Z
// and Ctrl-\ arrive as bytes 3, 26 and 28), no XON/XOFF flow control (Ctrl-S and Ctrl-Q are
// bytes), no CR -> NL on input (Enter arrives as 13), 8-bit bytes untouched, reads return as
// soon as one byte is there (VMIN 1, VTIME 0). Output processing (OPOST) is OFF: every byte
// reaches the terminal exactly as written, so a line feed does not return the carriage; the
// programs end their lines with CR LF themselves or place the cursor.
//
// One guard at a time per process: its state is process-wide because signal handlers need it.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Room for the end bytes: a whole 80x25 screen as text (up to three bytes of UTF-8 a glyph, CR
// LF a row) and a few sequences.
constexpr std::size_t kEndBytesRoom = 8192;

class TerminalGuard {
  public:
    // Takes the terminal on fd (not owned; it must stay open while the guard lives) and installs
    // the signal handlers and the resize pipe. Throws std::logic_error when another guard lives,
    // std::system_error when the resize pipe cannot be made.
    explicit TerminalGuard(int fd);
    // Restores the terminal and puts back the signal actions that were there before.
    ~TerminalGuard();
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;

    // Whether fd is a terminal; when it is not, enterRaw() and suspend() change nothing.
    bool isTerminal() const { return isTerminal_; }

    // Puts the terminal in raw mode (the first call saves the modes to give back). Input typed
    // ahead stays in the terminal's queue. Throws std::system_error when tcsetattr fails.
    void enterRaw();
    // Gives the terminal back in its normal modes for a while, as restoreNow() does but without
    // the end bytes.
    void suspend();
    // Takes the terminal again after suspend(): the same as enterRaw().
    void resume() { enterRaw(); }

    // Restores the terminal if it is raw, and writes the end bytes; safe to call again, from
    // anywhere, and from a signal handler (async-signal-safe calls only).
    static void restoreNow() noexcept;

    // Keeps `bytes` (empty: none) as the end bytes, to be written to fd (not owned; it must stay
    // open while the guard lives), in place of any kept before. They are copied into a fixed
    // buffer, so that a signal handler can write them. Throws std::length_error for more than
    // kEndBytesRoom bytes (then none are kept).
    static void setEndBytes(int fd, std::string_view bytes);

    // For a program that waits for a child it lent the terminal to (suspend()): the child
    // stopped, so this program stops as a job too. Gives the terminal back in the saved modes
    // (the child may have left others), stops the process as SIGTSTP would, and returns when it
    // is continued, the terminal raw again if it was raw before. Where the system discards
    // stops (a process group that no shell controls), it returns at once.
    static void stopAsJob() noexcept;
    // Gives the terminal back in the saved modes (also while it is lent to a child), writes the
    // end bytes and ends the process by the signal's default action.
    [[noreturn]] static void endBySignal(int signalNumber) noexcept;

    // The read end of a non-blocking pipe that becomes readable after a SIGWINCH, or when the
    // program is continued after a stop: either way the terminal may not show what was drawn.
    // -1 when no guard lives. Watch it with poll(2) beside the terminal, then call takeResize().
    static int resizeFd() noexcept;
    // Whether the whole screen must be drawn again (a resize, or a continue after a stop)
    // since the last call; empties the resize pipe.
    static bool takeResize() noexcept;

  private:
    int fd_;
    bool isTerminal_;
};

}  // namespace platform
