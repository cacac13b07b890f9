// The real launcher on the stand-in desktop, end to end: run in a pseudo-terminal with the
// desktop's settings, its prompt read back from the screen cell by cell, keys typed at it, its
// trace compared line for line, its exit and the terminal's modes checked on every way out;
// and under faults: its engine missing or failing, its drive-A directory missing, its standard
// streams closed, hostile names in its messages, its terminal closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e.h"
#include "tests/support/emulator_skip.h"

namespace {

using Lines = std::vector<std::string>;

// An engine that says it ran, with its arguments, and leaves its path in $ENGINE_MARK.
const char* const kTestEngine =
    "#!/bin/sh\n"
    "echo \"$0\" > \"$ENGINE_MARK\"\n"
    "echo \"ENGINE RAN [$*]\"\n";

const std::string kPromptEnd = "Press any key when ready to go on...";

// The trace lines of the services' start-up, of the prompt and of the end, under a version
// class whose codes go out in full (new) or as their low twelve bits (old).
std::string csr(const char* code, bool old) {
    std::string c = code;
    if (old) c[0] = '0';
    return "CSR " + c;
}
Lines startLines(bool old = false) {
    return {"E0 0206 DMCSR -> 0001", std::string("CSR 00D5 -> ") + (old ? "0020" : "0040"),
            csr("20D6", old) + " -> 0000", "E0 0206 DMGUF -> 0001", "E0 0208 PRGUF -> 0001"};
}
Lines promptLines(bool old = false) {
    std::string rule;
    for (int i = 0; i < 56; ++i)
        rule += "\\xCD";
    Lines lines;
    for (const char* l : {"206A", "2049 1", "2044 100 220",
                          "2052 PLEASE INSERT THE QUILLEX SYSTEM DISK", "2049 0", "2044 100 440"})
        lines.push_back(csr(l, old) + " -> 0000");
    lines.push_back(csr("2052 ", old) + rule + " -> 0000");
    for (const char* l :
         {"2044 100 880", "2052 Please remove the DeskMate STARTUP disk from ", "2044 100 1100",
          "2052 drive A. Insert the Quillex SYSTEM disk in its", "2044 100 1320", "2052 place.",
          "2049 1", "2044 100 2640", "2052 Press any key when ready to go on...", "20F8", "20F7"})
        lines.push_back(csr(l, old) + " -> 0000");
    return lines;
}
Lines stopLines(bool old = false) {
    return {"E0 0207 DMGUF -> 0000", csr("20D7", old) + " -> 0000", "E0 0207 DMCSR -> 0000"};
}
Lines joined(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

void writeEngine(const fs::path& path, const std::string& script = kTestEngine,
                 bool executable = true) {
    std::ofstream(path, std::ios::binary) << script;
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

// The whole file; empty when there is none.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file's lines, without their line feeds.
Lines fileLines(const fs::path& path) {
    Lines lines;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A working directory, a drive-A directory and a trace file of the test's own.
class LauncherE2eTest : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(workDir());
        fs::create_directories(driveA());
    }

    fs::path workDir() const { return root_ / "work"; }
    fs::path driveA() const { return root_ / "floppy"; }
    fs::path tracePath() const { return root_ / "trace"; }
    fs::path markPath() const { return root_ / "mark"; }

    Options options() const {
        Options o = programOptions("launcher", {}, workDir().string());
        o.setEnv("DESKTOP_DRIVE_A", driveA().string());
        o.setEnv("DESKTOP_TRACE", tracePath().string());
        o.setEnv("ENGINE_MARK", markPath().string());
        return o;
    }

    Lines trace() const { return fileLines(tracePath()); }
    int traceCount(const std::string& line) const {
        Lines t = trace();
        return static_cast<int>(std::count(t.begin(), t.end(), line));
    }

    ScratchDir scratch_{"launchere2e"};
    const fs::path root_ = scratch_.path();
};

TEST_F(LauncherE2eTest, EngineInTheWorkingDirectoryRunsWithoutAPromptInNormalModes) {
    // The sample engine, which shows its parameter text and waits for Enter.
    fs::copy_file(fs::path(LAUNCHER_SAMPLES_DIR) / "ENGINE.PDM", workDir() / "engine.pdm");
    ::chmod((workDir() / "engine.pdm").c_str(), 0755);
    Session s(options());
    ASSERT_TRUE(s.waitForText("Press Enter to go back to the desktop.")) << s.screen().dump();
    EXPECT_TRUE(s.screen().contains("Parameter text: none"));
    // While the engine runs it has the terminal in its normal modes.
    EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()))
        << ptytest::describeModes(s.modes());
    EXPECT_FALSE(s.screen().contains("PLEASE INSERT"));
    s.send(keys::kEnter);
    expectEnded(s, ExitStatus::code(0));
    EXPECT_EQ(trace(), (Lines{
                           "E0 0206 DMCSR -> 0001",
                           "CSR 00D5 -> 0040",
                           "CSR 20D6 -> 0000",
                           "E0 0206 DMGUF -> 0001",
                           "E0 0208 PRGUF -> 0001",
                           "E0 0604 ENGINE.PDM -> 0001",
                           "CSR 206A -> 0000",
                           "E0 0204 ENGINE  -> 0000",
                           "E0 0207 DMGUF -> 0000",
                           "CSR 20D7 -> 0000",
                           "E0 0207 DMCSR -> 0000",
                       }));
}

TEST_F(LauncherE2eTest, EngineOnlyOnDriveARunsFromThereUnderItsPlainName) {
    writeEngine(driveA() / "ENGINE.PDM");
    Session s(options());
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("ENGINE RAN []")) << s.screen().dump();
    EXPECT_EQ(readFile(markPath()), (driveA() / "ENGINE.PDM").string() + "\n");
    EXPECT_EQ(trace(), joined({startLines(),
                               {"E0 0604 ENGINE.PDM -> 0000", "CSR 206A -> 0000",
                                "E0 0604 A:ENGINE.PDM -> 0001", "E0 0204 ENGINE  -> 0000"},
                               stopLines()}));
}

