// The pseudo-terminal session: starting the program in its own session on the terminal,
// taking in its output with bounded waits, and the terminal's modes, size and signals.
#include "tests/pty/pty_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#ifndef PTYTEST_BIN_DIR
#error "PTYTEST_BIN_DIR must name the directory of the built programs"
#endif
#ifndef PTYTEST_HELPER_DIR
#error "PTYTEST_HELPER_DIR must name the directory of the tests' helper programs"
#endif

namespace ptytest {
namespace {

using Clock = std::chrono::steady_clock;

// While the program runs silently, how often the wait looks whether it has ended.
constexpr int kReapSliceMs = 20;
// After the program has ended, how long its output may still take to arrive when something
// else (a child it left behind) keeps the terminal open, so that the end never shows.
constexpr std::chrono::milliseconds kLingerBound{1000};

// What the child reports through the exec pipe when it cannot run the program.
struct StartFailure {
    int step;  // one of the StartStep values
    // The errno of the call that failed, taken in the child, where the parent could not see it
    // otherwise.
    int error;
};
// The values follow the order in which the child takes the steps. They start at 1, so the zeroed
// struct the parent reads into names no step.
enum StartStep { kStepSession = 1, kStepControllingTerminal, kStepStreams, kStepCwd, kStepExec };

const char* stepName(int step) {
    switch (step) {
        case kStepSession:
            return "setsid";
        case kStepControllingTerminal:
            return "TIOCSCTTY";
        case kStepStreams:
            return "dup2";
        case kStepCwd:
            return "chdir";
        default:
            return "execve";
    }
}

// Reads errno before the write can change it, and sends one small struct that a pipe passes on
// whole, so the parent can tell a report by its size. _exit skips the exit handlers and the stdio
// buffers the child copied from the test process, which would otherwise run or be flushed twice.
[[noreturn]] void failInChild(int pipeFd, int step) {
    StartFailure failure{step, errno};
    [[maybe_unused]] ssize_t ignored = ::write(pipeFd, &failure, sizeof failure);
    ::_exit(127);
}

// Takes the error as a number, so that a caller can save errno first and clean up with calls that
// may change it.
std::string errnoText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// readInto reads until EAGAIN says that nothing more is there; on a blocking descriptor that last
// read would hang the test.
void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}
void setCloseOnExec(int fd) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// Leaves -1 behind, which the other functions read as "not open", so closing twice does no harm
// and cannot hit a reused number.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string envValue(const std::vector<std::string>& env, std::string_view name) {
    for (const std::string& entry : env) {
        // The '=' must follow the name directly: "PATH" matches "PATH=/bin" but not "PATHS=/bin".
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=') {
            return entry.substr(name.size() + 1);
        }
    }
    return {};
}

// argv[0] as a path: as it stands when it holds a '/', else the first match in PATH.
std::string resolveProgram(const std::string& name, const std::vector<std::string>& env) {
    // Not checked here: a missing file shows up as a failed execve. A relative path is looked up
    // by the child after its chdir, so it counts from the session's cwd.
    if (name.find('/') != std::string::npos) return name;
    std::string path = envValue(env, "PATH");
    // envValue gives an empty string for an unset PATH as for an empty one, so both get this
    // default.
    if (path.empty()) path = "/usr/bin:/bin";
    size_t start = 0;
    // With <= an empty last entry still gets its turn. For "/bin:" the second round has start 5,
    // equal to the size, and tries "./name"; then start becomes 6 and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    throw std::runtime_error("cannot run " + name + ": not found in PATH " + path);
}

// The argument array for execve, closed by a null pointer. The pointers lead into the strings
// themselves, so the vector must outlive the result and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// One mode flag: the termios word that holds it, its bit there and its printed name. The member
// pointer lets a single loop in describeModes read all four flag words.
struct FlagName {
    tcflag_t termios::*field;
    tcflag_t bit;
    const char* name;
};

