// The pager's console end to end: console_probe in a pseudo-terminal, its screen read back cell
// by cell. Glyphs and colours in both colour modes, escape bytes kept harmless, the bell, the
// terminal given back on every way out, smaller terminals, keys typed ahead, and redirected
// standard input and output.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "platform/terminal/cp437.h"
#include "tests/e2e.h"

namespace {

using ptytest::withoutOwnSequences;  // the console's own sequences: CUP, CUF, SGR, ED, EL, ECH,
                                     // DECTCEM

Options probe(std::vector<std::string> arguments) {
    Options options;
    options.argv = {ptytest::helperPath("console_probe")};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    return options;
}

void expectRestored(const Session& s) {
    EXPECT_TRUE(ptytest::sameModes(s.modes(), s.initialModes()))
        << ptytest::describeModes(s.modes())
        << "\nbefore: " << ptytest::describeModes(s.initialModes());
    EXPECT_TRUE(s.cursor().visible);
}

// Ends the probe with a key and checks the normal end.
void endWithKey(Session& s, std::string_view key = "x") {
    s.send(key);
    ASSERT_TRUE(s.waitForExit()) << s.screen().dump();
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    expectRestored(s);
}

bool isControl(int byte) {
    return byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31);
}

TEST(ConsoleE2eTest, TerminalShowsTheModelCellForCellInBothColourModes) {
    struct Colours {
        int foreground, background;
    };
    constexpr Colours kColours[] = {{7, 0}, {15, 1}, {1, 7}, {4, 7}};  // 07h 1Fh 71h 74h
    for (const bool trueColour : {false, true}) {
        SCOPED_TRACE(trueColour ? "COLORTERM=truecolor" : "16 colours");
        Options options = probe({"glyphs"});
        if (trueColour) options.setEnv("COLORTERM", "truecolor");
        Session s(options);
        ASSERT_TRUE(s.waitForText("READY")) << s.screen().dump();
        for (int a = 0; a < 4; ++a) {
            for (int part = 0; part < 4; ++part) {
                const int row = a * 4 + part + 1;
                for (int i = 0; i < 64; ++i) {
                    const int byte = isControl(part * 64 + i) ? '.' : part * 64 + i;
                    const ptytest::Cell cell = s.screen().cell(row, i + 1);
                    SCOPED_TRACE(testing::Message() << "row " << row << " byte " << byte);
                    EXPECT_EQ(cell.text, platform::glyphUtf8(static_cast<std::uint8_t>(byte)));
                    EXPECT_EQ(cell.fg.pc(), kColours[a].foreground);
                    EXPECT_EQ(cell.bg.pc(), kColours[a].background);
                    EXPECT_EQ(cell.fg.indexed, !trueColour);
                    EXPECT_FALSE(cell.bold || cell.blink || cell.underline || cell.reverse);
                    if (HasFailure()) return;
                }
            }
        }
        // Cells the program cleared but never wrote keep the colours of the clear, explicitly.
        EXPECT_EQ(s.screen().cell(25, 80).bg.pc(), kBlack);
        EXPECT_FALSE(s.screen().cell(25, 80).bg.isDefault);
        endWithKey(s);
    }
}

TEST(ConsoleE2eTest, EscapeBytesShowAsGlyphsAndNeverReachTheTerminal) {
    Session s(probe({"glyphs"}));
    ASSERT_TRUE(s.waitForText("READY")) << s.screen().dump();
    const std::string printed =
        "\x1b]0;TITLE\x1b\\\x1b[31mRED\x1b[2J\x1b[?1049h\x1b]52;c;QUJD\x1b\\";
    const std::string shown = std::regex_replace(printed, std::regex("\x1b"), "\u2190");
    EXPECT_EQ(s.screen().text(17, 1, static_cast<int>(printed.size())), shown);
    const std::string rest = withoutOwnSequences(s.output());
    EXPECT_EQ(rest.find('\x1b'), std::string::npos);
    EXPECT_EQ(s.replies(), "");  // nothing was asked of the terminal
    EXPECT_EQ(s.screen().cell(17, 17).text, "R");
    EXPECT_EQ(s.screen().cell(17, 17).fg.pc(), kLightGrey);  // not red: the sequence did nothing
    endWithKey(s);
}

TEST(ConsoleE2eTest, TheBellIsOneByteSeven) {
    Session s(probe({"bell"}));
    ASSERT_TRUE(s.waitForText("BELL DONE")) << s.screen().dump();
    EXPECT_EQ(s.countInOutput("\a"), 1u);
    EXPECT_EQ(s.screen().bellCount(), 1);
    endWithKey(s);
}

TEST(ConsoleE2eTest, TheEndLeavesTheScreenAndPutsTheCursorAtTheModelsCursor) {
    Session s(probe({"wait"}));
    ASSERT_TRUE(s.waitForText("MARK")) << s.screen().dump();
    EXPECT_FALSE(s.cursor().visible);
    endWithKey(s);
    EXPECT_TRUE(s.screen().contains("READY"));
    EXPECT_EQ(s.screen().cell(1, 1).bg.pc(), kBlue);
    EXPECT_EQ(s.cursor().row, 25);  // just after "MARK" in column 79: column 80 read as 80
    EXPECT_EQ(s.cursor().col, 79);
}