// The prompt under a desktop of the new and of the old version class: the same screen.
TEST_F(LauncherE2eTest, ThePromptStandsInItsRowsAndTheEngineRunsAfterTheKey) {
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old version" : "new version");
        fs::remove(tracePath());
        fs::remove(driveA() / "ENGINE.PDM");
        Options o = options();
        o.setEnv("DESKTOP_VERSION", old ? "0x20" : "0x40");
        Session s(o);
        ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        const ptytest::Screen& screen = s.screen();
        const struct {
            int row;
            std::string text;
            bool bold;
        } rows[] = {
            {1, "PLEASE INSERT THE QUILLEX SYSTEM DISK", true},
            {2, "", false},  // the rule, below
            {4, "Please remove the DeskMate STARTUP disk from ", false},
            {5, "drive A. Insert the Quillex SYSTEM disk in its", false},
            {6, "place.", false},
            {12, kPromptEnd, true},
        };
        std::string rule;
        for (int i = 0; i < 56; ++i)
            rule += "\u2550";
        for (const auto& r : rows) {
            std::string expected = r.row == 2 ? rule : r.text;
            int width = r.row == 2 ? 56 : static_cast<int>(r.text.size());
            EXPECT_EQ(screen.text(r.row, 13, width), expected) << "row " << r.row;
            EXPECT_EQ(screen.text(r.row, 1, 12), std::string(12, ' ')) << "row " << r.row;
            EXPECT_EQ(screen.cell(r.row, 13).bold, r.bold) << "row " << r.row;
        }
        for (int row : {3, 7, 8, 9, 10, 11, 13})
            EXPECT_EQ(screen.row(row), std::string(80, ' ')) << "row " << row;

        // The disk goes in, then a key: its echo stands after the last text.
        writeEngine(driveA() / "ENGINE.PDM");
        s.send("x");
        expectEnded(s, ExitStatus::code(0));
        EXPECT_EQ(s.screen().text(12, 49, 1), "x") << s.screen().dump();
        EXPECT_TRUE(s.screen().contains("ENGINE RAN []")) << s.screen().dump();
        EXPECT_EQ(trace(), joined({startLines(old),
                                   {"E0 0604 ENGINE.PDM -> 0000", csr("206A", old) + " -> 0000",
                                    "E0 0604 A:ENGINE.PDM -> 0000"},
                                   promptLines(old),
                                   {"E0 0604 A:ENGINE.PDM -> 0001", "E0 0204 ENGINE  -> 0000"},
                                   stopLines(old)}));
    }
}

TEST_F(LauncherE2eTest, AFunctionKeyPassesTwoPromptsAndCtrlCIsAnOrdinaryKey) {
    Session s(options());
    ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
    // F1 gives 0 to the first wait and its scan code 59 (";") to the second.
    s.send(keys::kF1);
    ASSERT_TRUE(s.waitUntil([&] { return traceCount("CSR 20F8 -> 0000") == 3; }));
    ASSERT_TRUE(s.waitForText(kPromptEnd));
    EXPECT_EQ(traceCount("CSR 20F7 -> 0000"), 2);
    EXPECT_EQ(traceCount("E0 0604 A:ENGINE.PDM -> 0000"), 3);
    // The trace file can be ahead of what the test has taken in from the terminal.
    EXPECT_TRUE(s.waitForOutput(";"));

    s.send(keys::ctrl('c'));
    ASSERT_TRUE(s.waitUntil([&] { return traceCount("CSR 20F8 -> 0000") == 4; }));
    EXPECT_TRUE(s.running());
    EXPECT_TRUE(s.waitForOutput("\u2665"));  // byte 3 echoed as its glyph

    writeEngine(driveA() / "ENGINE.PDM");
    s.send(keys::kEnter);
    expectEnded(s, ExitStatus::code(0));
    EXPECT_EQ(traceCount("CSR 206A -> 0000"), 5);  // the run phase and four prompts
    EXPECT_EQ(traceCount("E0 0604 ENGINE.PDM -> 0000"), 1);
}

// Ctrl with backslash, ], 6 and minus give the one-character keys 1Ch-1Fh: each ends a wait.
TEST_F(LauncherE2eTest, TheCtrlSignKeysEndAPromptWait) {
    Session s(options());
    ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
    int waits = 0;
    for (const char* key : {"\x1c", "\x1d", "\x1e", "\x1f"}) {
        SCOPED_TRACE(testing::PrintToString(key));
        s.send(key);
        ++waits;
        EXPECT_TRUE(s.waitUntil([&] { return traceCount("CSR 20F7 -> 0000") == waits; }));
    }
    EXPECT_TRUE(s.running());
}

// The key that ends the last wait is the only byte the launcher takes: what is typed with it
// reaches the engine the desktop runs next. (Typed while the terminal was still raw, Enter
// reaches it as the carriage return it sent; the engine shows it as "#".)
TEST_F(LauncherE2eTest, KeysTypedAfterTheLastPromptKeyReachTheEngine) {
    Session s(options());
    ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
    ASSERT_TRUE(s.waitForRawMode());
    writeEngine(driveA() / "ENGINE.PDM",
                "#!/bin/sh\n"
                "echo \"ENGINE READ [$(head -c 6 | tr '\\r' '#')]\"\n");
    s.send("xhello\r");
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("ENGINE READ [hello#]")) << s.screen().dump();
}

