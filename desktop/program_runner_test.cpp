// Running the program of a run request: directly, with its one argument, and the reasons when
// it cannot run.
#include "desktop/program_runner.h"

#include <gtest/gtest.h>

#include "desktop/test_directory.h"

namespace desktop {
namespace {

// A program that writes each of its arguments on a line of args.txt beside it.
std::filesystem::path argumentWriter(const TestDirectory& dir) {
    return dir.write("ENGINE.PDM",
                     "#!/bin/sh\n"
                     "cd \"$(dirname \"$0\")\"\n"
                     ": > args.txt\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> args.txt; done\n",
                     true);
}

TEST(ProgramRunner, TheParameterTextIsTheOneArgumentAsItStands) {
    TestDirectory dir;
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
    TestDirectory dir;
    std::filesystem::path engine = dir.write(
        "ENGINE.PDM", "#!/bin/sh\nsleep 0.2\necho done > \"$(dirname \"$0\")/end\"\n", true);
    EXPECT_TRUE(runChild(engine, "").ran);
    EXPECT_EQ(dir.read("end"), "done\n");
}

TEST(ProgramRunner, AProgramThatExitsWithAFailureStillRan) {
    TestDirectory dir;
    std::filesystem::path engine = dir.write("ENGINE.PDM", "#!/bin/sh\nexit 3\n", true);
    EXPECT_TRUE(runChild(engine, "").ran);
}

TEST(ProgramRunner, AFileThatCannotRunGivesTheReason) {
    TestDirectory dir;
    std::filesystem::path notExecutable = dir.write("PLAIN.PDM", "#!/bin/sh\n", false);
    RunOutcome outcome = runChild(notExecutable, "");
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(outcome.reason, "Permission denied");
    outcome = runChild(dir.path() / "MISSING.PDM", "");
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(outcome.reason, "No such file or directory");
}

}  // namespace
}  // namespace desktop
