// The real programs on the terminals people have, end to end: 80x24 (one blank row left out),
// smaller terminals (the notice, and the last screen's text written out after the end), resizes
// between them, the colour modes that NO_COLOR, TERM and COLORTERM choose, the launcher's
// notice, a real tmux pane with its status line, GNU screen at its defaults (which erases in
// the terminal's own colours), and a terminal larger than the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sys/stat.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

const std::string kKeyBar =
    " [PgUp] = Previous Page \u2502 [PgDn] = Next Page \u2502 [Home] = Beginning \u2502 [End] = "
    "End";
const std::string kViewing = " Viewing file:  T.TXT";
const std::string kEscHint = "Press [Esc] to Quit";
const std::string kReport = "Out of string space in line 0 of module PAGER    at address ";
const std::string kReportPrompt = "Hit any key to return to system";

std::string lineText(int n) {
    return "Line " + std::to_string(n);
}

// "Line 1" .. "Line n", CR LF.
std::string lines(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += lineText(i) + "\r\n";
    return bytes;
}

// 1,000 lines of 60 bytes do not fit in the data area: the load ends with the error report.
std::string tooBig() {
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += std::string(60, 'y') + "\r\n";
    return bytes;
}

// 21 lines of 79 characters, then lines of three: a page change from long lines to short ones,
// which erases most of the page window.
std::string longThenShort() {
    std::string bytes;
    for (int i = 1; i <= 42; ++i)
        bytes += (i <= 21 ? std::string(79, 'w') : std::string("abc")) + "\r\n";
    return bytes;
}

// Where the cells of the header rows and the page window do not show their background (light
// grey, blue), the first of them; none when all do.
std::string wrongBackground(const ptytest::Screen& screen, int rows) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const int expected = row <= 3 ? kLightGrey : kBlue;
            const ptytest::Colour bg = screen.cell(row, column).bg;
            if (bg.isDefault || bg.pc() != expected)
                return "row " + std::to_string(row) + " column " + std::to_string(column);
        }
    }
    return "";
}

// A GNU screen session of the test's own (its sockets in the scratch directory, no start-up
// message, every other setting at its default), quit with everything in it when the object goes.
class GnuScreen {
  public:
    explicit GnuScreen(const ScratchDir& scratch)
        : dir_((scratch.path() / "screens").string()),
          name_("quillex-e2e-" + std::to_string(::getpid())) {
        ::mkdir(dir_.c_str(), 0700);  // screen wants its socket directory its owner's alone
        scratch.write("screenrc", "startup_message off\n");
        config_ = (scratch.path() / "screenrc").string();
    }
    ~GnuScreen() {
        const std::string quit =
            "SCREENDIR='" + dir_ + "' screen -S " + name_ + " -X quit >/dev/null 2>&1";
        [[maybe_unused]] const int ignored = std::system(quit.c_str());
    }
    GnuScreen(const GnuScreen&) = delete;
    GnuScreen& operator=(const GnuScreen&) = delete;

    // The options that run the shell command line `command` in a new session on the
    // pseudo-terminal.
    Options session(const std::string& command) const {
        Options o;
        o.argv = {"screen", "-c", config_, "-S", name_, "/bin/sh", "-c", command};
        o.setEnv("SCREENDIR", dir_);
        return o;
    }

  private:
    std::string dir_;
    std::string name_;
    std::string config_;
};

// The header rows as an 80-column terminal shows them, trailing blanks cut.
std::vector<std::string> header() {
    return {kKeyBar, kViewing + std::string(60 - kViewing.size(), ' ') + kEscHint, ""};
}

// The header, then lines first..last from row 4, blank rows up to `rows`.
std::vector<std::string> headerAndPage(int first, int last, int rows) {
    std::vector<std::string> shown = header();
    for (int n = first; n <= last; ++n)
        shown.push_back(lineText(n));
    shown.resize(static_cast<std::size_t>(rows));
    return shown;
}

// Whether each row of the screen, without its trailing blanks, starts with the expected text
// and is empty where that is empty.
bool showsRows(const ptytest::Screen& screen, const std::vector<std::string>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string shown = trimmed(screen.row(static_cast<int>(i) + 1));
        if (rows[i].empty() ? !shown.empty() : !shown.starts_with(rows[i])) return false;
    }
    return true;
}