// The modes describeModes names, in stty's words.
constexpr FlagName kFlagNames[] = {
    // field           bit     name
    {&termios::c_iflag, BRKINT, "brkint"}, {&termios::c_iflag, IGNBRK, "ignbrk"},
    {&termios::c_iflag, PARMRK, "parmrk"}, {&termios::c_iflag, ISTRIP, "istrip"},
    {&termios::c_iflag, INLCR, "inlcr"},   {&termios::c_iflag, IGNCR, "igncr"},
    {&termios::c_iflag, ICRNL, "icrnl"},   {&termios::c_iflag, IXON, "ixon"},
    {&termios::c_iflag, IXOFF, "ixoff"},   {&termios::c_iflag, IUTF8, "iutf8"},
    {&termios::c_oflag, OPOST, "opost"},   {&termios::c_oflag, ONLCR, "onlcr"},
    {&termios::c_cflag, PARENB, "parenb"}, {&termios::c_lflag, ISIG, "isig"},
    {&termios::c_lflag, ICANON, "icanon"}, {&termios::c_lflag, IEXTEN, "iexten"},
    {&termios::c_lflag, ECHO, "echo"},     {&termios::c_lflag, ECHOE, "echoe"},
    {&termios::c_lflag, ECHOK, "echok"},   {&termios::c_lflag, ECHONL, "echonl"},
};

}  // namespace

