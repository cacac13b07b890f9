// Running the program of a run request: directly, with its one argument, and the reasons when
// it cannot run.
#include "desktop/program_runner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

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

}  // namespace
}  // namespace desktop