class ScreensE2eTest : public testing::Test {
  protected:
    Options options(const std::string& name, int rows, int columns) {
        Options o = programOptions("pager", {"/X:", name}, scratch_.path().string());
        o.rows = rows;
        o.cols = columns;
        return o;
    }
    // The launcher on a 60x10 terminal, with an empty drive A: its prompt does not fit.
    Options launcherOptions() {
        scratch_.write("floppy/README", "");
        Options o = programOptions("launcher", {}, scratch_.path().string());
        o.rows = 10;
        o.cols = 60;
        o.setEnv("DESKTOP_DRIVE_A", (scratch_.path() / "floppy").string());
        return o;
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        scratch_.write(name, bytes);
    }
    // The error report awaits its key after a short pause that empties the type-ahead: the key
    // goes once the pause is over. (Keys pressed until the pager ended would be echoed by the
    // terminal given back, over the report.)
    static void pressUntilEnded(Session& s) {
        ASSERT_TRUE(waitForInputWait(s)) << s.screen().dump();
        s.send("k");
        expectEnded(s, ExitStatus::code(0));
    }

    ScratchDir scratch_{"screense2e"};
};

// On 80x24 the whole page is seen: rows 1 to 24 of the model, row 25 (blank) left out. The
// error report keeps its rows too.
TEST_F(ScreensE2eTest, EightyByTwentyFourShowsEveryRowThatHoldsText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string_view> keys;
        std::vector<std::string> rows;  // the terminal's 24 rows
    };
    std::vector<std::string> report = header();
    report.resize(24);
    report[4] = kReport;  // the report stands in rows 5 and 7 of the page window
    report[6] = kReportPrompt;
    const Case cases[] = {
        {"header and first page", lines(43), {}, headerAndPage(1, 21, 24)},
        {"PgDn", lines(43), {keys::kPageDown}, headerAndPage(22, 42, 24)},
        {"End", lines(43), {keys::kEnd}, headerAndPage(41, 43, 24)},
        {"End, then PgUp", lines(43), {keys::kEnd, keys::kPageUp}, headerAndPage(22, 42, 24)},
        {"error report", tooBig(), {}, report},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("T.TXT", c.bytes);
        Session s(options("t.txt", 24, 80));
        ASSERT_TRUE(s.waitForRawMode());
        for (std::string_view key : c.keys)
            s.send(key);
        EXPECT_TRUE(s.waitUntil([&] { return showsRows(s.screen(), c.rows); }))
            << s.screen().dump();
        // The colours are those of the model's rows: the header on light grey, the page blue.
        EXPECT_EQ(s.screen().cell(1, 1).bg.pc(), kLightGrey);
        EXPECT_EQ(s.screen().cell(3, 80).bg.pc(), kLightGrey);
        EXPECT_EQ(s.screen().cell(24, 80).bg.pc(), kBlue);
        EXPECT_FALSE(s.screen().contains("This screen is"));
        if (c.rows == report) {
            pressUntilEnded(s);
            // (The keys pressed after the end are echoed below it.)
            EXPECT_TRUE(showsRows(s.screen(), {report.begin(), report.begin() + 7}))
                << s.screen().dump();
        } else {
            s.send(keys::kEscape);
            expectEnded(s, ExitStatus::code(0));
        }
    }
}