// Keyboard input that ends at the prompt, or fails with an error other than EINTR (standard
// input a directory: EISDIR), can give no key: the launcher stops its services and ends at once.
TEST_F(LauncherE2eTest, EndOfTheKeyboardInputAtThePromptEndsWithExitCodeOne) {
    const struct {
        const char* what;
        std::string input;
    } cases[] = {
        {"an empty file", scratch_.write("empty", "").string()},
        {"a directory", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(tracePath());
        Options o = options();
        o.stdinFile = c.input;
        o.stderrToPipe = true;
        Session s(o);
        expectEnded(s, ExitStatus::code(1));
        EXPECT_TRUE(s.screen().contains(kPromptEnd));
        EXPECT_EQ(s.stderrText(),
                  "launcher: the keyboard input ended at the disk prompt: no key can come\n");
        EXPECT_EQ(trace(), joined({startLines(),
                                   {"E0 0604 ENGINE.PDM -> 0000", "CSR 206A -> 0000",
                                    "E0 0604 A:ENGINE.PDM -> 0000"},
                                   promptLines(),
                                   stopLines()}));
    }
}

// A terminfo entry whose key strings collide (PgDn sending what PgUp sends): the prompt's keys
// are read as ever. (libtermkey loses a little memory for each such string; a build with the
// leak checker still ends as it should, without a report.)
TEST_F(LauncherE2eTest, KeyStringsThatCollideInTheTerminfoEntryChangeNothing) {
    const fs::path source = scratch_.write("collide.src",
                                           "qxcollide|xterm whose PgDn is its PgUp,\n"
                                           "\tknp=\\E[5~, use=xterm,\n");
    const fs::path database = root_ / "terminfo";
    const std::string compile = "tic -o '" + database.string() + "' '" + source.string() + "'";
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
    Options o = options();
    o.setEnv("TERMINFO", database.string());
    o.setEnv("TERM", "qxcollide");
    Session s(o);
    ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
    ASSERT_TRUE(s.waitForRawMode());
    writeEngine(driveA() / "ENGINE.PDM");
    s.send(keys::kPageUp);  // 0, then its scan code to the next prompt
    ASSERT_TRUE(s.waitUntil([&] { return traceCount("CSR 20F7 -> 0000") == 1; }));
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("ENGINE RAN []")) << s.screen().dump();
    EXPECT_FALSE(s.screen().contains("LeakSanitizer")) << s.screen().dump();
}

// The prompt is the desktop's drawing and belongs on the terminal: with standard output
// redirected it is still shown there, and only what the engine prints reaches the output.
TEST_F(LauncherE2eTest, WithStandardOutputRedirectedThePromptIsOnTheTerminal) {
    Options o = options();
    o.stdoutToPipe = true;
    Session s(o);
    ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
    EXPECT_TRUE(s.screen().contains("PLEASE INSERT THE QUILLEX SYSTEM DISK"));
    ASSERT_TRUE(s.waitForRawMode());
    writeEngine(driveA() / "ENGINE.PDM");
    s.send("x");
    expectEnded(s, ExitStatus::code(0));
    EXPECT_EQ(s.screen().text(12, 49, 1), "x") << s.screen().dump();
    EXPECT_EQ(s.stdoutText(), "ENGINE RAN []\n");
}

// The end of the input at the prompt, and the engine after it, begin on a fresh line below the
// prompt: the shell's next words and the engine's are never glued to "...go on...".
TEST_F(LauncherE2eTest, EveryEndLeavesTheCursorOnAFreshLineBelowThePrompt) {
    Options o = options();
    o.stdinFile = scratch_.write("key", "x").string();
    o.stderrToPipe = true;
    Session ended(o);
    expectEnded(ended, ExitStatus::code(1));
    // The key ends the first prompt's wait; the second finds the input ended.
    EXPECT_EQ(ended.screen().text(12, 13, 37), kPromptEnd + " ");
    EXPECT_EQ(ended.cursor().row, 13);
    EXPECT_EQ(ended.cursor().col, 1);

    Session s(options());
    ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
    ASSERT_TRUE(s.waitForRawMode());
    writeEngine(driveA() / "ENGINE.PDM");
    s.send("x");
    expectEnded(s, ExitStatus::code(0));
    EXPECT_EQ(trimmed(s.screen().row(13)), "ENGINE RAN []") << s.screen().dump();
}

TEST_F(LauncherE2eTest, ServicesThatCannotStartEndWithExitCodeOneAndDrawNothing) {
    const struct {
        const char* variable;
        const char* value;
        Lines trace;
        const char* why;  // after "launcher: the desktop's services did not start: "
    } cases[] = {
        {"DESKTOP_STARTUP",
         "-1",
         {"E0 0206 DMCSR -> 0001", "CSR 00D5 -> 0040", "CSR 20D6 -> FFFF"},
         "the desktop refused the start-up call"},
        {"DESKTOP_MODULES",
         "DMCSR,PRGUF",
         {"E0 0206 DMCSR -> 0001", "CSR 00D5 -> 0040", "CSR 20D6 -> 0000", "E0 0206 DMGUF -> 0000",
          "CSR 20D7 -> 0000", "E0 0207 DMCSR -> 0000"},
         "the desktop has no module DMGUF"},
        {"DESKTOP_MODULES",
         "DMGUF,PRGUF",
         {"E0 0206 DMCSR -> 0000"},
         "the desktop has no module DMCSR"},
    };
    writeEngine(workDir() / "ENGINE.PDM");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        fs::remove(tracePath());
        Options o = options();
        o.setEnv(c.variable, c.value);
        o.stderrToPipe = true;
        Session s(o);
        expectEnded(s, ExitStatus::code(1));
        EXPECT_EQ(s.stderrText(),
                  std::string("launcher: the desktop's services did not start: ") + c.why + "\n");
        EXPECT_EQ(trace(), c.trace);
        EXPECT_FALSE(fs::exists(markPath()));
        EXPECT_EQ(s.screen().dump(), std::string(24, '\n'));
        EXPECT_EQ(s.countInOutput("\x1b[2J"), 0u);
    }
}

