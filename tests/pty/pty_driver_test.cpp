// The driver on small commands run in its pseudo-terminal: the screen, the raw output and bells,
// exit statuses and signals, redirected streams, the modes left behind, resizing, closing the
// terminal, and waits that end when their time is up.
#include "tests/pty/pty_driver.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "tests/support/process_stat.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/trimmed.h"

namespace ptytest {
namespace {

using namespace std::chrono_literals;
using testsupport::trimmed;

// The script is a single argument after -c, so sh parses all of it. The session's pid is then that
// of sh, and its exit status is the one the tests see.
Options shell(const std::string& script) {
    return Options{.argv = {"sh", "-c", script}};
}

TEST(PtyDriver, ShowsWhatTheProgramWroteCellByCell) {
    // The backslashes are doubled so that printf itself receives \033 and \a and turns them into
    // the control bytes.
    Session s({.argv = {"printf", "\\033[2;3H\\033[1;5;93;44mHi\\033[0m\\033[?25l\\a\\a"}});
    ASSERT_TRUE(s.waitForExit()) << s.screen().dump();
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    EXPECT_EQ(s.screen().text(2, 3, 2), "Hi");
    Cell h = s.screen().cell(2, 3);
    // pc() numbers colours in PC order, where red and blue swap bits compared with the escape
    // codes. Code 93 is bright yellow, 8 + 3 in escape order and 8 + 6 = 14 here; code 44 is blue,
    // 4 there and 1 here.
    EXPECT_EQ(h.fg.pc(), 14);
    EXPECT_EQ(h.bg.pc(), 1);
    EXPECT_TRUE(h.bold);
    EXPECT_TRUE(h.blink);
    // Rows and columns count from 1: two characters written from column 3 leave the cursor in
    // column 5.
    EXPECT_EQ(s.cursor().row, 2);
    EXPECT_EQ(s.cursor().col, 5);
    EXPECT_FALSE(s.cursor().visible);
    EXPECT_EQ(s.screen().bellCount(), 2);
    EXPECT_EQ(s.countInOutput("\a"), 2u);
    EXPECT_EQ(s.output().substr(0, 6), "\x1b[2;3H");
}

TEST(PtyDriver, ReportsExitCodesAndTerminatingSignals) {
    struct Case {
        const char* script;
        ExitStatus expected;
    };
    // The shell signals itself through $$, so it ends by the signal. Had a child died instead, the
    // shell would have exited normally with 128 + n.
    const Case cases[] = {
        {"exit 0", ExitStatus::code(0)},
        {"exit 3", ExitStatus::code(3)},
        {"kill -TERM $$", ExitStatus::bySignal(SIGTERM)},
        {"kill -SEGV $$", ExitStatus::bySignal(SIGSEGV)},
    };
    for (const Case& c : cases) {
        Session s(shell(c.script));
        ASSERT_TRUE(s.waitForExit()) << c.script;
        EXPECT_EQ(s.exitStatus(), c.expected) << c.script;
        EXPECT_FALSE(s.running());
    }
}

TEST(PtyDriver, TypesAtTheProgramAndWaitsForItsAnswer) {
    // The second read keeps the shell alive after its answer, so that running() can be checked
    // without a race.
    Session s(shell("read line; echo \"got $line\"; read line; exit 4"));
    // The carriage return is what the Enter key sends; the terminal's line mode turns it into the
    // newline that read waits for. The terminal also echoes the typed word, so the test waits for
    // "got hello", which only the program can write.
    s.send("hello\r");
    ASSERT_TRUE(s.waitForText("got hello")) << s.screen().dump();
    EXPECT_TRUE(s.running());
    s.send(keys::kEnter);
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(4));
}

TEST(PtyDriver, BoundedWaitsFailCleanlyAndTheProgramIsKilledAfterwards) {
    // Kept outside the block because it is needed after the session has been destroyed.
    pid_t pid;
    {
        Session s({.argv = {"sleep", "60"}});
        pid = s.pid();
        EXPECT_FALSE(s.waitForText("never", 100ms));
        EXPECT_FALSE(s.waitForOutput("never", 0, 100ms));
        EXPECT_FALSE(s.waitForExit(100ms));
        EXPECT_FALSE(s.pump(10ms));
        EXPECT_EQ(s.exitStatus(), std::nullopt);
    }
    // Signal 0 only asks whether the process exists. A killed but unreaped child would still be
    // found as a zombie, so a failure here shows the reaping as well as the kill.
    EXPECT_NE(::kill(pid, 0), 0) << "the destructor kills and reaps the program";
}

TEST(PtyDriver, AWaitOnAnEndedProgramGivesUpOnceNothingMoreCanCome) {
    Session s(shell("echo done"));
    ASSERT_TRUE(s.waitForExit());
    // With an hour to wait, only the early end keeps this test short.
    EXPECT_FALSE(s.waitForText("more", std::chrono::hours(1)));
}

// Whether the process is gone or a zombie (whoever reaps orphans may not have come yet).
bool ended(pid_t pid) {
    const std::optional<testsupport::ProcessStat> stat = testsupport::processStat(pid);
    return !stat || stat->state == 'Z';
}

TEST(PtyDriver, AProgramThatLeavesAChildHoldingTheTerminalStillEnds) {
    pid_t orphan = 0;
    {
        // Ignoring SIGHUP, the child outlives the end of the session's leader.
        Session s(shell("trap '' HUP; sleep 60 & echo \"child $!\""));
        // The child still has the terminal open, so end of output never comes; the wait ends
        // through the driver's one-second limit after the program's end.
        ASSERT_TRUE(s.waitForExit());
        EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
        ASSERT_TRUE(s.screen().find("child ").has_value()) << s.screen().dump();
        // The row reads like "child 1234": the first six characters are skipped, and stoi stops at
        // the blanks after the number.
        orphan = std::stoi(s.screen().row(1).substr(6));
        // The child must still be alive here, or its end below would prove nothing about the
        // destructor. A shell without job control leaves it in its own process group, which is how
        // the group kill reaches it.
        EXPECT_FALSE(ended(orphan));
    }
    // The destructor kills the program's process group; the kill lands at once, the reaping
    // of the orphan is up to its new parent.
    const auto deadline = std::chrono::steady_clock::now() + kDefaultTimeout;
    while (!ended(orphan) && std::chrono::steady_clock::now() < deadline)
        ::usleep(10000);
    EXPECT_TRUE(ended(orphan));
}

TEST(PtyDriver, SendsSignalsAndClosesTheTerminal) {
    {
        Session s({.argv = {"sleep", "60"}});
        s.signal(SIGTERM);
        ASSERT_TRUE(s.waitForExit());
        EXPECT_EQ(s.exitStatus(), ExitStatus::bySignal(SIGTERM));
        EXPECT_NO_THROW(s.signal(SIGTERM)) << "a signal after the end goes nowhere";
    }
    {
        Session s({.argv = {"sleep", "60"}});
        // sleep leads the session on this terminal and leaves SIGHUP at its default action, so the
        // hangup ends it.
        s.closeMaster();
        ASSERT_TRUE(s.waitForExit());
        EXPECT_EQ(s.exitStatus(), ExitStatus::bySignal(SIGHUP));
        EXPECT_THROW(s.send("x"), std::runtime_error);
        EXPECT_THROW(s.modes(), std::runtime_error);
    }
}

TEST(PtyDriver, RunsAProgramAsAJobThatCanBeStoppedAndContinued) {
    Session s(ptytest::underJobControl({.argv = {"sleep", "60"}}));
    // The shell starts as the foreground group itself, with its own pid. A different group means
    // that the job has been given the terminal.
    ASSERT_TRUE(s.waitUntil([&] { return s.foregroundGroup() != s.pid(); }));
    const pid_t job = s.foregroundGroup();
    s.signalForeground(SIGTSTP);  // the job, not the shell
    ASSERT_TRUE(s.waitForText("JOB STOPPED")) << s.screen().dump();
    EXPECT_TRUE(s.screen().contains("Stopped"));
    EXPECT_EQ(s.foregroundGroup(), s.pid()) << "the shell has the terminal back";
    s.send("\r");  // fg
    // The job again, not the stty that the shell runs as a job of its own before fg.
    ASSERT_TRUE(s.waitUntil([&] { return s.foregroundGroup() == job; }));
    s.signalForeground(SIGTERM);
    ASSERT_TRUE(s.waitForExit());
    // The shell survives its job and passes the signal on as an exit code: 128 + 15 = 143, not a
    // bySignal status.
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(128 + SIGTERM));
}