// Builds the environment from fixed values; HOME and the sanitizer options are what it takes from
// the test run. Without a HOME there, the program gets "/".
std::vector<std::string> defaultEnvironment() {
    const char* home = std::getenv("HOME");
    std::vector<std::string> env = {"TERM=xterm", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                    std::string("HOME=") + (home ? home : "/")};
    // A sanitizer build's programs report as the test run asks.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

std::string programPath(std::string_view name) {
    return std::string(PTYTEST_BIN_DIR) + "/" + std::string(name);
}

std::string helperPath(std::string_view name) {
    return std::string(PTYTEST_HELPER_DIR) + "/" + std::string(name);
}

// Removes every entry of that name, duplicates too, and leaves longer names that merely begin with
// it.
Options& Options::unsetEnv(std::string_view name) {
    std::erase_if(env, [&](const std::string& entry) {
        return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
               entry[name.size()] == '=';
    });
    return *this;
}

Options& Options::setEnv(std::string_view name, std::string_view value) {
    // Dropping the old entries first keeps the name unique; with two entries, envValue would find
    // the older one.
    unsetEnv(name);
    env.push_back(std::string(name) + "=" + std::string(value));
    return *this;
}

TmuxServer::TmuxServer() {
    static int servers = 0;
    // The process number keeps test processes running side by side apart, the counter the servers
    // within one process.
    socket_ = "quillex-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++servers);
}

// The tmux server runs as a process of its own, outside the session's process group, so ending the
// client does not end it. The result is ignored because the server may already be gone.
TmuxServer::~TmuxServer() {
    const std::string kill = "tmux -L " + socket_ + " kill-server >/dev/null 2>&1";
    [[maybe_unused]] const int ignored = std::system(kill.c_str());
}

Options TmuxServer::session(const std::string& command) const {
    Options o;
    // The socket name keeps this server apart from a user's own, and /dev/null as the
    // configuration keeps the user's settings out. The command is one argument, which tmux hands
    // to a shell.
    o.argv = {"tmux", "-L", socket_, "-f", "/dev/null", "new-session", command};
    return o;
}

Options programOptions(std::string_view name, std::vector<std::string> arguments, std::string cwd) {
    Options o;
    o.argv = {programPath(name)};
    o.argv.insert(o.argv.end(), arguments.begin(), arguments.end());
    o.cwd = std::move(cwd);
    return o;
}

// Wraps the program in a bash that runs it as a job. "set -m" gives the job its own process group,
// so a stop signal returns control to the script. While job 1 still exists, the script prints JOB
// STOPPED, waits for a line of input, restores the terminal modes it saved at the start and
// resumes the job. Once the job is gone it exits with the job's last status, so a death by signal
// shows as an exit code: 128 + 15 = 143 for SIGTERM.
Options underJobControl(Options options) {
    static constexpr char kJobShell[] =
        "set -m; modes=$(stty -g); \"$@\"; status=$?; "
        "while jobs %1 >/dev/null 2>&1; do "
        "echo JOB STOPPED; read -r line; stty \"$modes\"; fg %1; status=$?; "
        "done; exit $status";
    // The last word becomes $0. The program and its arguments follow as "$@", so the shell does
    // not split or expand them again.
    std::vector<std::string> argv = {"/bin/bash", "-c", kJobShell, "bash"};
    argv.insert(argv.end(), options.argv.begin(), options.argv.end());
    options.argv = std::move(argv);
    return options;
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
    if (status.signalled) {
        // Null for a number without a name, hence the "?". Signal 9 prints as "killed by SIGKILL
        // (9)".
        const char* name = sigabbrev_np(status.value);
        return out << "killed by SIG" << (name ? name : "?") << " (" << status.value << ")";
    }
    return out << "exit code " << status.value;
}

std::ostream& operator<<(std::ostream& out, const std::optional<ExitStatus>& status) {
    if (!status) return out << "still running";
    return out << *status;
}

// Compares member by member, so padding bytes in the struct cannot make equal modes differ.
bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describeModes(const termios& modes) {
    std::string out;
    for (const FlagName& flag : kFlagNames) {
        // A flag that is off gets stty's leading minus: with ICANON cleared the text holds
        // "-icanon".
        out += (modes.*flag.field & flag.bit) ? "" : "-";
        out += flag.name;
        out += ' ';
    }
    out += "cs" + std::to_string((modes.c_cflag & CSIZE) == CS8 ? 8 : 7);
    out +=
        " min=" + std::to_string(modes.c_cc[VMIN]) + " time=" + std::to_string(modes.c_cc[VTIME]);
    return out;
}

// All three flags must be off. A mode without line editing and echo that still turns Ctrl-C into a
// signal does not count as raw.
bool isRawMode(const termios& modes) {
    return (modes.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

Session::Session(const Options& options) : screen_(options.rows, options.cols) {
    start(options);
}

// Whatever allocates or validates comes before the fork, since the child may do neither. The
// parent then waits on the exec pipe until the program runs or the reason for its failure arrives.
// A throw from here leaves the constructor, so the destructor does not run and each failure path
// has to close the descriptors itself.
void Session::start(const Options& options) {
    if (options.argv.empty()) throw std::invalid_argument("Session needs argv[0]");
    std::vector<std::string> argv = options.argv;
    std::vector<std::string> env = options.env;
    // Searches the PATH given to the program, not that of the test process.
    const std::string path = resolveProgram(argv[0], env);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(env);
    const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();

    int stdinFd = -1;
    if (!options.stdinFile.empty()) {
        // Opened in the parent, so a missing file throws with its name, and a relative path counts
        // from the test's directory rather than options.cwd.
        stdinFd = ::open(options.stdinFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (stdinFd < 0) throw std::runtime_error(errnoText("stdin " + options.stdinFile, errno));
    }

    // The size is set as the terminal is created, so the program's first query already sees it.
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.cols);
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        int error = errno;
        closeFd(stdinFd);
        throw std::runtime_error(errnoText("openpty", error));
    }
    // A program that inherited the master would keep the terminal alive after the driver closes
    // its own end, and no hangup would follow.
    setCloseOnExec(master_);
    setCloseOnExec(slave);
    ::tcgetattr(master_, &initialModes_);

    // -1 marks a pipe that was not made, so closeAll works at whatever point the setup stops.
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int execPipe[2] = {-1, -1};
    auto closeAll = [&] {
        closeFd(stdinFd);
        closeFd(slave);
        closeFd(master_);
        for (int* p : {outPipe, errPipe, execPipe}) {
            closeFd(p[0]);
            closeFd(p[1]);
        }
    };
    if ((options.stdoutToPipe && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        (options.stderrToPipe && ::pipe2(errPipe, O_CLOEXEC) != 0) ||
        ::pipe2(execPipe, O_CLOEXEC) != 0) {
        int error = errno;
        closeAll();
        throw std::runtime_error(errnoText("pipe", error));
    }
    // Each stream goes to its file or pipe if one was asked for, else to the terminal.
    const int childIn = stdinFd >= 0 ? stdinFd : slave;
    const int childOut = outPipe[1] >= 0 ? outPipe[1] : slave;
    const int childErr = errPipe[1] >= 0 ? errPipe[1] : slave;
    const bool controlling = options.controllingTerminal;
    bool closeStream[3] = {false, false, false};
    // Checked before the fork, where throwing is still possible; the range check also guards the
    // index into closeStream.
    for (int fd : options.closedStreams) {
        if (fd < STDIN_FILENO || fd > STDERR_FILENO) {
            closeAll();
            throw std::invalid_argument("closedStreams: " + std::to_string(fd) +
                                        " is no standard stream");
        }
        closeStream[fd] = true;
    }

    pid_t pid = ::fork();
    if (pid < 0) {
        int error = errno;
        closeAll();
        throw std::runtime_error(errnoText("fork", error));
    }
    if (pid == 0) {
        // The child: only async-signal-safe calls from here to execve.
        const int report = execPipe[1];
        // The new session has no controlling terminal, which TIOCSCTTY requires of its caller. It
        // also makes the child's pid its process group number, on which the destructor's
        // kill(-pid_) relies.
        if (::setsid() < 0) failInChild(report, kStepSession);
        if (controlling && ::ioctl(slave, TIOCSCTTY, 0) < 0) {
            failInChild(report, kStepControllingTerminal);
        }
        // dup2 leaves the new descriptors open across execve; the originals close there.
        if (::dup2(childIn, STDIN_FILENO) < 0 || ::dup2(childOut, STDOUT_FILENO) < 0 ||
            ::dup2(childErr, STDERR_FILENO) < 0) {
            failInChild(report, kStepStreams);
        }
        // Closing has to follow the dup2 calls, which would open these numbers again.
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
            if (closeStream[fd]) ::close(fd);
        }
        if (cwd != nullptr && ::chdir(cwd) < 0) failInChild(report, kStepCwd);
        // The program starts as from a shell: no signal blocked, every action the default.
        struct sigaction defaultAction {};
        // Ignored signals stay ignored across execve, so without this the program would inherit
        // what the test runner ignores. The calls for SIGKILL and SIGSTOP fail without effect.
        defaultAction.sa_handler = SIG_DFL;
        sigemptyset(&defaultAction.sa_mask);
        for (int sig = 1; sig < NSIG; ++sig)
            ::sigaction(sig, &defaultAction, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(path.c_str(), argvPointers.data(), envPointers.data());
        // Reached only when execve failed, as a successful one does not return.
        failInChild(report, kStepExec);
    }

    pid_ = pid;
    // The parent's copies of the write ends must go, or its reads would wait for an end of file
    // that cannot come while it holds them open itself.
    closeFd(execPipe[1]);
    closeFd(outPipe[1]);
    closeFd(errPipe[1]);
    closeFd(stdinFd);
    // With no standard stream on the terminal, nothing of the program's has it open until the
    // program opens /dev/tty, and the master would report its end before that: the driver
    // holds the terminal open itself until the program has ended.
    const bool streamOnTerminal = (childIn == slave && !closeStream[STDIN_FILENO]) ||
                                  (childOut == slave && !closeStream[STDOUT_FILENO]) ||
                                  (childErr == slave && !closeStream[STDERR_FILENO]);
    if (streamOnTerminal) {
        // With the driver's copy closed, the master reports its end once the last process has let
        // go of the terminal.
        closeFd(slave);
    } else {
        heldSlave_ = slave;
    }
    stdoutPipe_ = outPipe[0];
    stderrPipe_ = errPipe[0];

    // The exec pipe closes at a successful execve, or brings the reason it failed.
    StartFailure failure{};
    // Three outcomes are told apart below: 0 is the pipe's end, meaning execve succeeded; a full
    // struct is the child's report; the initial -1 remains if the poll times out.
    ssize_t got = -1;
    pollfd p{execPipe[0], POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, static_cast<int>(kDefaultTimeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 1) {
        do {
            got = ::read(execPipe[0], &failure, sizeof failure);
        } while (got < 0 && errno == EINTR);
    }
    closeFd(execPipe[0]);
    if (got != 0) {
        ::kill(pid_, SIGKILL);
        // Waits for the killed child so that no zombie is left, and closes the held slave if there
        // is one.
        reap(true);
        closeFd(master_);
        closeFd(stdoutPipe_);
        closeFd(stderrPipe_);
        if (got == static_cast<ssize_t>(sizeof failure)) {
            throw std::runtime_error(
                errnoText(std::string("cannot run ") + path + " (" + stepName(failure.step) + ")",
                          failure.error));
        }
        throw std::runtime_error("cannot run " + path + ": it never started");
    }
    setNonBlocking(master_);
    if (stdoutPipe_ >= 0) setNonBlocking(stdoutPipe_);
    if (stderrPipe_ >= 0) setNonBlocking(stderrPipe_);
}

Session::~Session() {
    // The program, and what it started in its process group while something still holds the
    // terminal. (Until the program is reaped, or while a member of its group lives, no other
    // process can have its number as a group id.)
    if (pid_ > 0 && (!status_ || !masterEnded_)) ::kill(-pid_, SIGKILL);
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        // The wait is short, since SIGKILL cannot be caught or blocked.
        reap(true);
    }
    closeFd(heldSlave_);
    closeFd(master_);
    closeFd(stdoutPipe_);
    closeFd(stderrPipe_);
}

// Collects the exit status once. After that status_ is set and the pid is not waited for again,
// because the system may give the number to another process.
void Session::reap(bool block) {
    if (status_ || pid_ <= 0) return;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    // Without blocking, 0 means that the program still runs; status_ then stays empty.
    if (got != pid_) return;
    if (WIFSIGNALED(status)) {
        status_ = ExitStatus::bySignal(WTERMSIG(status));
    } else {
        // waitpid is not asked for stopped children, so whatever was not killed by a signal has
        // exited.
        status_ = ExitStatus::code(WEXITSTATUS(status));
    }
    // The driver's own hold on the terminal would otherwise keep the master from reaching its end.
    closeFd(heldSlave_);
}

// Appends what is there to `into` until nothing is left, the stream ends or `limit` bytes are in,
// and tells whether any came. The descriptor is a reference because a pipe that ends is closed and
// its member set to -1.
bool Session::readInto(int& fd, std::string& into, bool toScreen, std::size_t limit) {
    bool any = false;
    char buffer[4096];
    while (limit > 0) {
        // With a limit of 5000 the first read asks for 4096 bytes and, if they all come, the next
        // for 904.
        ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit));
        if (n > 0) {
            any = true;
            limit -= static_cast<std::size_t>(n);
            into.append(buffer, static_cast<size_t>(n));
            if (toScreen) {
                screen_.write(std::string_view(buffer, static_cast<size_t>(n)));
                // The screen may answer queries in the output. The answers go back to the program
                // as its input, as from a real terminal, and are kept in replies_.
                std::string answer = screen_.takeReplies();
                if (!answer.empty()) {
                    replies_ += answer;
                    [[maybe_unused]] ssize_t ignored =
                        ::write(master_, answer.data(), answer.size());
                }
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return any;
        // End of the stream: 0 from a pipe, EIO from the master once no one has the terminal
        // open any more. The master stays open so that its modes can still be read.
        if (toScreen) {
            masterEnded_ = true;
        } else {
            closeFd(fd);
        }
        return any;
    }
    return any;
}

// Takes at most this many bytes from the terminal, where the pump functions take all there is. A
// result of 0 can mean nothing there yet or the end.
std::size_t Session::readAtMost(std::size_t bytes) {
    const std::size_t before = output_.size();
    if (master_ >= 0 && !masterEnded_) readInto(master_, output_, true, bytes);
    reap(false);
    return output_.size() - before;
}

// Waits without reading. A hangup wakes the poll as well, so true does not promise that bytes are
// there.
bool Session::waitForOutputReady(std::chrono::milliseconds timeout) {
    if (master_ < 0 || masterEnded_) return false;
    pollfd p{master_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1;
}

// One round: waits for any open stream, reads those that are ready, then looks whether the program
// has ended. It returns whether bytes came in, so a round that just finds a stream's end returns
// false.
bool Session::pumpOnce(int timeoutMs) {
    pollfd fds[3];
    int* owners[3];
    nfds_t count = 0;
    auto watch = [&](int& fd) {
        fds[count] = pollfd{fd, POLLIN, 0};
        // Pointers to the members themselves, so that readInto can mark them closed and the
        // address tells which buffer to fill.
        owners[count] = &fd;
        ++count;
    };
    if (master_ >= 0 && !masterEnded_) watch(master_);
    if (stdoutPipe_ >= 0) watch(stdoutPipe_);
    if (stderrPipe_ >= 0) watch(stderrPipe_);

    bool any = false;
    // With no stream left to watch this is a plain sleep, which keeps the callers' loops from
    // spinning until the program ends.
    int ready = ::poll(fds, count, timeoutMs);
    if (ready > 0) {
        for (nfds_t i = 0; i < count; ++i) {
            // Hangups and errors count too: the read that follows is what discovers the end of the
            // stream.
            if (fds[i].revents == 0) continue;
            int& fd = *owners[i];
            if (&fd == &master_) {
                any |= readInto(fd, output_, true);
            } else {
                any |= readInto(fd, &fd == &stdoutPipe_ ? stdout_ : stderr_, false);
            }
        }
    }
    reap(false);
    return any;
}

// The exit alone is not enough, since output the program wrote before it may still wait in the
// terminal or a pipe.
bool Session::finished() const {
    return status_.has_value() && (master_ < 0 || masterEnded_) && stdoutPipe_ < 0 &&
           stderrPipe_ < 0;
}

// Waits up to `wait` for the first output, then goes on reading until a round brings nothing. It
// returns early once the session is finished.
bool Session::pump(std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    bool any = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Short slices let the loop notice an exit that brings no output: 50 ms left gives a slice
        // of 20, and a deadline already passed gives 0.
        int slice = static_cast<int>(std::clamp<long long>(left.count(), 0, kReapSliceMs));
        any |= pumpOnce(any ? 0 : slice);
        if (any || finished() || Clock::now() >= deadline) break;
    }
    // Take in the rest of what is already there.
    while (pumpOnce(0)) {
    }
    return any;
}

// Alternates between the condition and one round of reading. The condition comes first, so it is
// tested even with a zero timeout, and output that arrived just before the end still counts.
bool Session::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::optional<Clock::time_point> lingerUntil;
    for (;;) {
        if (done()) return true;
        if (finished()) return false;
        const auto now = Clock::now();
        if (now >= deadline) return false;
        // The program ended but something keeps the terminal open: its output is in by now.
        if (status_ && !lingerUntil) lingerUntil = now + kLingerBound;
        // The linger time starts when this loop first sees the exit. When it runs out, the rest is
        // read and the condition gets one last try.
        if (lingerUntil && now >= *lingerUntil) {
            while (pumpOnce(0)) {
            }
            return done();
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        // The lower bound is 1 because 0.4 ms left is cut to 0, and polling with 0 would spin
        // until the deadline.
        pumpOnce(static_cast<int>(std::clamp<long long>(left.count(), 1, kReapSliceMs)));
    }
}

// Looks at the screen as it stands after each round, so text overwritten or scrolled away between
// two looks is missed; waitForOutput searches the raw bytes instead.
bool Session::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return screen_.contains(text); }, timeout);
}