// Below 80x24 the notice says what to do. What the pager's last screen says comes out as plain
// lines after the end: the not-found message, the error report, nothing after Esc.
TEST_F(ScreensE2eTest, SmallerTerminalsShowTheNoticeAndTheLastScreenAfterTheEnd) {
    const std::string notice = "This screen is 60x20; make the window at least 80x24, or";
    struct Case {
        const char* name;
        std::string file;  // the name given
        std::string bytes;
        bool startLarge;                 // starts on 80x25 and is made small while it runs
        bool keyWanted;                  // the pager waits for a key at the notice
        std::vector<std::string> after;  // the terminal's rows after the end
        int cursorRow;                   // where the shell's prompt comes (0: not looked at)
    };
    const Case cases[] = {
        {"Esc at the notice", "t.txt", lines(30), false, true, {"", ""}, 1},
        {"Esc after the terminal went small", "t.txt", lines(30), true, true, {"", ""}, 1},
        {"not found",
         "missing.txt",
         "",
         false,
         false,
         {"MISSING.TXT NOT FOUND!", "Make sure you have file name correct.", ""},
         3},
        {"error report", "t.txt", tooBig(), false, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("T.TXT", c.bytes);
        Session s(options(c.file, c.startLarge ? 25 : 20, c.startLarge ? 80 : 60));
        if (c.startLarge) {
            ASSERT_TRUE(s.waitForText(lineText(21))) << s.screen().dump();
            s.resize(20, 60);
        }
        if (c.keyWanted) {
            ASSERT_TRUE(s.waitForText(notice)) << s.screen().dump();
            EXPECT_EQ(trimmed(s.screen().row(2)), "press Esc to leave.");
            EXPECT_EQ(trimmed(s.screen().row(3)), "");
            if (c.bytes.size() > 1000) {
                pressUntilEnded(s);
            } else {
                s.send(keys::kEscape);
                expectEnded(s, ExitStatus::code(0));
            }
        } else {
            expectEnded(s, ExitStatus::code(0));
        }
        EXPECT_FALSE(s.screen().contains("This screen is")) << s.screen().dump();
        if (!c.after.empty()) {
            EXPECT_TRUE(showsRows(s.screen(), c.after)) << s.screen().dump();
            EXPECT_EQ(s.cursor().row, c.cursorRow);
        } else {
            // The report's rows as lines: the header's (the key bar takes two rows of 60), the
            // message and the prompt, each on rows of its own.
            EXPECT_TRUE(s.screen().contains("Viewing file:  T.TXT")) << s.screen().dump();
            const auto message = s.screen().find(kReport.substr(0, 40));
            const auto prompt = s.screen().find(kReportPrompt);
            ASSERT_TRUE(message && prompt) << s.screen().dump();
            EXPECT_EQ(message->col, 1);
            EXPECT_GT(prompt->row, message->row);
        }
        EXPECT_EQ(ptytest::unexpectedControls(s.output()), std::vector<std::string>{});
    }
}

// A file's bytes written out plainly are glyphs too, never the bytes themselves.
TEST_F(ScreensE2eTest, TheLastScreenWrittenOutHoldsGlyphsOnly) {
    // A name that starts a title sequence, with an 8-bit CSI in it.
    const std::string name = "\x1b]2;PWNED\x9b.txt";
    Session s(options(name, 20, 60));
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("\u2190]2;PWNED\u00a2.TXT NOT FOUND!")) << s.screen().dump();
    EXPECT_EQ(ptytest::unexpectedControls(s.output()), std::vector<std::string>{});
}

// From 80x24 to 80x25 the exact screen is drawn; back to 80x24, a row is left out again.
TEST_F(ScreensE2eTest, ResizesBetweenTwentyFourAndTwentyFiveRows) {
    writeFile("T.TXT", lines(43));
    Session s(options("t.txt", 24, 80));
    ASSERT_TRUE(s.waitForRawMode());
    s.send(keys::kPageDown);
    ASSERT_TRUE(s.waitUntil([&] { return showsRows(s.screen(), headerAndPage(22, 42, 24)); }))
        << s.screen().dump();
    s.resize(25, 80);
    ASSERT_TRUE(s.waitUntil([&] {
        return showsRows(s.screen(), headerAndPage(22, 42, 25)) &&
               s.screen().cell(25, 1).bg.pc() == kBlue && s.screen().cell(25, 80).bg.pc() == kBlue;
    })) << s.screen().dump();
    s.resize(24, 80);
    ASSERT_TRUE(s.waitUntil([&] { return showsRows(s.screen(), headerAndPage(22, 42, 24)); }))
        << s.screen().dump();
    s.send(keys::kHome);
    ASSERT_TRUE(s.waitUntil([&] { return showsRows(s.screen(), headerAndPage(1, 21, 24)); }))
        << s.screen().dump();
    s.send(keys::kEscape);
    expectEnded(s, ExitStatus::code(0));
}

