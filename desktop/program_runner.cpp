// Spawning the program of a run request and waiting for it: its end, its stops, and the ending
// signals passed on to it.
#include "desktop/program_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

extern char** environ;

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;

// Sets signals to one action for its lifetime and then puts back what was there.
class SignalActions {
  public:
    SignalActions(std::initializer_list<int> signals, void (*handler)(int)) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        for (int signalNumber : signals) {
            struct sigaction before {};
            if (sigaction(signalNumber, &action, &before) == 0)
                saved_.emplace_back(signalNumber, before);
        }
    }
    ~SignalActions() {
        for (const auto& [signalNumber, before] : saved_)
            sigaction(signalNumber, &before, nullptr);
    }
    SignalActions(const SignalActions&) = delete;
    SignalActions& operator=(const SignalActions&) = delete;

  private:
    std::vector<std::pair<int, struct sigaction>> saved_;
};

bool isIgnored(int signalNumber) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
}

bool isEnding(int signalNumber) {
    return signalNumber == SIGTERM || signalNumber == SIGHUP;
}

timespec timespecOf(Clock::duration duration) {
    if (duration < Clock::duration::zero()) duration = Clock::duration::zero();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(duration - seconds);
    return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

// Whether this process's group holds the foreground of the terminal.
bool holdsForeground(int terminalFd) {
    return terminalFd >= 0 && ::tcgetpgrp(terminalFd) == ::getpgrp();
}

// Gives the terminal's foreground to the process group `group`. From the background this would
// stop the caller by SIGTTOU, so that signal is blocked for the call. A terminal that refuses
// (it is gone) leaves nothing to give: the failure is not the child's concern.
void giveForeground(int terminalFd, pid_t group) {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    [[maybe_unused]] const int result = ::tcsetpgrp(terminalFd, group);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Waits for the child to end, taking the `waited` signals (blocked) as they come: SIGCHLD says
// the child changed, SIGTERM and SIGHUP are passed on to its process group. Returns the first
// of those two. `foreground`: the child's group holds the terminal's foreground while it runs.
int waitForChild(pid_t child, const sigset_t& waited, int terminalFd, bool foreground,
                 const std::function<void()>& onStopped) {
    int ending = 0;
    // For the child to end after an ending signal; none until one comes. (A time point rather
    // than a std::optional, which GCC's flow analysis takes for uninitialised when optimising
    // for size.)
    constexpr Clock::time_point kNoDeadline = Clock::time_point::max();
    Clock::time_point deadline = kNoDeadline;
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(child, &status, WNOHANG | WUNTRACED);
        if (got == child && WIFSTOPPED(status)) {
            if (foreground) giveForeground(terminalFd, ::getpgrp());
            if (onStopped) onStopped();
            // Continued in the foreground, the desktop hands it to the child again; in the
            // background the child stops again when it reads the terminal, and so the desktop.
            foreground = holdsForeground(terminalFd);
            if (foreground) giveForeground(terminalFd, child);
            ::kill(-child, SIGCONT);
            continue;
        }
        if (got == child) return ending;
        if (got < 0 && errno != EINTR) return ending;  // it ran; only its end cannot be learnt
        siginfo_t info{};
        int signalNumber;
        if (deadline != kNoDeadline) {
            const timespec left = timespecOf(deadline - Clock::now());
            signalNumber = ::sigtimedwait(&waited, &info, &left);
        } else {
            signalNumber = ::sigwaitinfo(&waited, &info);
        }
        if (isEnding(signalNumber)) {
            ::kill(-child, signalNumber);
            if (ending == 0) {
                ending = signalNumber;
                deadline = Clock::now() + kChildEndWait;
            }
        } else if (signalNumber < 0 && errno == EAGAIN) {
            ::kill(-child, SIGKILL);  // its time is up
            deadline = kNoDeadline;
        }
        // SIGCHLD, or EINTR after a signal with a handler (a continue): look at the child again.
    }
}

}  // namespace

RunOutcome runChild(const std::filesystem::path& file, std::string_view parameters, int terminalFd,
                    const std::function<void()>& onStopped) {
    std::string program = file.string();
    std::string argument(parameters);
    std::vector<char*> argv = {program.data()};
    if (!argument.empty()) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noneBlocked);
    posix_spawnattr_setpgroup(&attributes, 0);  // a group of its own, led by the child
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    // The child takes the foreground itself, before its program starts: it never runs in the
    // background for a moment, where reading the terminal would stop it.
    const bool foreground = holdsForeground(terminalFd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (foreground) posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminalFd);

    // The signals the wait takes are blocked from before the spawn, so that none is missed
    // (SIGCHLD, which must be its default, not ignored, to come at all).
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        if (!isIgnored(signalNumber)) sigaddset(&waited, signalNumber);
    }
    SignalActions keyboardSignalsIgnored({SIGINT, SIGQUIT}, SIG_IGN);
    SignalActions childSignalDefault({SIGCHLD}, SIG_DFL);
    sigset_t previousMask;
    sigprocmask(SIG_BLOCK, &waited, &previousMask);

    RunOutcome outcome;
    pid_t child = 0;
    int error = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        outcome.reason = std::strerror(error);
        // The child may have taken the foreground before its program failed to start.
        if (foreground) giveForeground(terminalFd, ::getpgrp());
    } else {
        outcome.ran = true;
        outcome.endingSignal = waitForChild(child, waited, terminalFd, foreground, onStopped);
        // The terminal's foreground comes back from the child's group, where what the child
        // left running may still be.
        if (terminalFd >= 0 && ::tcgetpgrp(terminalFd) == child)
            giveForeground(terminalFd, ::getpgrp());
    }
    // What is still pending is taken before the mask is put back: an ending signal that came
    // after the child's end is the caller's to end by too.
    const timespec now{};
    siginfo_t info{};
    for (int signalNumber; (signalNumber = ::sigtimedwait(&waited, &info, &now)) > 0;) {
        if (isEnding(signalNumber) && outcome.endingSignal == 0)
            outcome.endingSignal = signalNumber;
    }
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    return outcome;
}

}  // namespace desktop