TEST(PtyDriver, WaitsForTheEndWithoutReadingTheTerminal) {
    // 1 MB to the terminal, which holds far less: the program stays blocked in its write.
    Session s(shell("head -c 1000000 /dev/zero | tr '\\0' x; exit 3"));
    // The shell reaches exit 3 only when tr has written everything, so this wait has to run out.
    EXPECT_FALSE(s.waitForExitUnread(std::chrono::milliseconds(200)));
    EXPECT_EQ(s.output(), "");
    ASSERT_TRUE(s.waitForExit());  // reading lets it go on
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(3));
    // The output has no newlines, which the terminal would expand to two bytes each, so the count
    // is exact.
    EXPECT_EQ(s.output().size(), 1000000u);
}

TEST(PtyDriver, ReadsTheModesTheProgramLeftBehind) {
    Session same(shell("stty -echo; stty echo"));
    ASSERT_TRUE(same.waitForExit());
    EXPECT_TRUE(sameModes(same.modes(), same.initialModes())) << describeModes(same.modes());
    EXPECT_FALSE(isRawMode(same.initialModes()));

    Session raw(shell("stty raw -echo"));
    ASSERT_TRUE(raw.waitForExit());
    EXPECT_FALSE(sameModes(raw.modes(), raw.initialModes()));
    EXPECT_TRUE(isRawMode(raw.modes()));
    EXPECT_NE(describeModes(raw.modes()).find("-icanon"), std::string::npos);
    // The leading space matters: "icanon" alone would also match inside "-icanon".
    EXPECT_NE(describeModes(raw.initialModes()).find(" icanon"), std::string::npos);
}

