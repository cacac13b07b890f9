// The terminal guard end to end: a probe program takes its terminal raw, then ends in every
// way there is; each time the terminal must be left in the modes it had before, with the
// cursor shown and the colours reset, then the probe's end bytes written once, and the program
// must end the way it was ended.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>

#include "tests/e2e.h"
#include "tests/support/emulator_skip.h"

namespace {

constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kResetColours[] = "\x1b[0m";
constexpr char kProbeEndBytes[] = "[END OF PROBE]\r\n";

ptytest::Options probe(const char* mode = nullptr) {
    ptytest::Options o{.argv = {ptytest::helperPath("guard_probe")}};
    if (mode != nullptr) o.argv.push_back(mode);
    return o;
}

// Starts the probe and waits until it is raw; returns where its output after "READY" begins.
size_t startRaw(Session& s) {
    EXPECT_TRUE(s.waitForText("READY")) << s.screen().dump();
    EXPECT_TRUE(ptytest::isRawMode(s.modes())) << ptytest::describeModes(s.modes());
    return s.output().find("READY");
}

void expectGivenBack(const Session& s, size_t from) {
    EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()))
        << "left: " << ptytest::describeModes(s.modes())
        << "\nwas:  " << ptytest::describeModes(s.initialModes());
    EXPECT_EQ(s.countInOutput(kShowCursor, from), 1u);
    EXPECT_EQ(s.countInOutput(kResetColours, from), 1u);
    EXPECT_TRUE(s.cursor().visible);
}

// The probe's end bytes, written at its end: once, after the restoring bytes.
void expectEndBytes(const Session& s, size_t from) {
    EXPECT_EQ(s.countInOutput(kProbeEndBytes, from), 1u);
    EXPECT_GT(s.output().find(kProbeEndBytes, from), s.output().find(kShowCursor, from));
}

struct WayOut {
    const char* name;
    const char* key;  // typed at the probe, or nullptr
    int signal;       // sent from outside, or 0
    ExitStatus expected;
};

// The signal __builtin_trap() ends a program by: its instruction is an undefined one on x86,
// arm and s390x (SIGILL), a breakpoint or trap instruction on arm64, powerpc, mips and riscv
// (SIGTRAP).
#if defined(__aarch64__) || defined(__powerpc__) || defined(__mips__) || defined(__riscv)
constexpr int kTrapSignal = SIGTRAP;
#else
constexpr int kTrapSignal = SIGILL;
#endif

// Not constexpr: SIGRTMIN and SIGRTMAX are known only when the program runs.
const WayOut kWaysOut[] = {
    // name               key      signal   how it must end
    {"ReturnFromMain", "q", 0, ExitStatus::code(0)},
    {"Exit", "x", 0, ExitStatus::code(5)},
    {"Sigterm", nullptr, SIGTERM, ExitStatus::bySignal(SIGTERM)},
    {"Sighup", nullptr, SIGHUP, ExitStatus::bySignal(SIGHUP)},
    {"Sigint", nullptr, SIGINT, ExitStatus::bySignal(SIGINT)},
    {"Sigquit", nullptr, SIGQUIT, ExitStatus::bySignal(SIGQUIT)},
    {"Sigpipe", nullptr, SIGPIPE, ExitStatus::bySignal(SIGPIPE)},
    {"Sigusr1", nullptr, SIGUSR1, ExitStatus::bySignal(SIGUSR1)},
    {"Sigusr2", nullptr, SIGUSR2, ExitStatus::bySignal(SIGUSR2)},
    {"Sigalrm", nullptr, SIGALRM, ExitStatus::bySignal(SIGALRM)},
    {"Sigvtalrm", nullptr, SIGVTALRM, ExitStatus::bySignal(SIGVTALRM)},
    {"Sigprof", nullptr, SIGPROF, ExitStatus::bySignal(SIGPROF)},
    {"Sigxcpu", nullptr, SIGXCPU, ExitStatus::bySignal(SIGXCPU)},
    {"Sigxfsz", nullptr, SIGXFSZ, ExitStatus::bySignal(SIGXFSZ)},
    {"Sigio", nullptr, SIGIO, ExitStatus::bySignal(SIGIO)},
    {"Sigpwr", nullptr, SIGPWR, ExitStatus::bySignal(SIGPWR)},
    {"Sigsys", nullptr, SIGSYS, ExitStatus::bySignal(SIGSYS)},
    {"Sigtrap", nullptr, SIGTRAP, ExitStatus::bySignal(SIGTRAP)},
#ifdef SIGSTKFLT
    {"Sigstkflt", nullptr, SIGSTKFLT, ExitStatus::bySignal(SIGSTKFLT)},
#endif
#ifdef SIGEMT
    {"Sigemt", nullptr, SIGEMT, ExitStatus::bySignal(SIGEMT)},
#endif
    {"Sigrtmin", nullptr, SIGRTMIN, ExitStatus::bySignal(SIGRTMIN)},
    {"Sigrtmax", nullptr, SIGRTMAX, ExitStatus::bySignal(SIGRTMAX)},
    {"SegmentationFault", "s", 0, ExitStatus::bySignal(SIGSEGV)},
    {"Trap", "i", 0, ExitStatus::bySignal(kTrapSignal)},
    {"Abort", "a", 0, ExitStatus::bySignal(SIGABRT)},
    {"UncaughtException", "e", 0, ExitStatus::bySignal(SIGABRT)},
    {"Sigbus", "b", 0, ExitStatus::bySignal(SIGBUS)},
    {"Sigfpe", "f", 0, ExitStatus::bySignal(SIGFPE)},
};