// The colour modes, by the environment: the key bar (74h), the header (71h) and the page (1Fh).
TEST_F(ScreensE2eTest, ColourModesFollowTheEnvironment) {
    enum class Mode { kMonochrome, kAnsi, kCube, kRgb };
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> set;
        Mode mode;
    };
    const Case cases[] = {
        {"NO_COLOR", {{"NO_COLOR", "1"}, {"COLORTERM", "truecolor"}}, Mode::kMonochrome},
        {"NO_COLOR empty", {{"NO_COLOR", ""}}, Mode::kAnsi},
        {"xterm", {}, Mode::kAnsi},
        {"xterm-256color without COLORTERM", {{"TERM", "xterm-256color"}}, Mode::kCube},
        {"COLORTERM truecolor",
         {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}},
         Mode::kRgb},
    };
    struct Probe {
        int row, column;
        int fg, bg;  // PC colours
    };
    const Probe probes[] = {{1, 2, 4, 7}, {2, 2, 1, 7}, {4, 1, 15, 1}};
    constexpr int kAnsiIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    constexpr int kCubeIndex[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                    240, 63, 83, 87, 203, 207, 227, 231};
    writeFile("T.TXT", lines(5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o = options("t.txt", 25, 80);
        for (const auto& [name, value] : c.set)
            o.setEnv(name, value);
        Session s(o);
        ASSERT_TRUE(s.waitForText(lineText(5))) << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        for (const Probe& p : probes) {
            SCOPED_TRACE(testing::Message() << "row " << p.row << " column " << p.column);
            const ptytest::Cell cell = s.screen().cell(p.row, p.column);
            switch (c.mode) {
                case Mode::kMonochrome:
                    // Intensity as bold, a background as reverse video, no colour at all.
                    EXPECT_TRUE(cell.fg.isDefault && cell.bg.isDefault);
                    EXPECT_EQ(cell.bold, p.fg >= 8);
                    EXPECT_TRUE(cell.reverse);
                    break;
                case Mode::kAnsi:
                    EXPECT_TRUE(cell.fg.indexed && cell.bg.indexed);
                    EXPECT_EQ(cell.fg.index, kAnsiIndex[p.fg]);
                    EXPECT_EQ(cell.bg.index, kAnsiIndex[p.bg]);
                    break;
                case Mode::kCube:
                    EXPECT_TRUE(cell.fg.indexed && cell.bg.indexed);
                    EXPECT_EQ(cell.fg.index, kCubeIndex[p.fg]);
                    EXPECT_EQ(cell.bg.index, kCubeIndex[p.bg]);
                    break;
                case Mode::kRgb:
                    EXPECT_FALSE(cell.fg.indexed || cell.bg.indexed);
                    EXPECT_EQ(cell.fg.pc(), p.fg);
                    EXPECT_EQ(cell.bg.pc(), p.bg);
                    break;
            }
            EXPECT_FALSE(cell.blink);
        }
        // Light grey on black, after Esc: plain in monochrome.
        s.send(keys::kEscape);
        expectEnded(s, ExitStatus::code(0));
        const ptytest::Cell cleared = s.screen().cell(10, 10);
        EXPECT_EQ(cleared.reverse || cleared.bold, false);
    }
}