TEST(ConsoleE2eTest, TerminalModesAreRestoredOnEveryWayOut) {
    {
        SCOPED_TRACE("a signal from outside");
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            Session s(probe({"wait"}));
            ASSERT_TRUE(s.waitForText("MARK"));
            ASSERT_TRUE(s.waitForRawMode());
            s.signal(signalNumber);
            ASSERT_TRUE(s.waitForExit());
            EXPECT_EQ(s.exitStatus(), ExitStatus::bySignal(signalNumber));
            expectRestored(s);
        }
    }
    {
        SCOPED_TRACE("the end of redirected input");
        const ScratchDir dir("consolee2e");
        Options options = probe({"keys"});
        options.stdinFile = dir.write("input", "ab").string();
        Session s(options);
        ASSERT_TRUE(s.waitForExit()) << s.screen().dump();
        EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
        expectRestored(s);
    }
    {
        SCOPED_TRACE("the error report");
        Session s(probe({"report"}));
        ASSERT_TRUE(s.waitForText("READY"));
        s.send("k");
        ASSERT_TRUE(s.waitForText("Hit any key to return to system")) << s.screen().dump();
        EXPECT_TRUE(s.screen().contains("Overflow in line 0 of module PROBE    at address"));
        // The report empties the type-ahead after a pause: the key goes once it is over.
        ASSERT_TRUE(waitForInputWait(s)) << s.screen().dump();
        s.send("z");
        ASSERT_TRUE(s.waitForExit());
        EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
        expectRestored(s);
        EXPECT_TRUE(s.screen().contains("READY"));  // the screen stays under the report
    }
}

TEST(ConsoleE2eTest, ASmallerTerminalShowsANoticeAndTheScreenComesBack) {
    Session s(probe({"wait"}));
    ASSERT_TRUE(s.waitForText("MARK")) << s.screen().dump();
    s.resize(23, 80);
    ASSERT_TRUE(s.waitForText(
        "This screen is 80x23; make the window at least 80x24, or press Esc to leave."))
        << s.screen().dump();
    EXPECT_FALSE(s.screen().contains("READY"));
    s.resize(25, 100);
    ASSERT_TRUE(s.waitForText("MARK")) << s.screen().dump();
    EXPECT_TRUE(s.screen().contains("READY"));
    EXPECT_FALSE(s.screen().contains("This screen is"));
    EXPECT_EQ(s.screen().cell(25, 1).bg.pc(), kBlue);
    endWithKey(s);
}

// 24 rows show every row that holds text: here row 25's marker, with a blank row left out.
TEST(ConsoleE2eTest, TwentyFourRowsShowTheMarkerOfRow25) {
    Session s(probe({"wait"}));
    ASSERT_TRUE(s.waitForText("MARK")) << s.screen().dump();
    // (The emulator itself moves its rows up one as it shrinks; the redraw puts them back.)
    s.resize(24, 80);
    ASSERT_TRUE(s.waitUntil([&] {
        return s.screen().text(1, 1, 5) == "READY" && s.screen().text(24, 75, 4) == "MARK";
    })) << s.screen().dump();
    EXPECT_FALSE(s.screen().contains("This screen is"));
    endWithKey(s);
}

TEST(ConsoleE2eTest, StartingOnASmallTerminalShowsOnlyTheNotice) {
    Options options = probe({"wait"});
    options.rows = 20;
    options.cols = 60;
    Session s(options);
    ASSERT_TRUE(s.waitForText("This screen is 60x20; make the window at least 80x24, or"))
        << s.screen().dump();
    EXPECT_EQ(s.screen().text(2, 1, 19), "press Esc to leave.");
    s.resize(25, 80);
    ASSERT_TRUE(s.waitForText("MARK")) << s.screen().dump();
    endWithKey(s);
}

TEST(ConsoleE2eTest, KeysTypedWhileBusyComeOutLaterInOrder) {
    Session s(probe({"keys", "busy"}));
    ASSERT_TRUE(s.waitForText("READY")) << s.screen().dump();
    s.send(std::string(keys::kPageDown) + "a" + std::string(keys::kF1) + std::string(keys::kHome) +
           keys::ctrl('c'));
    ASSERT_TRUE(s.waitForText("KEY 5:")) << s.screen().dump();
    EXPECT_EQ(s.screen().text(2, 1, 12), "KEY 1: 00 51");
    EXPECT_EQ(s.screen().text(3, 1, 9), "KEY 2: 61");
    EXPECT_EQ(s.screen().text(4, 1, 12), "KEY 3: 00 3B");
    EXPECT_EQ(s.screen().text(5, 1, 12), "KEY 4: 00 47");
    EXPECT_EQ(s.screen().text(6, 1, 9), "KEY 5: 03");  // Ctrl-C is a key, not a signal
    s.send(keys::kEscape);                             // alone: after its wait time it is Esc
    ASSERT_TRUE(s.waitForText("KEY 6: 1B")) << s.screen().dump();
    endWithKey(s, "q");
}