TEST_F(LauncherE2eTest, ARunRequestTheDesktopCannotCarryOutStillEndsWithZero) {
    SKIP_WHERE_EMULATED();
    writeEngine(workDir() / "ENGINE.PDM", kTestEngine, false);
    Options o = options();
    o.stderrToPipe = true;
    Session s(o);
    expectEnded(s, ExitStatus::code(0));
    EXPECT_EQ(s.stderrText(), "launcher: desktop: cannot run " +
                                  (workDir() / "ENGINE.PDM").string() + ": Permission denied\n");
    Lines t = trace();
    ASSERT_EQ(t.size(), 11u);
    EXPECT_EQ(t[7], "E0 0204 ENGINE  -> FFFF");
}

// A signal from outside at the prompt restores the terminal and leaves the cursor at the start
// of a fresh line below the prompt, which stays as it was: what the shell says next ("Terminated")
// is not glued to "...go on...".
TEST_F(LauncherE2eTest, ASignalAtThePromptRestoresTheTerminalAndEndsOnAFreshLine) {
    SKIP_WHERE_EMULATED();
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(sigabbrev_np(signalNumber));
        Session s(options());
        ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        s.signal(signalNumber);
        expectEnded(s, ExitStatus::bySignal(signalNumber));
        EXPECT_EQ(s.cursor().row, 13) << s.screen().dump();
        EXPECT_EQ(s.cursor().col, 1);
        EXPECT_EQ(s.screen().text(1, 13, 37), "PLEASE INSERT THE QUILLEX SYSTEM DISK");
        EXPECT_EQ(trimmed(s.screen().row(12)), std::string(12, ' ') + kPromptEnd);
        EXPECT_EQ(trimmed(s.screen().row(13)), "");
    }
}

// The number after "ENGINE " in "ENGINE <pid> WAITS" on the screen; 0 when it is not there.
pid_t enginePid(const Session& s) {
    const std::optional<ptytest::Position> at = s.screen().find("ENGINE ");
    if (!at) return 0;
    return static_cast<pid_t>(std::atoi(s.screen().text(at->row, at->col + 7, 10).c_str()));
}

bool processGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// SIGTERM or SIGHUP for the launcher while the engine runs (in modes of its own): passed on to
// the engine, which is killed when it does not end in time; then the launcher gives the terminal
// back in its modes of before and ends by the same signal, the engine gone with it.
TEST_F(LauncherE2eTest, ASignalWhileTheEngineRunsIsPassedOnAndEndsBoth) {
    const struct {
        const char* name;
        const char* script;
        const char* answer;  // what the engine shows when the signal reaches it
    } engines[] = {
        {"an engine that ends on it",
         "#!/bin/sh\nstty raw -echo\n"
         "trap 'echo ENGINE GOT IT; kill $!; exit 3' TERM HUP\n"
         "echo \"ENGINE $$ WAITS\"\nsleep 100 & wait\n",
         "ENGINE GOT IT"},
        {"an engine that ignores it",
         "#!/bin/sh\nstty raw -echo\ntrap '' TERM HUP\necho \"ENGINE $$ WAITS\"\nexec sleep 100\n",
         nullptr},
    };
    for (const auto& engine : engines) {
        for (int signalNumber : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(engine.name) + ", " + sigabbrev_np(signalNumber));
            writeEngine(workDir() / "ENGINE.PDM", engine.script);
            Session s(options());
            ASSERT_TRUE(s.waitForText("WAITS")) << s.screen().dump();
            const pid_t engineProcess = enginePid(s);
            ASSERT_GT(engineProcess, 0) << s.screen().dump();
            s.signal(signalNumber);
            expectEnded(s, ExitStatus::bySignal(signalNumber));
            if (engine.answer != nullptr) {
                EXPECT_TRUE(s.screen().contains(engine.answer)) << s.screen().dump();
            }
            EXPECT_TRUE(processGone(engineProcess));
        }
    }
}

// The signal passed on reaches the engine's process group: a program the engine started in the
// background ends with it, rather than living on without the launcher. While the engine runs,
// its group holds the terminal's foreground.
TEST_F(LauncherE2eTest, ASignalWhileTheEngineRunsEndsWhatTheEngineStarted) {
    writeEngine(
        workDir() / "ENGINE.PDM",
        "#!/bin/sh\nsleep 1000 &\necho \"ENGINE $$ WAITS\"\necho $! > \"$ENGINE_MARK\"\nwait\n");
    Session s(options());
    ASSERT_TRUE(s.waitForText("WAITS")) << s.screen().dump();
    const pid_t engineProcess = enginePid(s);
    ASSERT_GT(engineProcess, 0) << s.screen().dump();
    EXPECT_EQ(s.foregroundGroup(), engineProcess);
    ASSERT_TRUE(s.waitUntil([&] { return !readFile(markPath()).empty(); }));
    const pid_t background = static_cast<pid_t>(std::atoi(readFile(markPath()).c_str()));
    ASSERT_GT(background, 0);
    s.signal(SIGTERM);
    expectEnded(s, ExitStatus::bySignal(SIGTERM));
    // Ended (a zombie has, and waits only for whoever reaps orphans) within a few seconds.
    bool ended = false;
    for (int tries = 0; tries < 500 && !ended; ++tries) {
        const auto stat = testsupport::processStat(background);
        ended = !stat || stat->state == 'Z';
        if (!ended) ::usleep(10000);
    }
    EXPECT_TRUE(ended) << "the engine's own child lives on";
}

// Whether the condition holds within `bound`, looked at every few milliseconds: for what a
// test cannot be told of, such as the end of a process that is not its child.
bool holdsWithin(const std::function<bool()>& condition,
                 std::chrono::milliseconds bound = ptytest::kDefaultTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        ::usleep(10000);
    }
    return true;
}

