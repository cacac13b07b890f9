// Running the program of a run request: directly, with its one argument, and the reasons when
// it cannot run.
#include "desktop/program_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/emulator_skip.h"
#include "tests/support/process_stat.h"
#include "tests/support/scratch_dir.h"

namespace desktop {
namespace {

using testsupport::ScratchDir;

// A program that writes each of its arguments on a line of args.txt beside it.
std::filesystem::path argumentWriter(const ScratchDir& dir) {
    return dir.write("ENGINE.PDM",
                     "#!/bin/sh\n"
                     "cd \"$(dirname \"$0\")\"\n"
                     ": > args.txt\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> args.txt; done\n",
                     true);
}

TEST(ProgramRunner, TheParameterTextIsTheOneArgumentAsItStands) {
    ScratchDir dir{"desktop"};
    std::filesystem::path engine = argumentWriter(dir);
    const struct {
        const char* parameters;
        const char* written;
    } cases[] = {
        {"", ""},  // no argument at all
        {"/X", "/X\n"},
        {"two words", "two words\n"},
        {"$(touch pwned); `touch pwned` | > x", "$(touch pwned); `touch pwned` | > x\n"},
    };
    for (const auto& c : cases) {
        RunOutcome outcome = runChild(engine, c.parameters);
        EXPECT_TRUE(outcome.ran) << outcome.reason;
        EXPECT_EQ(dir.read("args.txt"), c.written) << c.parameters;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
}

TEST(ProgramRunner, WaitsForTheProgramToEnd) {
    ScratchDir dir{"desktop"};
    std::filesystem::path engine = dir.write(
        "ENGINE.PDM", "#!/bin/sh\nsleep 0.2\necho done > \"$(dirname \"$0\")/end\"\n", true);
    EXPECT_TRUE(runChild(engine, "").ran);
    EXPECT_EQ(dir.read("end"), "done\n");
}

TEST(ProgramRunner, AProgramThatExitsWithAFailureStillRan) {
    ScratchDir dir{"desktop"};
    std::filesystem::path engine = dir.write("ENGINE.PDM", "#!/bin/sh\nexit 3\n", true);
    EXPECT_TRUE(runChild(engine, "").ran);
}

TEST(ProgramRunner, AFileThatCannotRunGivesTheReason) {
    SKIP_WHERE_EMULATED();
    ScratchDir dir{"desktop"};
    std::filesystem::path notExecutable = dir.write("PLAIN.PDM", "#!/bin/sh\n", false);
    RunOutcome outcome = runChild(notExecutable, "");
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(outcome.reason, "Permission denied");
    outcome = runChild(dir.path() / "MISSING.PDM", "");
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(outcome.reason, "No such file or directory");
}

// A program that stops is continued after onStopped (where the desktop stops too) returns.
TEST(ProgramRunner, AProgramThatStopsIsContinuedAfterOnStopped) {
    ScratchDir dir{"desktop"};
    std::filesystem::path engine =
        dir.write("ENGINE.PDM",
                  "#!/bin/sh\nkill -STOP $$\necho continued > \"$(dirname \"$0\")/end\"\n", true);
    int stops = 0;
    RunOutcome outcome = runChild(engine, "", -1, [&] { ++stops; });
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(dir.read("end"), "continued\n");
    EXPECT_EQ(outcome.endingSignal, 0);
}

// SIGTERM and SIGHUP for the desktop (here sent by the program itself to its parent) go on to
// the program and come back in the outcome; the desktop is not ended by them meanwhile.
TEST(ProgramRunner, AnEndingSignalIsPassedOnToTheProgram) {
    ScratchDir dir{"desktop"};
    // The signal's name is the program's argument.
    std::filesystem::path engine = dir.write("ENGINE.PDM",
                                             "#!/bin/sh\n"
                                             "trap 'echo got $1 > \"$(dirname \"$0\")/got\"; "
                                             "kill $!; exit 0' \"$1\"\n"
                                             "sleep 100 &\n"
                                             "kill -\"$1\" $PPID\n"
                                             "wait\n",
                                             true);
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "TERM"}, {SIGHUP, "HUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome outcome = runChild(engine, c.name);
        EXPECT_TRUE(outcome.ran);
        EXPECT_EQ(outcome.endingSignal, c.signal);
        EXPECT_EQ(dir.read("got"), std::string("got ") + c.name + "\n");
    }
}

// Whether the process has ended within a few seconds (a zombie has ended: it waits only for
// whoever reaps orphans).
bool endsSoon(pid_t pid) {
    for (int tries = 0; tries < 500; ++tries) {
        const std::optional<testsupport::ProcessStat> stat = testsupport::processStat(pid);
        if (!stat || stat->state == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The ending signal goes to the program's whole process group: what the program started in the
// background ends with it instead of living on.
TEST(ProgramRunner, AnEndingSignalReachesWhatTheProgramStarted) {
    ScratchDir dir{"desktop"};
    std::filesystem::path engine = dir.write("ENGINE.PDM",
                                             "#!/bin/sh\n"
                                             "sleep 100 &\n"
                                             "echo $! > \"$(dirname \"$0\")/child\"\n"
                                             "kill -TERM $PPID\n"
                                             "wait\n",
                                             true);
    RunOutcome outcome = runChild(engine, "");
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.endingSignal, SIGTERM);
    const pid_t child = static_cast<pid_t>(std::stol(dir.read("child")));
    ASSERT_GT(child, 0);
    EXPECT_TRUE(endsSoon(child));
}

// Whether no process is left in the process group (a zombie would still be there).
bool groupGone(pid_t group) {
    return ::kill(-group, 0) != 0 && errno == ESRCH;
}

// What the program leaves running in its process group when it ends is asked to end (SIGHUP),
// killed when it does not within the grace, and reaped: when the run returns, nothing of the
// group is left.
TEST(ProgramRunner, WhatTheProgramLeftInItsGroupIsGoneWhenTheRunReturns) {
    SKIP_WHERE_EMULATED();
    ScratchDir dir{"desktop"};
    const struct {
        const char* what;
        const char* leftover;
    } cases[] = {
        {"a background program", "sleep 418 &\n"},
        {"one that ignores SIGHUP", "trap '' HUP\nsleep 418 &\n"},
        {"one left by a program that ended first", "sh -c 'sleep 418 & exit 0'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::path engine =
            dir.write("ENGINE.PDM",
                      std::string("#!/bin/sh\necho $$ > \"$(dirname \"$0\")/group\"\n") +
                          c.leftover + "exit 0\n",
                      true);
        RunOutcome outcome = runChild(engine, "");
        EXPECT_TRUE(outcome.ran);
        EXPECT_EQ(outcome.endingSignal, 0);
        const pid_t group = static_cast<pid_t>(std::stol(dir.read("group")));
        ASSERT_GT(group, 0);
        EXPECT_TRUE(groupGone(group)) << "something of the group lives on";
    }
}

// A process that leaves the group (setsid) is not the run's to end: it lives on.
TEST(ProgramRunner, AProcessThatLeavesTheGroupIsLeftAlone) {
    ScratchDir dir{"desktop"};
    // The engine ends only once the process has left: it says so through the FIFO from its
    // own session.
    std::filesystem::path engine = dir.write("ENGINE.PDM",
                                             "#!/bin/sh\n"
                                             "cd \"$(dirname \"$0\")\"\n"
                                             "mkfifo left\n"
                                             "setsid sh -c 'echo $$ > left; exec sleep 418' &\n"
                                             "read pid < left\n"
                                             "echo $pid > escaped\n",
                                             true);
    EXPECT_TRUE(runChild(engine, "").ran);
    const pid_t escaped = static_cast<pid_t>(std::stol(dir.read("escaped")));
    ASSERT_GT(escaped, 0);
    const std::optional<testsupport::ProcessStat> stat = testsupport::processStat(escaped);
    ASSERT_TRUE(stat);
    EXPECT_NE(stat->state, 'Z');
    ::kill(escaped, SIGKILL);
    ::waitpid(escaped, nullptr, 0);  // it came to this process when its parent ended
}

// An ending signal still pending (blocked) when the program has just ended is taken and given
// as the one to end by, unless the run ends by one already; any other signal waited for is
// taken too, and none is left pending.
TEST(ProgramRunner, AnEndingSignalPendingAtTheEndIsNotDropped) {
    sigset_t waited;
    sigemptyset(&waited);
    for (int signalNumber : {SIGCHLD, SIGTERM, SIGHUP})
        sigaddset(&waited, signalNumber);
    sigset_t previous;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &waited, &previous), 0);
    const struct {
        std::vector<int> pending;
        int ending;    // the run's ending signal already
        int expected;  // what the run ends by
    } cases[] = {
        {{SIGTERM}, 0, SIGTERM},     {{SIGHUP}, 0, SIGHUP}, {{SIGCHLD, SIGTERM}, 0, SIGTERM},
        {{SIGTERM}, SIGHUP, SIGHUP}, {{SIGCHLD}, 0, 0},     {{}, SIGTERM, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pending) + " after " + std::to_string(c.ending));
        for (int signalNumber : c.pending)
            ASSERT_EQ(::kill(::getpid(), signalNumber), 0);
        EXPECT_EQ(takePendingEnding(waited, c.ending), c.expected);
        sigset_t left;
        sigpending(&left);
        for (int signalNumber : {SIGCHLD, SIGTERM, SIGHUP})
            EXPECT_FALSE(sigismember(&left, signalNumber)) << signalNumber;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace
}  // namespace desktop