void PrintTo(const WayOut& way, std::ostream* out) {
    *out << way.name;
}

class TerminalGuardWayOut : public testing::TestWithParam<WayOut> {};

TEST_P(TerminalGuardWayOut, GivesTheTerminalBackAndEndsTheSameWay) {
    SKIP_WHERE_EMULATED();
    const WayOut& way = GetParam();
    Session s(probe());
    const size_t from = startRaw(s);
    if (way.key != nullptr) s.send(way.key);
    if (way.signal != 0) s.signal(way.signal);
    ASSERT_TRUE(s.waitForExit()) << s.screen().dump();
    EXPECT_EQ(s.exitStatus(), way.expected);
    expectGivenBack(s, from);
    expectEndBytes(s, from);
}

INSTANTIATE_TEST_SUITE_P(AllWays, TerminalGuardWayOut, testing::ValuesIn(kWaysOut),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Stopped from outside and continued by a shell's fg. Only SIGTSTP can be caught: the terminal
// is given back while the program is stopped; after SIGSTOP the shell puts its own modes back.
// Either way the program is raw again afterwards, is asked to redraw, and reads its keys.
struct Stop {
    const char* name;
    int signal;
    bool givenBack;  // the program gave the terminal back before it stopped
    const char*
        shellLine;  // the line typed at the shell before its fg (Enter as the modes send it)
};

const Stop kStops[] = {
    // name      signal   given back  typed at the shell
    {"Sigtstp", SIGTSTP, true, "\r"},
    {"Sigstop", SIGSTOP, false, "\n"},  // raw: Enter's CR is no line end
};

void PrintTo(const Stop& stop, std::ostream* out) {
    *out << stop.name;
}

class TerminalGuardStop : public testing::TestWithParam<Stop> {};

TEST_P(TerminalGuardStop, GivesTheTerminalBackAndTakesItRawAgainWhenContinued) {
    const Stop& stop = GetParam();
    Session s(ptytest::underJobControl(probe()));
    const size_t from = startRaw(s);
    s.signalForeground(stop.signal);
    ASSERT_TRUE(s.waitForText("JOB STOPPED")) << s.screen().dump();
    if (stop.givenBack) {
        expectGivenBack(s, from);
        EXPECT_EQ(s.countInOutput(kProbeEndBytes, from), 0u) << "a stop is no end";
    } else {
        EXPECT_TRUE(ptytest::isRawMode(s.modes()));
    }
    s.send(stop.shellLine);
    ASSERT_TRUE(s.waitForText("REDRAW 25x80")) << s.screen().dump();
    EXPECT_TRUE(ptytest::isRawMode(s.modes())) << ptytest::describeModes(s.modes());
    s.send("k");
    ASSERT_TRUE(s.waitForText("KEY 107")) << s.screen().dump();
    s.send("q");
    expectEnded(s, ExitStatus::code(0));
    EXPECT_EQ(s.countInOutput(kProbeEndBytes, from), 1u);
}

INSTANTIATE_TEST_SUITE_P(JobControl, TerminalGuardStop, testing::ValuesIn(kStops),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Without a shell that could continue it (its process group has no parent in its session), the
// system discards the stop: the program goes on, raw again.
TEST(TerminalGuardE2e, AStopThatNoShellCouldContinueLeavesTheProgramRunningRaw) {
    Session s(probe());
    startRaw(s);
    s.signal(SIGTSTP);
    ASSERT_TRUE(s.waitForText("REDRAW 25x80")) << s.screen().dump();
    EXPECT_TRUE(ptytest::isRawMode(s.modes()));
    s.send("k");
    ASSERT_TRUE(s.waitForText("KEY 107")) << s.screen().dump();
    s.send("q");
    expectEnded(s, ExitStatus::code(0));
}

TEST(TerminalGuardE2e, KeyboardSignalKeysArriveAsBytesInRawMode) {
    Session s(probe());
    startRaw(s);
    s.send("\x03\x1a\x1c\x13");  // Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S
    ASSERT_TRUE(s.waitForText("KEY 19")) << s.screen().dump();
    for (const char* line : {"KEY 3", "KEY 26", "KEY 28"})
        EXPECT_TRUE(s.screen().contains(line));
    EXPECT_FALSE(s.screen().contains("^C")) << "no echo";
    s.send("q");
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
}

TEST(TerminalGuardE2e, RestoringTwiceIsHarmless) {
    Session s(probe());
    const size_t from = startRaw(s);
    s.send("r");
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("AFTER"));
    expectGivenBack(s, from);  // one restore written, though asked for three times
    expectEndBytes(s, from);
}

TEST(TerminalGuardE2e, SuspendGivesTheNormalModesForAWhile) {
    Session s(probe());
    const size_t from = startRaw(s);
    s.send("z");
    ASSERT_TRUE(s.waitForText("SUSPENDED"));
    EXPECT_EQ(s.countInOutput(kProbeEndBytes, from), 0u) << "a suspend is no end";
    EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()));
    EXPECT_TRUE(s.cursor().visible);
    s.send("typed\r");  // the terminal's own line editing and echo are back
    ASSERT_TRUE(s.waitForText("RESUMED"));
    EXPECT_TRUE(s.screen().contains("typed"));
    EXPECT_TRUE(ptytest::isRawMode(s.modes()));
    s.send("q");
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()));
    EXPECT_EQ(s.countInOutput(kShowCursor, from), 2u);  // at the suspend and at the end
    EXPECT_EQ(s.countInOutput(kProbeEndBytes, from), 1u);
}

TEST(TerminalGuardE2e, AResizeReachesTheProgramThroughItsPipe) {
    Session s(probe());
    startRaw(s);
    s.resize(30, 100);
    ASSERT_TRUE(s.waitForText("REDRAW 30x100")) << s.screen().dump();
    s.resize(25, 80);
    ASSERT_TRUE(s.waitForText("REDRAW 25x80")) << s.screen().dump();
    s.send("q");
    ASSERT_TRUE(s.waitForExit());
}

TEST(TerminalGuardE2e, AnIgnoredSighupStaysIgnored) {
    Session s(probe("nohup"));
    startRaw(s);
    s.signal(SIGHUP);
    s.send("q");
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()));
}

TEST(TerminalGuardE2e, TheTerminalGoingAwayEndsTheProgramBySighup) {
    Session s(probe());
    startRaw(s);
    s.closeMaster();
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.exitStatus(), ExitStatus::bySignal(SIGHUP));
}

}  // namespace