// Whether no process is left in the process group; a zombie would still be there.
bool groupGone(pid_t group) {
    return ::kill(-group, 0) != 0 && errno == ESRCH;
}

// An engine that starts a program in the background and exits: what it left in its process
// group is asked to end (SIGHUP), killed when it does not within the grace, and reaped before
// the launcher ends, so that nothing of the group is left after it.
TEST_F(LauncherE2eTest, NothingOfTheEnginesGroupOutlivesTheLauncher) {
    const struct {
        const char* what;
        const char* leftover;
    } cases[] = {
        {"a background program", "sleep 418 &\n"},
        {"one that ignores SIGHUP", "trap '' HUP\nsleep 418 &\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeEngine(
            workDir() / "ENGINE.PDM",
            std::string("#!/bin/sh\necho $$ > \"$ENGINE_MARK\"\n") + c.leftover + "exit 0\n");
        Session s(options());
        expectEnded(s, ExitStatus::code(0));
        const pid_t group = static_cast<pid_t>(std::atoi(readFile(markPath()).c_str()));
        ASSERT_GT(group, 0);
        const bool gone = holdsWithin([&] { return groupGone(group); });
        EXPECT_TRUE(gone) << "the engine's group lives on";
        if (!gone) ::kill(-group, SIGKILL);
    }
}

// Makes the test process the subreaper of its descendants for the object's lifetime: a program
// whose parent ends comes to it, which can then learn how that program ends.
class Subreaper {
  public:
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    Subreaper(const Subreaper&) = delete;
    Subreaper& operator=(const Subreaper&) = delete;
};

// The terminal hangs up while the engine runs under sh -c: the shell ends by its SIGHUP, and the
// engine's group gets one that the engine ignores, as it ignores SIGTERM; nothing more comes to
// the launcher. The launcher sees the hang-up, passes SIGHUP to the engine's group, kills it
// after the grace and ends by SIGHUP, nothing of the group left.
TEST_F(LauncherE2eTest, AHangUpWhileTheEngineRunsEndsItsGroupAndTheLauncher) {
    SKIP_WHERE_EMULATED();
    const Subreaper subreaper;
    writeEngine(workDir() / "ENGINE.PDM",
                "#!/bin/sh\ntrap '' HUP TERM\nsleep 418 &\necho \"ENGINE $$ $PPID WAITS\"\nwait\n");
    Options o = options();
    o.argv = {"/bin/sh", "-c", "\"$@\"; echo LAUNCHER ENDED", "sh", programPath("launcher")};
    Session s(o);
    ASSERT_TRUE(s.waitForText("WAITS")) << s.screen().dump();
    const pid_t engine = enginePid(s);
    ASSERT_GT(engine, 0) << s.screen().dump();
    // "ENGINE <engine> <launcher> WAITS"
    const std::string engineWords = "ENGINE " + std::to_string(engine) + " ";
    const std::optional<ptytest::Position> at = s.screen().find(engineWords);
    ASSERT_TRUE(at);
    const int launcherColumn = at->col + static_cast<int>(engineWords.size());
    const pid_t launcher =
        static_cast<pid_t>(std::atoi(s.screen().text(at->row, launcherColumn, 10).c_str()));
    ASSERT_GT(launcher, 0) << s.screen().dump();
    s.closeMaster();
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.exitStatus(), ExitStatus::bySignal(SIGHUP));  // the shell
    int status = 0;
    const bool ended =
        holdsWithin([&] { return ::waitpid(launcher, &status, WNOHANG) == launcher; });
    EXPECT_TRUE(ended) << "the launcher lives on";
    if (ended) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
    } else {
        ::kill(-engine, SIGKILL);
        ::kill(launcher, SIGKILL);
        ::waitpid(launcher, nullptr, 0);
    }
    EXPECT_TRUE(groupGone(engine));
}

// With SIGHUP ignored (nohup), a hang-up at the prompt ends its key wait as the end of the
// input does, whether the keys come from the terminal or from elsewhere (a FIFO held open):
// no one is left to answer the prompt.
TEST_F(LauncherE2eTest, AHangUpAtThePromptEndsItsWaitUnderAnIgnoredSighup) {
    for (bool keysFromTerminal : {true, false}) {
        SCOPED_TRACE(keysFromTerminal ? "keys from the terminal" : "keys from a FIFO");
        fs::remove(tracePath());
        Options o = options();
        o.argv = {"/bin/sh", "-c", "trap '' HUP; exec \"$@\"", "sh", programPath("launcher")};
        o.stderrToPipe = true;
        std::optional<HeldFifo> keys;
        if (!keysFromTerminal) {
            keys.emplace(root_ / "keys", "");
            o.stdinFile = (root_ / "keys").string();
        }
        Session s(o);
        ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        s.closeMaster();
        ASSERT_TRUE(s.waitForExit());
        EXPECT_EQ(s.exitStatus(), ExitStatus::code(1));
        EXPECT_EQ(s.stderrText(),
                  "launcher: the keyboard input ended at the disk prompt: no key can come\n");
        EXPECT_EQ(traceCount("E0 0207 DMCSR -> 0000"), 1);  // the services were stopped
    }
}