// The launcher's prompt needs 68x12. On a smaller terminal a notice says so and that any key
// goes on; the prompt comes back when the terminal is large enough.
TEST_F(ScreensE2eTest, TheLaunchersNoticeAndItsPromptAfterAResize) {
    Session s(launcherOptions());
    ASSERT_TRUE(s.waitForText("This screen is 60x10; make the window at least 68x12, or"))
        << s.screen().dump();
    EXPECT_EQ(trimmed(s.screen().row(2)), "press any key when ready to go on.");
    EXPECT_FALSE(s.screen().contains("PLEASE INSERT"));
    s.resize(24, 80);
    ASSERT_TRUE(s.waitForText("Press any key when ready to go on...")) << s.screen().dump();
    EXPECT_EQ(s.screen().text(1, 13, 37), "PLEASE INSERT THE QUILLEX SYSTEM DISK");
    EXPECT_TRUE(s.screen().cell(1, 13).bold);
    EXPECT_EQ(s.screen().text(12, 13, 36), "Press any key when ready to go on...");
    EXPECT_FALSE(s.screen().contains("This screen is"));
    s.resize(10, 60);
    ASSERT_TRUE(s.waitForText("This screen is 60x10")) << s.screen().dump();
    scratch_.write("floppy/ENGINE.PDM", "#!/bin/sh\necho ENGINE RAN\n");
    std::filesystem::permissions(scratch_.path() / "floppy/ENGINE.PDM",
                                 std::filesystem::perms::owner_all);
    s.send("x");
    expectEnded(s, ExitStatus::code(0));
    EXPECT_TRUE(s.screen().contains("ENGINE RAN")) << s.screen().dump();
    EXPECT_FALSE(s.screen().contains("This screen is")) << s.screen().dump();
}

// The launcher ending at the notice (here its keyboard input ends) writes the prompt's text out
// as lines after the terminal is restored.
TEST_F(ScreensE2eTest, TheLauncherEndingAtTheNoticeWritesThePromptsText) {
    scratch_.write("empty", "");
    Options o = launcherOptions();
    o.stdinFile = (scratch_.path() / "empty").string();
    Session s(o);
    expectEnded(s, ExitStatus::code(1));
    std::string rule;
    for (int i = 0; i < 56; ++i)
        rule += "\u2550";
    EXPECT_TRUE(showsRows(s.screen(), {"PLEASE INSERT THE QUILLEX SYSTEM DISK", rule,
                                       "Please remove the DeskMate STARTUP disk from",
                                       "drive A. Insert the Quillex SYSTEM disk in its", "place.",
                                       "Press any key when ready to go on..."}))
        << s.screen().dump();
    EXPECT_FALSE(s.screen().contains("This screen is")) << s.screen().dump();
}

// A signal from outside at the notice ends the launcher as the end of its input does: the notice
// erased, the prompt's text written out as lines, and the cursor on a fresh line below them.
TEST_F(ScreensE2eTest, ASignalAtTheLaunchersNoticeWritesThePromptsText) {
    std::string rule;
    for (int i = 0; i < 56; ++i)
        rule += "\u2550";
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(signalNumber));
        Session s(launcherOptions());
        ASSERT_TRUE(s.waitForText("This screen is 60x10")) << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        s.signal(signalNumber);
        expectEnded(s, ExitStatus::bySignal(signalNumber));
        EXPECT_TRUE(showsRows(s.screen(), {"PLEASE INSERT THE QUILLEX SYSTEM DISK", rule,
                                           "Please remove the DeskMate STARTUP disk from",
                                           "drive A. Insert the Quillex SYSTEM disk in its",
                                           "place.", "Press any key when ready to go on...", ""}))
            << s.screen().dump();
        EXPECT_FALSE(s.screen().contains("This screen is")) << s.screen().dump();
        EXPECT_EQ(s.cursor().row, 7);
        EXPECT_EQ(s.cursor().col, 1);
    }
}

// At its smallest size, 68x12, the prompt's last line is the terminal's last row: a line feed
// typed there (Ctrl-J) is echoed without scrolling the prompt. The engine then runs from a fresh
// line below it, which scrolls the prompt by that one line only.
TEST_F(ScreensE2eTest, TheLaunchersEchoedLineFeedDoesNotScrollItsSmallestTerminal) {
    Options o = launcherOptions();
    o.rows = 12;
    o.cols = 68;
    Session s(o);
    const std::string prompt = "Press any key when ready to go on...";
    ASSERT_TRUE(s.waitForText(prompt)) << s.screen().dump();
    ASSERT_TRUE(s.waitForRawMode());
    EXPECT_EQ(s.screen().text(12, 13, 36), prompt);
    scratch_.write("floppy/ENGINE.PDM", "#!/bin/sh\nprintf 'ENGINE RAN'\n");
    std::filesystem::permissions(scratch_.path() / "floppy/ENGINE.PDM",
                                 std::filesystem::perms::owner_all);
    s.send(keys::ctrl('j'));
    expectEnded(s, ExitStatus::code(0));
    EXPECT_EQ(trimmed(s.screen().row(11)), std::string(12, ' ') + prompt) << s.screen().dump();
    EXPECT_EQ(trimmed(s.screen().row(12)), "ENGINE RAN");
    EXPECT_EQ(s.screen().text(1, 13, 1), "\u2550");  // the rule, from row 2
}

