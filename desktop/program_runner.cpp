// Spawning the program of a run request and waiting for it: its end, its stops, and the ending
// signals passed on to it.
#include "desktop/program_runner.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/host/owned_fd.h"

extern char** environ;

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;

// No deadline set. (A time point rather than a std::optional, which GCC's flow analysis takes
// for uninitialised when optimising for size.)
constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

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

// Makes this process the subreaper of its descendants for its lifetime (prctl(2)): an orphan
// among them comes to it rather than to init. Then puts back what was there.
class Subreaper {
  public:
    Subreaper() {
        ::prctl(PR_GET_CHILD_SUBREAPER, &before_);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, before_); }
    Subreaper(const Subreaper&) = delete;
    Subreaper& operator=(const Subreaper&) = delete;

  private:
    int before_ = 0;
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

// Takes the terminal's foreground back from the child's group, where what the child left
// running may still be.
void takeForegroundBack(int terminalFd, pid_t group) {
    if (terminalFd >= 0 && ::tcgetpgrp(terminalFd) == group)
        giveForeground(terminalFd, ::getpgrp());
}

// Asks what is left of the process group to end: SIGHUP, then SIGCONT, without which a member
// that is stopped would take the hang-up only when continued.
void askToEnd(pid_t group) {
    ::kill(-group, SIGHUP);
    ::kill(-group, SIGCONT);
}

// Whether no process is left in the group (a zombie counts: it is still there).
bool groupGone(pid_t group) {
    return ::kill(-group, 0) < 0 && errno == ESRCH;
}

// Reaps the members of the group that have ended and are this process's children (the
// orphans that come to it as a subreaper).
void reapGroup(pid_t group) {
    for (;;) {
        const pid_t got = ::waitpid(-group, nullptr, WNOHANG);
        if (got == 0 || (got < 0 && errno != EINTR)) return;  // none ended, or none is a child
    }
}

// Kills what is left of the group and reaps those of it that are this process's children: they
// cannot refuse, so the wait is short.
void killGroup(pid_t group) {
    ::kill(-group, SIGKILL);
    for (;;) {
        const pid_t got = ::waitpid(-group, nullptr, 0);
        if (got < 0 && errno != EINTR) return;
    }
}

// Waits for the child and then for the rest of its process group, taking the `waited` signals
// (blocked) from `signalFd` as they come: SIGCHLD says a child changed, SIGTERM and SIGHUP are
// passed on to the group. With `watchHangUp`, a hang-up of `terminalFd` is passed on as SIGHUP.
// When the child ends, the rest of the group is asked to end. The first ending signal or
// hang-up, or the child's end, starts the grace; what is left of the group when it is over is
// killed. Returns the first ending signal (SIGHUP for a hang-up), 0 when none came.
// `foreground`: the child's group holds the terminal's foreground while it runs.
int waitForGroup(pid_t child, int signalFd, int terminalFd, bool watchHangUp, bool foreground,
                 const std::function<void()>& onStopped) {
    int ending = 0;
    bool childRuns = true;
    bool watchTerminal = watchHangUp;
    // When what is left of the group is killed; none until the grace starts.
    Clock::time_point deadline = kNoDeadline;
    const auto startGrace = [&deadline] {
        if (deadline == kNoDeadline) deadline = Clock::now() + kChildEndWait;
    };
    const auto endBy = [&](int signalNumber) {
        ::kill(-child, signalNumber);
        if (signalNumber == SIGHUP) ::kill(-child, SIGCONT);
        if (ending == 0) ending = signalNumber;
        startGrace();
    };
    for (;;) {
        if (childRuns) {
            int status = 0;
            const pid_t got = ::waitpid(child, &status, WNOHANG | WUNTRACED);
            if (got == child && WIFSTOPPED(status)) {
                if (foreground) giveForeground(terminalFd, ::getpgrp());
                if (onStopped) onStopped();
                // Continued in the foreground, the desktop hands it to the child again; in the
                // background the child stops again when it reads the terminal, and so the
                // desktop.
                foreground = holdsForeground(terminalFd);
                if (foreground) giveForeground(terminalFd, child);
                ::kill(-child, SIGCONT);
                continue;
            }
            // Ended, or its end cannot be learnt (it ran all the same).
            if (got == child || (got < 0 && errno != EINTR)) {
                childRuns = false;
                takeForegroundBack(terminalFd, child);
                if (!groupGone(child)) {
                    askToEnd(child);
                    startGrace();
                }
            }
        }
        // What the child left: none left ends the wait. Should none of it be this process's
        // child, no event tells its end, and the grace runs out.
        if (!childRuns) {
            reapGroup(child);
            if (groupGone(child)) return ending;
        }
        timespec left{};
        if (deadline != kNoDeadline) left = timespecOf(deadline - Clock::now());
        // poll(2) skips a negative descriptor; with no events asked, it gives a hang-up only.
        pollfd watched[2] = {{signalFd, POLLIN, 0}, {watchTerminal ? terminalFd : -1, 0, 0}};
        const int ready = ::ppoll(watched, 2, deadline != kNoDeadline ? &left : nullptr, nullptr);
        if (ready < 0 && errno == EINTR) continue;  // a signal with a handler (a continue)
        if (ready <= 0) break;                      // the grace is over (or no wait can be made)
        if (watched[1].revents != 0) {
            watchTerminal = false;  // a terminal that has hung up stays so
            endBy(SIGHUP);
        }
        signalfd_siginfo info{};
        while (::read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            const int signalNumber = static_cast<int>(info.ssi_signo);
            if (isEnding(signalNumber)) endBy(signalNumber);
            // SIGCHLD: the next round looks at the children.
        }
    }
    killGroup(child);
    return ending;
}

}  // namespace