// SIGTERM for the launcher while the engine runs, the engine taking it and going on (its own
// child ignores it): the launcher waits the whole grace without using the CPU, then kills the
// engine's group and ends by SIGTERM.
TEST_F(LauncherE2eTest, TheGraceForAnEngineThatDoesNotEndIsWaitedWithoutCpu) {
    SKIP_WHERE_EMULATED();
    writeEngine(workDir() / "ENGINE.PDM",
                "#!/bin/sh\ntrap '' TERM\nsleep 418 &\ntrap 'echo ENGINE GOT TERM' TERM\n"
                "echo \"ENGINE $$ WAITS\"\nwhile :; do wait; done\n");
    Session s(options());
    ASSERT_TRUE(s.waitForText("WAITS")) << s.screen().dump();
    const pid_t engine = enginePid(s);
    ASSERT_GT(engine, 0) << s.screen().dump();
    const auto sent = std::chrono::steady_clock::now();
    s.signal(SIGTERM);
    ASSERT_TRUE(s.waitForText("ENGINE GOT TERM")) << s.screen().dump();
    const std::optional<testsupport::ProcessStat> before = testsupport::processStat(s.pid());
    ASSERT_TRUE(before);
    // The launcher's last look while the engine still lives: it is then within the grace.
    testsupport::ProcessStat last = *before;
    ASSERT_TRUE(s.waitUntil([&] {
        const std::optional<testsupport::ProcessStat> now = testsupport::processStat(s.pid());
        const std::optional<testsupport::ProcessStat> e = testsupport::processStat(engine);
        if (!e || e->state == 'Z') return true;
        if (now) last = *now;
        return false;
    })) << "the engine lives on";
    const auto killed = std::chrono::steady_clock::now();
    expectEnded(s, ExitStatus::bySignal(SIGTERM));
    EXPECT_GE(killed - sent, std::chrono::milliseconds(1900)) << "killed before the grace was over";
    EXPECT_LT(last.cpuSeconds - before->cpuSeconds, 0.2);
    EXPECT_TRUE(groupGone(engine));
}

// An engine that stops, with no shell that could continue the launcher: the launcher's own stop
// is discarded by the system, and it continues the engine at once instead of waiting forever.
TEST_F(LauncherE2eTest, AnEngineThatStopsIsContinued) {
    writeEngine(workDir() / "ENGINE.PDM", "#!/bin/sh\nkill -STOP $$\necho ENGINE CONTINUED\n");
    Session s(options());
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("ENGINE CONTINUED")) << s.screen().dump();
}

// Under a shell with job control, an engine that stops stops the launcher as a job, with the
// terminal given back in its modes of before (the engine had set others); the shell's fg
// continues the launcher, which continues the engine.
TEST_F(LauncherE2eTest, AnEngineThatStopsStopsTheLauncherAsAJob) {
    writeEngine(workDir() / "ENGINE.PDM",
                "#!/bin/sh\nstty raw -echo\nkill -STOP $$\necho ENGINE CONTINUED\n");
    Session s(ptytest::underJobControl(options()));
    ASSERT_TRUE(s.waitForText("JOB STOPPED")) << s.screen().dump();
    EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()))
        << ptytest::describeModes(s.modes());
    EXPECT_FALSE(s.screen().contains("ENGINE CONTINUED"));
    s.send("\r");
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("ENGINE CONTINUED")) << s.screen().dump();
    EXPECT_EQ(traceCount("E0 0207 DMCSR -> 0000"), 1);
}

// Ctrl-Z typed while the engine reads the terminal is for the engine's process group, which
// holds the terminal: the engine stops, and with it the launcher as a job; after fg the engine
// has the terminal again and reads what is typed.
TEST_F(LauncherE2eTest, CtrlZInTheEngineStopsTheJobAndFgGivesTheEngineTheTerminal) {
    writeEngine(workDir() / "ENGINE.PDM",
                "#!/bin/sh\necho ENGINE READS\nread line\necho \"ENGINE GOT [$line]\"\n");
    Session s(ptytest::underJobControl(options()));
    ASSERT_TRUE(s.waitForText("ENGINE READS")) << s.screen().dump();
    s.send("\x1a");
    ASSERT_TRUE(s.waitForText("JOB STOPPED")) << s.screen().dump();
    s.send("\r");
    ASSERT_TRUE(s.waitUntil([&] { return s.foregroundGroup() != s.pid(); }));
    s.send("hello\r");
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("ENGINE GOT [hello]")) << s.screen().dump();
}

// SIGTSTP at the prompt: the terminal given back while stopped, raw again after fg, and the
// keys still read.
TEST_F(LauncherE2eTest, StoppedAtThePromptAndContinuedByTheShell) {
    Session s(ptytest::underJobControl(options()));
    ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
    ASSERT_TRUE(s.waitForRawMode());
    s.signalForeground(SIGTSTP);
    ASSERT_TRUE(s.waitForText("JOB STOPPED")) << s.screen().dump();
    EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()))
        << ptytest::describeModes(s.modes());
    EXPECT_TRUE(s.cursor().visible);
    s.send("\r");
    ASSERT_TRUE(s.waitForRawMode());
    writeEngine(driveA() / "ENGINE.PDM");
    s.send("x");
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("ENGINE RAN []")) << s.screen().dump();
}