// A real tmux on an 80x25 terminal: its status line takes the last row, so the pager gets a
// pane of 80x24. The key bar stands on the pane's first row, the page's last line on its last,
// the page keys work, and Esc ends the pager.
TEST_F(ScreensE2eTest, InsideTmuxWithItsStatusLine) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    writeFile("T.TXT", lines(43));
    const ptytest::TmuxServer tmux;
    Options o = tmux.session("'" + programPath("pager") + "' /X: t.txt; echo ENDED $?; sleep 60");
    o.cwd = scratch_.path().string();
    Session s(o);
    const std::vector<std::string> first = headerAndPage(1, 21, 24);
    ASSERT_TRUE(s.waitUntil([&] { return showsRows(s.screen(), first); })) << s.screen().dump();
    EXPECT_FALSE(trimmed(s.screen().row(25)).empty());  // tmux's status line
    EXPECT_EQ(s.screen().cell(4, 1).bg.pc(), kBlue);
    s.send(keys::kPageDown);
    const std::vector<std::string> second = headerAndPage(22, 42, 24);
    EXPECT_TRUE(s.waitUntil([&] { return showsRows(s.screen(), second); })) << s.screen().dump();
    s.send(keys::kEscape);
    EXPECT_TRUE(s.waitForText("ENDED 0")) << s.screen().dump();
}

// The pager on its page of long lines in a multiplexer's session, then PgDn to short ones:
// every cell of the page window blue on both pages, then Esc; the caller reads what follows.
void pageFromLongToShortInColour(Session& s) {
    ASSERT_TRUE(s.waitUntil([&] { return trimmed(s.screen().row(24)) == std::string(79, 'w'); }))
        << s.screen().dump();
    EXPECT_TRUE(s.waitUntil([&] { return wrongBackground(s.screen(), 25).empty(); }))
        << wrongBackground(s.screen(), 25);
    s.send(keys::kPageDown);
    ASSERT_TRUE(s.waitUntil([&] { return trimmed(s.screen().row(24)) == "abc"; }))
        << s.screen().dump();
    EXPECT_TRUE(s.waitUntil([&] { return wrongBackground(s.screen(), 25).empty(); }))
        << wrongBackground(s.screen(), 25);
    s.send(keys::kEscape);
}

// GNU screen at its defaults erases in the terminal's own colours (defbce off, TERM=screen
// without bce): the blanks of the header and the page window still come out grey and blue,
// column 80 after a line of 79 characters and every cell of a page change from long lines to
// short ones included; after Esc the screen is in the terminal's own colours.
TEST_F(ScreensE2eTest, InsideGnuScreenAtItsDefaults) {
    if (std::system("command -v screen >/dev/null 2>&1") != 0) GTEST_SKIP() << "no screen";
    writeFile("T.TXT", longThenShort());
    const GnuScreen screen(scratch_);
    Options o = screen.session("'" + programPath("pager") + "' /X: t.txt; echo ENDED $?; sleep 60");
    o.cwd = scratch_.path().string();
    Session s(o);
    pageFromLongToShortInColour(s);
    if (testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(s.waitForText("ENDED 0")) << s.screen().dump();
    EXPECT_TRUE(s.screen().cell(10, 10).bg.isDefault);
}

// tmux erases in the colours set whatever its entry says (TERM=screen there, without bce): the
// pager erases there, and the page change from long lines to short ones comes out blue.
TEST_F(ScreensE2eTest, InsideTmuxErasesComeOutInColour) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    writeFile("T.TXT", longThenShort());
    const ptytest::TmuxServer tmux;
    Options o = tmux.session("'" + programPath("pager") + "' /X: t.txt; echo ENDED $?; sleep 60");
    o.cwd = scratch_.path().string();
    o.rows = 26;  // a pane of 80x25 above the status line
    Session s(o);
    pageFromLongToShortInColour(s);
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(s.waitForText("ENDED 0")) << s.screen().dump();
}