TEST(PtyDriver, WaitsForRawModeAndResizesTheTerminal) {
    // dd holds the script between the two size reports until one byte arrives, so the second
    // report cannot run before the resize. Raw mode lets that byte through without a newline.
    Session s(
        shell("stty raw -echo; stty size; dd bs=1 count=1 2>/dev/null >/dev/null; "
              "stty size; stty sane"));
    ASSERT_TRUE(s.waitForRawMode());
    // Waiting for the first report before resizing makes sure that it shows the old size.
    ASSERT_TRUE(s.waitForText("25 80")) << s.screen().dump();
    s.resize(30, 100);
    EXPECT_EQ(s.screen().rows(), 30);
    s.send("x");
    ASSERT_TRUE(s.waitForText("30 100")) << s.screen().dump();
    ASSERT_TRUE(s.waitForExit());
}

TEST(PtyDriverFiles, RunsInTheGivenDirectoryWithTheGivenEnvironmentAndStreams) {
    const testsupport::ScratchDir dir("ptydriver");
    const std::string here = dir.path().string();
    // Words that no scratch directory's name can hold ("err" could: /tmp/ptydriverr...).
    Options o = shell("cat; echo \"[$FOO]\"; pwd; echo to-stderr >&2; echo to-stdout");
    o.cwd = here;
    o.setEnv("FOO", "bar").setEnv("FOO", "baz");
    o.stdinFile = dir.write("in.txt", "from file\n").string();
    o.stderrToPipe = true;
    Session s(o);
    ASSERT_TRUE(s.waitForExit());
    EXPECT_TRUE(s.screen().contains("from file"));
    EXPECT_TRUE(s.screen().contains("[baz]"));
    // The directory is on row 3, after the file's line and the variable's line.
    EXPECT_EQ(s.screen().find(here), (Position{3, 1})) << s.screen().dump();
    // A pipe passes the newline unchanged, where the terminal would have made it "\r\n".
    EXPECT_EQ(s.stderrText(), "to-stderr\n");
    EXPECT_FALSE(s.screen().contains("to-stderr")) << s.screen().dump();
    EXPECT_TRUE(s.screen().contains("to-stdout"));
}