int takePendingEnding(const sigset_t& waited, int ending) {
    const timespec now{};
    siginfo_t info{};
    for (int signalNumber; (signalNumber = ::sigtimedwait(&waited, &info, &now)) > 0;) {
        if (isEnding(signalNumber) && ending == 0) ending = signalNumber;
    }
    return ending;
}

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
    // (SIGCHLD, which must be its default, not ignored, to come at all), and read from a
    // signalfd, so that the wait can watch the terminal beside them.
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        if (!isIgnored(signalNumber)) sigaddset(&waited, signalNumber);
    }
    // A hang-up is watched as SIGHUP is: not when that is ignored (nohup), which leaves the
    // child to go on without its terminal.
    const bool watchHangUp =
        sigismember(&waited, SIGHUP) == 1 && terminalFd >= 0 && ::isatty(terminalFd) == 1;
    SignalActions keyboardSignalsIgnored({SIGINT, SIGQUIT}, SIG_IGN);
    SignalActions childSignalDefault({SIGCHLD}, SIG_DFL);
    sigset_t previousMask;
    sigprocmask(SIG_BLOCK, &waited, &previousMask);
    // What the child leaves when it ends comes to this process as its parent ends, so that the
    // rest of the group can be waited for and reaped.
    Subreaper subreaper;

    RunOutcome outcome;
    const platform::OwnedFd signalFd(::signalfd(-1, &waited, SFD_NONBLOCK | SFD_CLOEXEC));
    pid_t child = 0;
    int error = signalFd.get() < 0 ? errno
                                   : posix_spawn(&child, program.c_str(), &actions, &attributes,
                                                 argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        outcome.reason = std::strerror(error);
        // The child may have taken the foreground before its program failed to start.
        if (foreground) giveForeground(terminalFd, ::getpgrp());
    } else {
        outcome.ran = true;
        outcome.endingSignal =
            waitForGroup(child, signalFd.get(), terminalFd, watchHangUp, foreground, onStopped);
        takeForegroundBack(terminalFd, child);  // also when the grace ran out on the child
    }
    // What is still pending is taken before the mask is put back: an ending signal that came
    // after the child's end is the caller's to end by too.
    outcome.endingSignal = takePendingEnding(waited, outcome.endingSignal);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    return outcome;
}

}  // namespace desktop