// Searches everything received from offset `from` on, so a sequence split over two reads is still
// found. Passing the output's size from before a key press leaves out older matches.
bool Session::waitForOutput(std::string_view bytes, size_t from,
                            std::chrono::milliseconds timeout) {
    return waitUntil(
        [&] { return output_.size() >= from && output_.find(bytes, from) != std::string::npos; },
        timeout);
}

// A change of modes brings no output to wake the poll, so it is noticed at the next look, at most
// about a slice later.
bool Session::waitForRawMode(std::chrono::milliseconds timeout) {
    return waitUntil(
        [&] {
            termios now{};
            return master_ >= 0 && ::tcgetattr(master_, &now) == 0 && isRawMode(now);
        },
        timeout);
}

bool Session::waitForExit(std::chrono::milliseconds timeout) {
    // Ended, and its output all in: the terminal and pipes at their end, or the linger bound
    // passed while something the program left behind keeps them open.
    bool ended = waitUntil([&] { return finished(); }, timeout);
    // True also when the wait gave up on the streams but the program itself has ended.
    return ended || status_.has_value();
}

size_t Session::countInOutput(std::string_view bytes, size_t from) const {
    // An empty search string would match without moving on, and the loop below would not end.
    if (bytes.empty()) return 0;
    size_t count = 0;
    for (size_t at = output_.find(bytes, from); at != std::string::npos;
         at = output_.find(bytes, at + bytes.size())) {
        // Matches do not overlap, as the search resumes behind each one: "aa" counts twice in
        // "aaaa".
        ++count;
    }
    return count;
}

