// The tests a user-mode emulator cannot run, and telling that one runs the program.
#include "tests/support/emulator_limits.h"

#include <filesystem>
#include <system_error>

namespace testsupport {
namespace {

// What qemu-user cannot do that a test needs.
constexpr std::string_view kSpawnFailureLooksRun =
    "qemu-user runs posix_spawn as a fork and an exec, so a program that cannot be run is "
    "reported as started (its child then ends with status 127)";
// Reaches a single parameter of a parameterised test, the one ending in /Sigrtmax, so that test's
// other signals still run under the emulator.
constexpr std::string_view kHighestSignalsTaken =
    "qemu-user keeps the highest real-time signals for itself: SIGRTMAX never reaches the "
    "program";
// underEmulator() below builds on this same fact, reading the link of its own task instead of
// another process's.
constexpr std::string_view kExeNamesEmulator =
    "/proc/PID/exe of an emulated program names the emulator, so the program cannot be found "
    "by it";
constexpr std::string_view kHostSystemCalls =
    "/proc/PID/syscall of an emulated program gives the host's system call numbers, not this "
    "architecture's, so what it waits in cannot be told";
constexpr std::string_view kOwnLineOnCoreSignals =
    "qemu-user writes a line of its own (\"qemu: uncaught target signal\") to the terminal when "
    "a program ends by a signal that dumps core, over what the test reads back";

constexpr std::string_view kNoSubreaper =
    "qemu-user does not pass PR_SET_CHILD_SUBREAPER on to the kernel, so what the engine leaves "
    "in its group is no child of the desktop's to reap, and stays there as a zombie";

constexpr std::string_view kNoNowaitReads =
    "qemu-user refuses preadv2 with RWF_NOWAIT (EOPNOTSUPP) without asking the kernel, so every "
    "read of a regular file counts as one that may wait";

// One row of the table: a test's full name and the reason it is skipped. Both views point at
// string literals, so a reason handed out by emulatorLimit() stays valid for the whole run. The
// lookup stops at the first match, so a second row for the same test would have no effect.
struct Limit {
    std::string_view test;
    std::string_view reason;
};

// test                                                                    what it needs
constexpr Limit kLimits[] = {
    {"DesktopTest.ARunRequestThatCannotBeCarriedOutAnswersMinusOneWithOneLine",
     kSpawnFailureLooksRun},
    {"ProgramRunner.AFileThatCannotRunGivesTheReason", kSpawnFailureLooksRun},
    {"LauncherE2eTest.ARunRequestTheDesktopCannotCarryOutStillEndsWithZero", kSpawnFailureLooksRun},
    {"LauncherFaultsE2eTest.EngineThatFailsStillEndsTheLauncherWithZero", kSpawnFailureLooksRun},
    {"LauncherFaultsE2eTest.MessagesShowOutsideBytesEscaped", kSpawnFailureLooksRun},
    {"AllWays/TerminalGuardWayOut.GivesTheTerminalBackAndEndsTheSameWay/Sigrtmax",
     kHighestSignalsTaken},
    {"PagerE2eTest.StoppedByKillAndBroughtBackByFgInsideTmux", kExeNamesEmulator},
    {"PagerE2eTest.ContinuedInTheBackgroundItDrawsNothingUntilFg", kExeNamesEmulator},
    {"FaultsE2eTest.ASignalEndsThePagerWhileItsOutputIsStuck", kHostSystemCalls},
    {"screen_pictures_match", kHostSystemCalls},
    {"LauncherE2eTest.ASignalAtThePromptRestoresTheTerminalAndEndsOnAFreshLine",
     kOwnLineOnCoreSignals},
    {"ProgramRunner.WhatTheProgramLeftInItsGroupIsGoneWhenTheRunReturns", kNoSubreaper},
    {"LauncherE2eTest.AHangUpWhileTheEngineRunsEndsItsGroupAndTheLauncher", kNoSubreaper},
    {"LauncherE2eTest.TheGraceForAnEngineThatDoesNotEndIsWaitedWithoutCpu", kNoSubreaper},
    {"FileLayerTest.TheReadWatchLooksPerMibOrWhenItsTimeHasPassed", kNoNowaitReads},
};

}  // namespace

// Compares two /proc links that name the same executable when the program runs natively; under the
// emulator only the first is answered by the emulator itself, so the paths differ.
bool underEmulator() {
    std::error_code error;
    const std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path task =
        std::filesystem::read_symlink("/proc/thread-self/exe", error);
    // If the second link cannot be read, as where /proc is not mounted, the answer is false, and
    // listed tests run instead of being skipped.
    return !error && own != task;
}

// Names are compared whole, so a parameterised test needs its instantiation prefix and parameter
// suffix in the table, as in
// "AllWays/TerminalGuardWayOut.GivesTheTerminalBackAndEndsTheSameWay/Sigrtmax". A test renamed
// without its row finds no match and is run under the emulator too.
std::optional<std::string_view> emulatorLimit(std::string_view test) {
    for (const Limit& limit : kLimits) {
        if (limit.test == test) {
            // Asked only after a name has matched, so unlisted tests cost no reads of /proc.
            if (underEmulator()) return limit.reason;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace testsupport
