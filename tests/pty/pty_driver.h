// The end-to-end test driver: runs one of our programs in a pseudo-terminal, types at it, and
// reads its screen back through a terminal emulator (see screen.h), cell by cell.
//
//     ptytest::Session s({.argv = {ptytest::programPath("pager"), "readme.txt"}, .cwd = dir});
//     ASSERT_TRUE(s.waitForText("PgDn")) << s.screen().dump();
//     s.send(ptytest::keys::kPageDown);
//     ASSERT_TRUE(s.waitUntil([&] { return s.screen().row(4).starts_with("line 22"); }));
//     EXPECT_EQ(s.screen().cell(1, 1).bg.pc(), 1);
//     s.send(ptytest::keys::kEscape);
//     ASSERT_TRUE(s.waitForExit());
//     EXPECT_EQ(s.exitStatus(), ptytest::ExitStatus::code(0));
//     EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()));
//     EXPECT_EQ(ptytest::unexpectedControls(s.output()), std::vector<std::string>{});
//
// Every wait is bounded (kDefaultTimeout unless given) and returns false when its time is up,
// or as soon as the program has ended and nothing more can arrive: a test fails, never hangs.
// (When the program has ended but something it started still holds the terminal open, waits
// give up a second after the end.)
// While waiting, everything the program writes is taken in. The destructor kills what is still
// running (SIGKILL to the program's process group) and reaps it.
//
// The program runs directly (execve, no shell) as the leader of a new session whose
// controlling terminal is the pseudo-terminal; standard input, output and error are the
// terminal unless the options redirect them.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/pty/control_bytes.h"
#include "tests/pty/keys.h"
#include "tests/pty/screen.h"

namespace ptytest {

// Long enough for a loaded CI machine running sanitizer builds; a passing test never waits it.
inline constexpr std::chrono::milliseconds kDefaultTimeout{10000};

// TERM=xterm, LANG=C.UTF-8, PATH=/usr/bin:/bin, HOME (the test's own, else /): no COLORTERM.
std::vector<std::string> defaultEnvironment();

// The path of one of our built programs (the build's bin/: "pager", "launcher").
std::string programPath(std::string_view name);
// The path of a helper program that the tests build for themselves (the build's tests/).
std::string helperPath(std::string_view name);

struct Options {
    std::vector<std::string> argv;  // argv[0] is the program: a path, or a name looked up in PATH
    std::vector<std::string> env = defaultEnvironment();  // the whole environment, "NAME=value"
    std::string cwd = {};                                 // empty: the test's working directory
    int rows = 25;
    int cols = 80;
    std::string stdinFile = {};  // non-empty: standard input is this file, opened read-only
    bool stdoutToPipe = false;   // standard output to a pipe (read with Session::stdoutText())
    bool stderrToPipe = false;   // standard error to a pipe (read with Session::stderrText())
    // false: no controlling terminal (opening /dev/tty fails); the standard streams still are
    // the pseudo-terminal unless redirected.
    bool controllingTerminal = true;
    // Standard streams the program starts with closed, as a shell's <&-, >&- and 2>&- leave
    // them (0, 1 or 2; a closed stream is neither the terminal nor redirected).
    std::vector<int> closedStreams = {};

    // Sets NAME=value in env, replacing an earlier NAME.
    Options& setEnv(std::string_view name, std::string_view value);
    Options& unsetEnv(std::string_view name);
};

// The options that run one of our built programs (programPath) with the arguments, in `cwd`.
Options programOptions(std::string_view name, std::vector<std::string> arguments = {},
                       std::string cwd = {});

// The options that run the program as the foreground job of a shell with job control (bash),
// as from an interactive shell. When the job stops, the shell shows "[1]+  Stopped", writes
// "JOB STOPPED" on a line, reads a line, puts back the terminal's modes of before the job (as an
// interactive shell does when a job stops) and brings the job to the foreground again (fg),
// which continues it. It ends as the job does: with its exit code, or 128 + n for signal n.
Options underJobControl(Options options);

// A tmux server of the test's own, on a socket named for the test process, killed with every
// session in it when the object goes.
class TmuxServer {
  public:
    TmuxServer();
    ~TmuxServer();
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    // The options that start a session of this server, without a configuration file, running
    // the shell command line `command`: the pseudo-terminal is the session's window, and tmux's
    // status line its last row.
    Options session(const std::string& command) const;