TEST(PtyDriver, StandardOutputToAPipeLeavesTheTerminalReachable) {
    Options o = shell("echo to-pipe; echo to-tty >/dev/tty");
    o.stdoutToPipe = true;
    Session s(o);
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.stdoutText(), "to-pipe\n");
    EXPECT_TRUE(s.screen().contains("to-tty"));
    EXPECT_FALSE(s.screen().contains("to-pipe"));
}

TEST(PtyDriver, WithoutAControllingTerminalDevTtyCannotBeOpened) {
    // The failed redirection makes the subshell fail, which runs the second echo. The parentheses
    // put 2>/dev/null in force before /dev/tty is opened, so the shell's own error message stays
    // off the screen.
    Options o = shell("(echo x >/dev/tty) 2>/dev/null || echo no-tty");
    o.controllingTerminal = false;
    Session s(o);
    ASSERT_TRUE(s.waitForExit());
    EXPECT_TRUE(s.screen().contains("no-tty")) << s.screen().dump();
}

TEST(PtyDriver, StartsTheProgramWithTheGivenStandardStreamsClosed) {
    // Each closed stream is reported on one that is open (the terminal).
    const std::string script =
        "for fd in 0 1 2; do [ -e /proc/$$/fd/$fd ] || echo closed-$fd >/dev/tty; done";
    struct Case {
        std::vector<int> closed;
        const char* shown;
    };
    const Case cases[] = {{{0}, "closed-0"},
                          {{1, 2}, "closed-1 closed-2"},
                          // None on the terminal: what comes through /dev/tty is still taken in.
                          {{0, 1, 2}, "closed-0 closed-1 closed-2"},
                          {{}, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Options o = shell(script);
        o.closedStreams = c.closed;
        Session s(o);
        ASSERT_TRUE(s.waitForExit());
        std::string shown;
        // Three rows are enough, as the script prints at most one line for each of the three
        // streams.
        for (int row = 1; row <= 3; ++row) {
            const std::string text = trimmed(s.screen().row(row));
            // Joins the rows with single spaces, so closing 1 and 2 gives "closed-1 closed-2" and
            // closing none gives an empty string.
            if (!text.empty()) shown += (shown.empty() ? "" : " ") + text;
        }
        EXPECT_EQ(shown, c.shown) << s.screen().dump();
    }
    // Only 0, 1 and 2 are accepted. The exception differs from the std::runtime_error for a
    // program that cannot be run, and is not derived from it.
    EXPECT_THROW(Session({.argv = {"true"}, .closedStreams = {3}}), std::invalid_argument);
}

TEST(PtyDriver, SendsTheTerminalsRepliesOnToTheProgram) {
    // The script moves the cursor to row 5, column 9 and asks for its position. The answer, ESC [
    // 5 ; 9 R, is six bytes, hence count=6. It has no newline, so dd gets it only in raw mode, and
    // -echo keeps it from being shown as typed input.
    Session s(
        shell("stty raw -echo; printf '\\033[5;9H\\033[6n'; "
              "dd bs=1 count=6 2>/dev/null | od -An -c; stty sane"));
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.replies(), "\x1b[5;9R");
    // od -c prints the escape byte in octal and pads each character to four columns.
    EXPECT_TRUE(s.screen().contains("033   [   5   ;   9   R")) << s.screen().dump();
}

TEST(PtyDriver, ReportsAProgramThatCannotBeRun) {
    EXPECT_THROW(Session({.argv = {"/nonexistent/program"}}), std::runtime_error);
    EXPECT_THROW(Session({.argv = {"no-such-program-anywhere"}}), std::runtime_error);
    EXPECT_THROW(Session({.argv = {"true"}, .cwd = "/nonexistent/dir"}), std::runtime_error);
    EXPECT_THROW(Session({.argv = {"true"}, .stdinFile = "/nonexistent/file"}), std::runtime_error);
    // EXPECT_THROW does not show the message, so the same failure is caught by hand to check that
    // it names the step that failed. That something is thrown at all is covered by the same
    // options above.
    try {
        Session s({.argv = {"true"}, .cwd = "/nonexistent/dir"});
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("chdir"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace ptytest