TEST(ConsoleE2eTest, RedirectedInputGivesOneByteAPollAndItsEndEndsTheProgram) {
    const ScratchDir dir("consolee2e");
    Options options = probe({"keys"});
    options.stdinFile = dir.write("input", std::string("a\xFE\0\x1b", 4)).string();
    Session s(options);
    ASSERT_TRUE(s.waitForExit()) << s.screen().dump();
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    EXPECT_EQ(s.screen().text(1, 1, 5), "READY");
    EXPECT_EQ(s.screen().text(2, 1, 9), "KEY 1: 61");
    EXPECT_EQ(s.screen().text(3, 1, 9), "KEY 2: FE");
    EXPECT_EQ(s.screen().text(4, 1, 9), "KEY 3: 00");
    EXPECT_EQ(s.screen().text(5, 1, 9), "KEY 4: 1B");
    EXPECT_EQ(s.screen().text(6, 1, 4), "    ");
    EXPECT_EQ(s.cursor().row, 6);  // the screen and cursor as the last poll left them
    expectRestored(s);
}

// Standard input a pipe whose writer gives one byte at a time: each read of one byte is a key,
// not the end; only the pipe's end is.
TEST(ConsoleE2eTest, RedirectedInputOfOneByteAReadGivesAKeyEach) {
    const ScratchDir dir("consolee2e");
    HeldFifo fifo(dir.path() / "input", "");
    Options options = probe({"keys"});
    options.stdinFile = (dir.path() / "input").string();
    Session s(options);
    ASSERT_TRUE(s.waitForText("READY")) << s.screen().dump();
    fifo.write("x");
    ASSERT_TRUE(s.waitForText("KEY 1: 78")) << s.screen().dump();
    fifo.write("y");
    ASSERT_TRUE(s.waitForText("KEY 2: 79")) << s.screen().dump();
    EXPECT_TRUE(s.running());
    fifo.close();
    ASSERT_TRUE(s.waitForExit()) << s.screen().dump();
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    EXPECT_FALSE(s.screen().contains("KEY 3"));
    expectRestored(s);
}

// Standard input a pipe, the screen the terminal: a resize while the console waits for the
// pipe's next byte is seen at once, and the wait uses no CPU before it or after it.
TEST(ConsoleE2eTest, RedirectedInputStillSeesAResizeAndWaitsWithoutSpinning) {
    const ScratchDir dir("consolee2e");
    HeldFifo fifo(dir.path() / "input", "");
    Options options = probe({"wait"});
    options.stdinFile = (dir.path() / "input").string();
    Session s(options);
    ASSERT_TRUE(s.waitForText("MARK")) << s.screen().dump();
    // While the test itself is busy for a while, the waiting probe uses next to no CPU (a wait
    // that spins would use about as much as the test).
    constexpr double kBusy = 0.5;
    const auto idle = [&] {
        const std::optional<double> used = testsupport::cpuSecondsWhileBusy(s.pid(), kBusy);
        EXPECT_TRUE(used.has_value());
        return used.value_or(kBusy) < kBusy / 4;
    };
    EXPECT_TRUE(idle());
    s.resize(20, 60);
    ASSERT_TRUE(s.waitForText("This screen is 60x20; make the window at least 80x24, or"))
        << s.screen().dump();
    EXPECT_TRUE(idle());
    s.resize(25, 80);
    ASSERT_TRUE(s.waitForText("MARK")) << s.screen().dump();
    EXPECT_TRUE(idle());
    fifo.write("x");
    ASSERT_TRUE(s.waitForExit()) << s.screen().dump();
    EXPECT_EQ(s.exitStatus(), ExitStatus::code(0));
    expectRestored(s);
}

TEST(ConsoleE2eTest, RedirectedOutputGetsThePrintedTextAndTheTerminalTheRest) {
    for (const bool controllingTerminal : {true, false}) {
        SCOPED_TRACE(controllingTerminal ? "with /dev/tty" : "without /dev/tty");
        Options options = probe({"print"});
        options.stdoutToPipe = true;
        options.controllingTerminal = controllingTerminal;
        Session s(options);
        ASSERT_TRUE(s.waitUntil([&] { return s.stdoutText().size() >= 12; }));
        EXPECT_EQ(s.stdoutText(), "Hello\r\nAB\r\n\a");
        if (controllingTerminal) {
            // Clearing and colours act on the terminal; the text does not go there.
            ASSERT_TRUE(s.waitUntil([&] { return s.screen().cell(25, 80).bg.pc() == kBlue; }));
            EXPECT_FALSE(s.screen().contains("Hello"));
        } else {
            EXPECT_EQ(withoutOwnSequences(s.output()), "");
        }
        ASSERT_TRUE(s.waitForRawMode());
        endWithKey(s);
    }
}

}  // namespace