// Line n of a file of lines that fill all 80 columns: its number, then its own letter.
std::string fullLine(int n) {
    std::string line = std::to_string(n) + " ";
    line.resize(80, static_cast<char>('a' + n % 26));
    return line;
}

// Where a terminal wraps at the next glyph after its last column, the pager lets such rows run
// on into the next: every row of the first page and of the next holds its line exactly, on a
// blue background, in libvterm (25 and 24 rows), a tmux pane (80x25 and 80x24) and GNU screen
// at its defaults.
TEST_F(ScreensE2eTest, FullRowsRunOnInEveryTerminal) {
    const bool haveTmux = std::system("command -v tmux >/dev/null 2>&1") == 0;
    const bool haveScreen = std::system("command -v screen >/dev/null 2>&1") == 0;
    std::string bytes;
    for (int n = 1; n <= 60; ++n)
        bytes += fullLine(n) + "\r\n";
    writeFile("T.TXT", bytes);
    const std::string command = "'" + programPath("pager") + "' /X: t.txt; echo ENDED $?; sleep 60";
    const ptytest::TmuxServer tmux;
    const GnuScreen screen(scratch_);
    struct Case {
        const char* name;
        bool runs;
        Options options;
        int rows;  // the pager's terminal
    };
    Options tmux25 = tmux.session(command);
    tmux25.rows = 26;  // a pane of 80x25 above the status line
    const Case cases[] = {
        {"libvterm, 25 rows", true, options("t.txt", 25, 80), 25},
        {"libvterm, 24 rows", true, options("t.txt", 24, 80), 24},
        {"tmux, a pane of 80x25", haveTmux, tmux25, 25},
        {"tmux, a pane of 80x24", haveTmux, tmux.session(command), 24},
        {"GNU screen", haveScreen, screen.session(command), 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.runs) continue;
        Options o = c.options;
        o.cwd = scratch_.path().string();
        Session s(o);
        for (const int first : {1, 22}) {
            SCOPED_TRACE(testing::Message() << "the page from line " << first);
            if (first != 1) s.send(keys::kPageDown);
            const auto showsPage = [&] {
                for (int n = first; n < first + 21; ++n) {
                    if (s.screen().row(4 + n - first) != fullLine(n)) return false;
                }
                return true;
            };
            // A multiplexer may draw the rows before the blanks' colours: both are waited for.
            EXPECT_TRUE(s.waitUntil([&] {
                return showsPage() && wrongBackground(s.screen(), c.rows).empty();
            })) << s.screen().dump()
                << wrongBackground(s.screen(), c.rows);
            EXPECT_EQ(trimmed(s.screen().row(1)), kKeyBar);
        }
        s.send(keys::kEscape);
        if (o.argv[0] == programPath("pager")) {
            expectEnded(s, ExitStatus::code(0));
        } else {  // the multiplexer's shell says how the pager ended
            EXPECT_TRUE(s.waitForText("ENDED 0")) << s.screen().dump();
        }
    }
}

// Whether every cell of the terminal outside the 80x25 screen is a blank in the terminal's own
// colours.
bool blankOutside(const ptytest::Screen& screen) {
    for (int row = 1; row <= screen.rows(); ++row) {
        for (int column = row <= 25 ? 81 : 1; column <= screen.cols(); ++column) {
            const ptytest::Cell cell = screen.cell(row, column);
            if (cell.text != " " || !cell.bg.isDefault) return false;
        }
    }
    return true;
}

// The terminals larger than the screen: in both dimensions, and in one only.
struct LargerTerminal {
    int rows, columns;
};
constexpr LargerTerminal kLargerTerminals[] = {{30, 100}, {25, 100}, {40, 80}};