// Exactly --help or exactly --version as the whole argument list: the usage or the name and
// version on standard output and exit status 0, with no request to the desktop; any other
// arguments are ignored. Started through a link, the launcher and its desktop go by its name.
TEST_F(LauncherE2eTest, HelpAndVersionAnswerOnStandardOutputAndMessagesUseTheName) {
    const fs::path link = root_ / "quillex-launcher";
    fs::create_symlink(programPath("launcher"), link);
    for (const char* argument : {"--help", "--version"}) {
        SCOPED_TRACE(argument);
        Options o = options();
        o.argv = {link.string(), argument};
        o.stdoutToPipe = true;
        Session s(o);
        expectEnded(s, ExitStatus::code(0));
        EXPECT_FALSE(fs::exists(tracePath()));
        EXPECT_EQ(s.output(), "");
        if (std::string_view(argument) == "--version") {
            EXPECT_EQ(s.stdoutText(), std::string("quillex-launcher ") + QUILLEX_VERSION + "\n");
            continue;
        }
        const std::string& usage = s.stdoutText();
        EXPECT_TRUE(usage.starts_with("usage: quillex-launcher\n")) << usage;
        for (const char* part :
             {"ENGINE.PDM", "DESKTOP_DRIVE_A", "DESKTOP_MODULES", "DESKTOP_VERSION",
              "DESKTOP_STARTUP", "DESKTOP_TRACE", "See quillex-launcher(1).\n"})
            EXPECT_NE(usage.find(part), std::string::npos) << part << " in " << usage;
    }

    // Two arguments are no request: the launcher runs, reads its desktop's settings and
    // reports the one that cannot be used under the name it was started as.
    Options o = options();
    o.argv = {link.string(), "--help", "--version"};
    o.setEnv("DESKTOP_VERSION", "new");
    o.stderrToPipe = true;
    Session s(o);
    expectEnded(s, ExitStatus::code(1));
    EXPECT_EQ(s.stderrText(),
              "quillex-launcher: desktop: DESKTOP_VERSION: 'new' is not a number from -128 to "
              "255\n");
}

// "DMCSR,DMGUF,PRGUF,M1,...,Mn": the known modules and n others.
std::string moduleList(int others) {
    std::string list = "DMCSR,DMGUF,PRGUF";
    for (int i = 1; i <= others; ++i)
        list += ",M" + std::to_string(i);
    return list;
}

TEST_F(LauncherE2eTest, ASettingThatCannotBeUsedIsReportedBeforeAnythingStarts) {
    const struct {
        const char* variable;
        std::string value;
        std::string message;
    } cases[] = {
        {"DESKTOP_VERSION", "new",
         "launcher: desktop: DESKTOP_VERSION: 'new' is not a number from -128 to 255\n"},
        // More modules than the module segments hold, C000h to FC00h: the 14th other one would
        // have wrapped round to segment 0000h, the 62nd onto DMCSR's own segment.
        {"DESKTOP_MODULES", moduleList(14),
         "launcher: desktop: DESKTOP_MODULES: 14 modules besides DMCSR, DMGUF and PRGUF do not fit "
         "in the "
         "module segments C000h to FC00h (at most 13)\n"},
        {"DESKTOP_MODULES", moduleList(62),
         "launcher: desktop: DESKTOP_MODULES: 62 modules besides DMCSR, DMGUF and PRGUF do not fit "
         "in the "
         "module segments C000h to FC00h (at most 13)\n"},
    };
    writeEngine(workDir() / "ENGINE.PDM");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        Options o = options();
        o.setEnv(c.variable, c.value);
        o.stderrToPipe = true;
        Session s(o);
        expectEnded(s, ExitStatus::code(1));
        EXPECT_EQ(s.stderrText(), c.message);
        EXPECT_FALSE(fs::exists(tracePath())) << "something was bound";
        EXPECT_FALSE(fs::exists(markPath()));
        EXPECT_EQ(s.output(), "");
    }
}

// As many other modules as there are segments: the launcher runs as with none.
TEST_F(LauncherE2eTest, ThirteenOtherModulesStillFit) {
    writeEngine(workDir() / "ENGINE.PDM");
    Options o = options();
    o.setEnv("DESKTOP_MODULES", moduleList(13));
    Session s(o);
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("ENGINE RAN []")) << s.screen().dump();
    EXPECT_EQ(trace(),
              joined({startLines(),
                      {"E0 0604 ENGINE.PDM -> 0001", "CSR 206A -> 0000", "E0 0204 ENGINE  -> 0000"},
                      stopLines()}));
}

// The launcher under faults: its engine missing or failing, its drive-A directory missing, its
// standard streams closed, names from outside in its messages, its terminal closed. Each run
// ends as the launcher is meant to end, writes nothing into the directories it was given, and
// leaves the terminal in its modes as they were.
class LauncherFaultsE2eTest : public testing::Test {
  protected:
    void SetUp() override {
        ::chmod(dir_.c_str(), 0755);  // also for a program run as another user
        fs::create_directories(work());
    }
    fs::path work() const { return dir_ / "work"; }
    fs::path driveA() const { return dir_ / "floppy"; }
    fs::path trace() const { return dir_ / "trace"; }

    Options launcherOptions() const {
        Options o = programOptions("launcher", {}, work().string());
        o.setEnv("DESKTOP_DRIVE_A", driveA().string());
        o.setEnv("DESKTOP_TRACE", trace().string());
        return o;
    }
    int traceCount(const std::string& line) const {
        Lines t = fileLines(trace());
        return static_cast<int>(std::count(t.begin(), t.end(), line));
    }
    // Everything but the desktop's trace.
    std::map<std::string, std::string> written() const {
        auto entries = treeSnapshot(dir_);
        entries.erase("trace");
        return entries;
    }

    ScratchDir scratch_{"faultse2e"};
    const fs::path dir_ = scratch_.path();
};

// No engine anywhere and no drive-A directory: the prompt comes back after every key; once
// the directory holds the engine, the next key runs it.
TEST_F(LauncherFaultsE2eTest, DriveADirectoryMissingUntilTheEngineComes) {
    Session s(launcherOptions());
    ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
    ASSERT_TRUE(s.waitForRawMode());
    s.send("a");
    ASSERT_TRUE(s.waitUntil([&] { return traceCount("CSR 206A -> 0000") == 3; }))
        << s.screen().dump();
    EXPECT_EQ(traceCount("E0 0604 A:ENGINE.PDM -> 0000"), 2);
    fs::create_directories(driveA());
    writeEngine(driveA() / "ENGINE.PDM", "#!/bin/sh\necho ENGINE RAN\n");
    const auto before = written();
    s.send("b");
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("ENGINE RAN")) << s.screen().dump();
    EXPECT_EQ(written(), before);
}

