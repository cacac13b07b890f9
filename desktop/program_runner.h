// Runs a program file for the stand-in desktop's run request: as a child process, directly
// (never through a shell), and waits for it to end.
#pragma once

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace desktop {

// How long a program that was passed SIGTERM or SIGHUP has to end before it is killed.
inline constexpr std::chrono::seconds kChildEndWait{2};

struct RunOutcome {
    bool ran = false;
    std::string reason;    // why it could not be run, when it was not
    int endingSignal = 0;  // SIGTERM or SIGHUP that came for the desktop while it ran; 0: none
};

// Runs `file` with `parameters` as its one argument when that is not empty, and waits for it
// and for what it leaves. The child leads a process group of its own, so that what it starts
// goes with it: SIGTERM and SIGHUP for the desktop are passed on to that whole group, which then
// has kChildEndWait to end before SIGKILL; the first of them comes back in the outcome, for the
// caller to end by (a signal ignored when the run began stays ignored). A hang-up of the
// terminal `terminalFd` while the group runs counts as SIGHUP (not when SIGHUP is ignored).
// When the child ends, what is left of its group gets SIGHUP and has kChildEndWait to end before
// SIGKILL; runChild returns once the group is gone, its members reaped (the desktop is their
// subreaper meanwhile). A process that leaves the group (setsid) is not waited for. When the
// desktop holds the foreground of the terminal `terminalFd` (-1: none), the child's group holds it
// while the child runs, so that Ctrl-C, Ctrl-\ and Ctrl-Z typed there are for the child alone; the
// desktop also ignores SIGINT and SIGQUIT as system(3) does, and the child gets their default
// actions. When the child stops (SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU), the desktop takes the
// foreground back and calls `onStopped` (to stop the desktop as a job too; it returns when the
// desktop is continued), and then the child's group is continued, in the foreground again if the
// desktop holds it.
RunOutcome runChild(const std::filesystem::path& file, std::string_view parameters,
                    int terminalFd = -1, const std::function<void()>& onStopped = {});

// Takes every signal of `waited` still pending (they are blocked) and gives the first ending
// one (SIGTERM, SIGHUP) after `ending`, the one the run ends by already (0: none): a signal that
// came as the child ended is not lost.
int takePendingEnding(const sigset_t& waited, int ending);

}  // namespace desktop