// On a terminal larger than 80x25 what lies outside the screen is blank while the pager runs
// and after it ends, the shell's earlier output there included, and the shell goes on below
// the not-found message, in the terminal's own colours.
TEST_F(ScreensE2eTest, ALargerTerminalIsBlankOutsideTheScreen) {
    writeFile("T.TXT", lines(43));
    for (const char* name : {"t.txt", "missing.txt"}) {
        SCOPED_TRACE(name);
        Options o = options(name, 30, 100);
        const std::string pager = "'" + programPath("pager") + "' /X: " + name;
        o.argv = {
            "/bin/sh", "-c",
            "for i in $(seq 40); do echo shell output $i; done; " + pager + "; echo ENDED $?"};
        Session s(o);
        if (std::string(name) == "t.txt") {
            ASSERT_TRUE(s.waitForText(lineText(21))) << s.screen().dump();
            EXPECT_TRUE(blankOutside(s.screen())) << s.screen().dump();
            s.send(keys::kEscape);
        }
        ASSERT_TRUE(s.waitForText("ENDED 0")) << s.screen().dump();
        EXPECT_FALSE(s.screen().contains("shell output")) << s.screen().dump();
        EXPECT_TRUE(blankOutside(s.screen())) << s.screen().dump();
    }
}

// What another program writes outside the screen (here the test, through the terminal the
// pager has open) goes at the next resize, on a terminal larger in one dimension or in both.
TEST_F(ScreensE2eTest, ALargerTerminalIsBlankOutsideTheScreenAfterAResize) {
    writeFile("T.TXT", lines(43));
    for (const LargerTerminal& size : kLargerTerminals) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        Session s(options("t.txt", size.rows, size.columns));
        ASSERT_TRUE(s.waitForText(lineText(21))) << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        // Beyond the screen's last row, or its last column.
        const std::string at = size.rows > 25 ? "\x1b[" + std::to_string(size.rows) + ";1H"
                                              : "\x1b[2;" + std::to_string(size.columns - 5) + "H";
        const std::string terminal = "/proc/" + std::to_string(s.pid()) + "/fd/1";
        std::ofstream(terminal) << at << "STALE";
        ASSERT_TRUE(s.waitForText("STALE")) << s.screen().dump();
        s.resize(size.rows + (size.rows > 25 ? 1 : 0), size.columns + (size.columns > 80 ? 1 : 0));
        ASSERT_TRUE(s.waitUntil([&] { return blankOutside(s.screen()); })) << s.screen().dump();
        EXPECT_TRUE(s.screen().contains(lineText(21))) << s.screen().dump();
        s.send(keys::kEscape);
        expectEnded(s, ExitStatus::code(0));
    }
}

// Stopped, the pager gives the terminal to the shell, which writes below the screen and, on a
// wider terminal, to the right of it; continued, the pager shows its screen with the terminal
// blank outside it, whether it is larger in one dimension or in both.
TEST_F(ScreensE2eTest, ALargerTerminalIsBlankOutsideTheScreenAfterAStop) {
    writeFile("T.TXT", lines(43));
    for (const LargerTerminal& size : kLargerTerminals) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        Session s(ptytest::underJobControl(options("t.txt", size.rows, size.columns)));
        ASSERT_TRUE(s.waitForText(lineText(21))) << s.screen().dump();
        ASSERT_TRUE(s.waitForRawMode());
        s.signalForeground(SIGTSTP);
        ASSERT_TRUE(s.waitForText("JOB STOPPED")) << s.screen().dump();
        // A line typed at the shell, echoed past the screen's last column.
        const std::size_t echoed = s.output().size();
        s.send(std::string(95, 'x'));
        ASSERT_TRUE(s.waitForOutput(std::string(95, 'x'), echoed)) << s.screen().dump();
        s.send("\r");
        ASSERT_TRUE(s.waitUntil([&] {
            return !s.screen().contains("JOB STOPPED") && s.screen().contains(lineText(21)) &&
                   blankOutside(s.screen());
        })) << s.screen().dump();
        EXPECT_FALSE(s.screen().contains("Stopped")) << s.screen().dump();
        s.send(keys::kEscape);
        expectEnded(s, ExitStatus::code(0));
    }
}

}  // namespace