  private:
    std::string socket_;
};

// How the program ended.
struct ExitStatus {
    bool signalled = false;
    int value = 0;  // the exit code, or the signal number when signalled
    bool operator==(const ExitStatus&) const = default;
    static ExitStatus code(int exitCode) { return {false, exitCode}; }
    static ExitStatus bySignal(int signalNumber) { return {true, signalNumber}; }
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);
std::ostream& operator<<(std::ostream& out, const std::optional<ExitStatus>& status);

// Whether two sets of terminal modes are the same (flags, control characters and speeds).
bool sameModes(const termios& a, const termios& b);
// The modes in a line of stty-like words ("-icanon -echo opost ..."), for failure messages.
std::string describeModes(const termios& modes);
// Whether the modes are raw as our programs set them: no ICANON, ECHO or ISIG.
bool isRawMode(const termios& modes);

class Session {
  public:
    // Starts the program; throws std::runtime_error when it cannot be run (no such program, a
    // cwd or stdin file that cannot be used), with the reason.
    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Types bytes at the program, as the terminal's keyboard would.
    void send(std::string_view bytes);

    // Takes in what has arrived, waiting up to `wait` for the first bytes; true if any came.
    bool pump(std::chrono::milliseconds wait = std::chrono::milliseconds{0});
    // Takes in at most `bytes` of the program's terminal output that have arrived, without
    // waiting (the rest stays in the terminal, as on a slow line); how many it took.
    std::size_t readAtMost(std::size_t bytes);
    // Waits up to `timeout` for terminal output to take in, without taking any; true if some is
    // there.
    bool waitForOutputReady(std::chrono::milliseconds timeout);
    // Takes in output until done() holds (checked first, then after every arrival).
    bool waitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = kDefaultTimeout);
    // Until the text is on the screen, within one row.
    bool waitForText(std::string_view text, std::chrono::milliseconds timeout = kDefaultTimeout);
    // Until the raw output holds these bytes (after `from`, an offset in output()).
    bool waitForOutput(std::string_view bytes, size_t from = 0,
                       std::chrono::milliseconds timeout = kDefaultTimeout);
    // Until the terminal is in raw mode (the program is ready for keys).
    bool waitForRawMode(std::chrono::milliseconds timeout = kDefaultTimeout);
    // Until the program has ended and all its output is in.
    bool waitForExit(std::chrono::milliseconds timeout = kDefaultTimeout);

    // The program's screen as the terminal shows it.
    const Screen& screen() const { return screen_; }
    Cursor cursor() const { return screen_.cursor(); }
    // Every byte the program wrote to the terminal so far.
    const std::string& output() const { return output_; }
    // How often `bytes` occurs in output() (from `from` on).
    size_t countInOutput(std::string_view bytes, size_t from = 0) const;
    // What the program wrote to its redirected standard output / error so far.
    const std::string& stdoutText() const { return stdout_; }
    const std::string& stderrText() const { return stderr_; }
    // What the terminal answered to queries from the program (also sent on to the program).
    const std::string& replies() const { return replies_; }

    // The terminal's modes now (also after the program has ended, until closeMaster()), and as
    // they were before the program started. modes() throws std::runtime_error when unreadable.
    termios modes() const;
    const termios& initialModes() const { return initialModes_; }

    // Resizes the terminal (TIOCSWINSZ): the program's foreground process group gets SIGWINCH.
    void resize(int rows, int cols);
    // Sends a signal to the program (not to its children).
    void signal(int signalNumber);
    // The terminal's foreground process group; under job control, once the job runs, not the
    // program's own (its pid).
    pid_t foregroundGroup() const;
    // Sends a signal to the terminal's foreground process group, as a shell's kill %job does
    // (under job control: the job).
    void signalForeground(int signalNumber);
    // Waits until the program has ended without reading what it writes to the terminal, which
    // then takes no more once its buffer is full.
    bool waitForExitUnread(std::chrono::milliseconds timeout = kDefaultTimeout);
    // Closes the terminal's master side, as when the terminal window goes away: the program
    // gets SIGHUP. Nothing more can be read or sent afterwards.
    void closeMaster();

    pid_t pid() const { return pid_; }
    bool running() const { return !status_.has_value(); }
    // How the program ended, once it has (see waitForExit).
    std::optional<ExitStatus> exitStatus() const { return status_; }

  private:
    void start(const Options& options);
    // One round: waits up to timeoutMs for input on the master or the pipes, takes in all that
    // is there, reaps the program. True if any byte came.
    bool pumpOnce(int timeoutMs);
    bool readInto(int& fd, std::string& into, bool toScreen,
                  std::size_t limit = std::numeric_limits<std::size_t>::max());
    void reap(bool block);
    // Nothing more can change: the program ended and every stream reached its end.
    bool finished() const;

    Screen screen_;
    int master_ = -1;
    bool masterEnded_ = false;  // no one has the terminal's slave side open any more
    int heldSlave_ = -1;        // the slave side, held while no standard stream is on it
    int stdoutPipe_ = -1;
    int stderrPipe_ = -1;
    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
    termios initialModes_{};
    std::string output_;
    std::string stdout_;
    std::string stderr_;
    std::string replies_;
};

}  // namespace ptytest