// Writes all of `bytes`, in pieces if the terminal takes only part. When its input is full, the
// program may itself be stuck on unread output, so waiting without reading could block both sides
// for good.
void Session::send(std::string_view bytes) {
    if (master_ < 0) throw std::runtime_error("send: the terminal was closed");
    const auto deadline = Clock::now() + kDefaultTimeout;
    while (!bytes.empty()) {
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && Clock::now() < deadline) {
            // The program is not reading: take in its output meanwhile, then try again.
            pumpOnce(kReapSliceMs);
            continue;
        }
        // A write that took nothing without an error is reported as EAGAIN, since errno then says
        // nothing about it.
        throw std::runtime_error(errnoText("send", n < 0 ? errno : EAGAIN));
    }
}

termios Session::modes() const {
    termios now{};
    if (master_ < 0) throw std::runtime_error("modes: the terminal was closed");
    // On the master side, TCGETS reads the terminal's (the slave side's) modes, also after
    // every program that had it open has ended.
    if (::tcgetattr(master_, &now) != 0) throw std::runtime_error(errnoText("tcgetattr", errno));
    return now;
}

void Session::resize(int rows, int cols) {
    if (master_ < 0) throw std::runtime_error("resize: the terminal was closed");
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // The kernel tells the terminal's foreground group of a changed size with SIGWINCH. The screen
    // model follows only on success, so the two sizes stay equal.
    if (::ioctl(master_, TIOCSWINSZ, &size) != 0) {
        throw std::runtime_error(errnoText("TIOCSWINSZ", errno));
    }
    screen_.resize(rows, cols);
}