// An engine that cannot be run, ends with an error or by a signal, or leaves the terminal in
// other modes: the launcher stops its services and ends with 0, with the terminal's modes as
// they were.
TEST_F(LauncherFaultsE2eTest, EngineThatFailsStillEndsTheLauncherWithZero) {
    SKIP_WHERE_EMULATED();
    struct Case {
        const char* script;
        bool executable;
        const char* runAnswer;  // the desktop's answer to the run request
    };
    const Case cases[] = {
        {"#!/bin/sh\necho NEVER\n", false, "FFFF"},
        {"#!/bin/sh\necho FAILING\nexit 7\n", true, "0000"},
        {"#!/bin/sh\nkill -KILL $$\n", true, "0000"},
        {"#!/bin/sh\nstty raw -echo\nexit 0\n", true, "0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        writeEngine(work() / "ENGINE.PDM", c.script, c.executable);
        fs::remove(trace());
        const auto before = written();
        Options o = launcherOptions();
        o.stderrToPipe = true;
        Session s(o);
        expectEnded(s, ExitStatus::code(0));
        EXPECT_EQ(traceCount(std::string("E0 0204 ENGINE  -> ") + c.runAnswer), 1);
        EXPECT_EQ(traceCount("E0 0207 DMCSR -> 0000"), 1);  // the services were stopped
        EXPECT_EQ(written(), before);
    }
}

// Each standard stream the launcher starts with closed is /dev/null for the launcher and for
// the engine it runs, which inherits it: the engine writes down what its streams are.
TEST_F(LauncherFaultsE2eTest, ClosedStandardStreamsAreDevNullForTheEngineToo) {
    const fs::path streams = dir_ / "streams";
    writeEngine(work() / "ENGINE.PDM",
                "#!/bin/sh\n"
                "a=$(readlink /proc/$$/fd/0); b=$(readlink /proc/$$/fd/1); "
                "c=$(readlink /proc/$$/fd/2)\n"
                "printf '%s\\n' \"$a\" \"$b\" \"$c\" > \"$STREAMS\"\n");
    for (const int closed : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
        fs::remove(streams);
        fs::remove(trace());
        Options o = launcherOptions();
        o.setEnv("STREAMS", streams.string());
        o.closedStreams = {closed};
        Session s(o);
        expectEnded(s, ExitStatus::code(0));
        EXPECT_EQ(traceCount("E0 0204 ENGINE  -> 0000"), 1);
        std::ifstream in(streams);
        for (int fd = 0; fd <= 2; ++fd) {
            std::string target;
            std::getline(in, target);
            if (fd == closed) {
                EXPECT_EQ(target, "/dev/null") << "descriptor " << fd;
            } else {
                EXPECT_TRUE(target.starts_with("/dev/pts/")) << fd << ": " << target;
            }
        }
        EXPECT_EQ(ptytest::unexpectedControls(s.output(), "\r\n"), std::vector<std::string>{});
    }
}

// Names and setting values from outside, full of control bytes and bytes that are no UTF-8,
// reach the terminal in the launcher's messages on standard error escaped, never as they are:
// a working directory named like a title string with an engine that cannot be run, a version
// that is no number, a trace file in a directory that is not there.
TEST_F(LauncherFaultsE2eTest, MessagesShowOutsideBytesEscaped) {
    SKIP_WHERE_EMULATED();
    const std::string hostile = "w\x1b]0;PWNED\x07\xff\xc3\xa9";
    const std::string shown = "w\\x1B]0;PWNED\\x07\\xFF\xc3\xa9";  // valid UTF-8 stays
    const fs::path hostileDir = dir_ / hostile;
    fs::create_directories(hostileDir);
    writeEngine(hostileDir / "ENGINE.PDM", "#!/bin/sh\n", false);
    struct Case {
        const char* what;
        std::string variable;
        std::string value;
        ExitStatus status;
        std::string message;
    };
    const Case cases[] = {
        {"working directory", "", "", ExitStatus::code(0),
         "launcher: desktop: cannot run " + (dir_ / shown).string() +
             "/ENGINE.PDM: Permission denied"},
        {"version", "DESKTOP_VERSION", "\x1b]0;X\x07", ExitStatus::code(1),
         "launcher: desktop: DESKTOP_VERSION: '\\x1B]0;X\\x07' is not a number from -128 to 255"},
        {"trace file", "DESKTOP_TRACE", (dir_ / hostile / "none" / "trace").string(),
         ExitStatus::code(1),
         "launcher: cannot open the trace file " + (dir_ / shown / "none" / "trace").string() +
             ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options o = launcherOptions();
        o.cwd = hostileDir.string();
        if (!c.variable.empty()) o.setEnv(c.variable, c.value);
        o.rows = 25;
        o.cols = 200;  // the message on one row
        Session s(o);
        expectEnded(s, c.status);
        EXPECT_TRUE(s.screen().contains(c.message)) << s.screen().dump();
        EXPECT_EQ(ptytest::unexpectedControls(s.output(), "\r\n"), std::vector<std::string>{});
        EXPECT_EQ(s.output().find("\x1b]"), std::string::npos);
    }
}

// The terminal goes away while the launcher waits at its prompt: it ends.
TEST_F(LauncherFaultsE2eTest, TerminalClosedAtThePrompt) {
    Session s(launcherOptions());
    ASSERT_TRUE(s.waitForText(kPromptEnd)) << s.screen().dump();
    ASSERT_TRUE(s.waitForRawMode());
    const auto before = written();
    s.closeMaster();
    ASSERT_TRUE(s.waitForExit());
    const std::optional<ExitStatus> status = s.exitStatus();
    EXPECT_TRUE(status == ExitStatus::bySignal(SIGHUP) || status == ExitStatus::code(1)) << status;
    EXPECT_EQ(written(), before);
}

}  // namespace