void Session::signal(int signalNumber) {
    // Until it is reaped, an ended program keeps its pid, so if status_ is still empty after this
    // the number is the program's.
    reap(false);
    if (status_) return;  // already ended: the pid may belong to someone else now
    if (::kill(pid_, signalNumber) != 0) throw std::runtime_error(errnoText("kill", errno));
}

pid_t Session::foregroundGroup() const {
    if (master_ < 0) throw std::runtime_error("foregroundGroup: the terminal was closed");
    // On the master side, TIOCGPGRP reads the slave side's foreground group.
    const pid_t group = ::tcgetpgrp(master_);
    if (group <= 0) throw std::runtime_error(errnoText("tcgetpgrp", errno));
    return group;
}

void Session::signalForeground(int signalNumber) {
    // A negative number addresses the whole group. Under underJobControl this reaches the job,
    // while signal() reaches the bash around it.
    if (::kill(-foregroundGroup(), signalNumber) != 0) {
        throw std::runtime_error(errnoText("kill", errno));
    }
}

// Leaves the output unread, so a program that writes more than the terminal can buffer blocks and
// this returns false at the timeout.
bool Session::waitForExitUnread(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Looking before the deadline check makes a zero timeout still test once.
        reap(false);
        if (status_) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Hangs up the terminal, as closing a terminal window does. The flag lets finished() count the
// terminal as done; from here on send, modes, resize and foregroundGroup throw.
void Session::closeMaster() {
    closeFd(master_);
    masterEnded_ = true;
}

}  // namespace ptytest
