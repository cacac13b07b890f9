// The console object on the model alone: scripted keys and their end, beeps, redirected
// standard output, the error report, the command tail.
#include "pager/console.h"

#include <gtest/gtest.h>

#include "pager/errors.h"

namespace pager {
namespace {

using Kind = ConsoleEvent::Kind;

// Drives a console with no terminal behind it and checks what it recorded: polls take the scripted
// key texts in order, while beeps, keys and output bytes collect in the console and are read back
// together with the screen model. Each test makes its own console, so nothing carries over. The
// PgDn text is given its length because it begins with a zero byte, where a plain C string would
// end.
const Text kPgDn("\0Q", 2);

TEST(ConsoleTest, ScriptedKeysComeOutInOrderAndTheirEndEndsTheProgram) {
    Console console = Console::scripted({{"a", "", kPgDn, "\x1b"}, {}, true});
    EXPECT_EQ(console.pollKeyboard(), "a");
    EXPECT_EQ(console.pollKeyboard(), "");  // no key waiting
    // The wait takes no key: the next poll still returns the third text.
    console.waitForKeyboard();
    EXPECT_EQ(console.pollKeyboard(), kPgDn);
    EXPECT_EQ(console.pollKeyboard(), "\x1b");
    EXPECT_THROW(console.pollKeyboard(), ProgramEnd);
    // Five polls leave three events: the empty one and the one that meets the end of input record
    // nothing.
    const std::vector<ConsoleEvent> expected = {
        {Kind::Key, "a"}, {Kind::Key, kPgDn}, {Kind::Key, "\x1b"}};
    EXPECT_EQ(console.events(), expected);
}

TEST(ConsoleTest, BeepsAndPrintedBellsAreRecordedInOrder) {
    Console console = Console::scripted({{"x"}, {}, true});
    console.setWholeScreenWindow();
    console.beep();
    console.pollKeyboard();
    // The bell byte counts as a beep and takes no cell, so A and B end up side by side.
    console.print("A\aB");
    EXPECT_EQ(console.beepCount(), 2);
    const std::vector<ConsoleEvent> expected = {
        {Kind::Beep, {}}, {Kind::Key, "x"}, {Kind::Beep, {}}};
    EXPECT_EQ(console.events(), expected);
    EXPECT_EQ(console.standardOutput(), "\a\a");
    EXPECT_EQ(console.screen().rowText(1).substr(0, 3), "AB ");
}

TEST(ConsoleTest, OutputThatIsNotTheScreenGetsThePrintedTextWithCrLf) {
    Console console = Console::scripted({{}, {}, false});
    console.setTextWindow(4, 25);  // changes nothing
    EXPECT_EQ(console.screen().windowBottom(), 24);
    EXPECT_THROW(console.setTextWindow(0, 3), PagerError);  // still checked
    console.setColours(15, 1);
    console.clearWholeScreen();  // clearing and colours still act on the screen
    console.print("Viewing ");
    console.printLine(std::string(100, 'x'));
    console.printLine("");
    console.beep();
    // The 100 characters stay in one piece, with no break at column 80.
    EXPECT_EQ(console.standardOutput(), "Viewing " + std::string(100, 'x') + "\r\n\r\n\a");
    EXPECT_EQ(console.screen().rowText(1), std::string(80, ' '));
    // Background 1 in the high four bits, foreground 15 in the low four: 1 * 16 + 15 = 0x1F.
    EXPECT_EQ(console.screen().cell(1, 1).attribute, 0x1F);
    EXPECT_EQ(console.screen().cursorRow(), 1);
    EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST(ConsoleTest, SelectTextMode0ChangesNothing) {
    Console console = Console::scripted({});
    console.setTextWindow(4, 25);
    console.moveCursor(7, 9);
    // A copy, because screen() returns a reference and the model compared with itself would prove
    // nothing.
    const ScreenModel before = console.screen();
    console.selectTextMode0();
    EXPECT_EQ(console.screen(), before);
    EXPECT_EQ(console.screen().cursorRow(), 7);
    EXPECT_EQ(console.screen().cursorColumn(), 9);
}

TEST(ConsoleTest, ErrorReportIsWrittenFromTheCursorOverTheScreen) {
    Console console = Console::scripted({});
    console.setTextWindow(4, 25);
    console.setColours(15, 1);
    console.clearTextWindow();
    console.printLine("line");
    const std::string report =
        "\r\nOut of string space in line 0 of module PAGER    at address 1234:0042\r\n";
    console.endWithErrorReport(report);
    EXPECT_EQ(console.standardOutput(), report);
    // Clearing the window puts the cursor on row 4, the printed line moves it to row 5 and the
    // report's leading CR LF to row 6; the closing CR LF leaves it on row 7.
    EXPECT_EQ(console.screen().rowText(6).substr(0, 19), "Out of string space");
    EXPECT_EQ(console.screen().cell(6, 1).attribute, 0x1F);
    EXPECT_EQ(console.screen().cursorRow(), 7);
    EXPECT_EQ(console.screen().cursorColumn(), 1);
    console.finish();  // again: harmless
}

TEST(ConsoleTest, CommandTailIsPreparedAtEveryRead) {
    Console console = Console::scripted({{}, {"/x:", "readme.txt"}, true});
    EXPECT_EQ(console.readCommandTail(), "/X: README.TXT");
    // Reading does not use the tail up.
    EXPECT_EQ(console.readCommandTail(), "/X: README.TXT");
    EXPECT_EQ(Console::scripted({}).readCommandTail(), "");
}

TEST(ConsoleTest, EndProgramThrowsProgramEnd) {
    Console console = Console::scripted({});
    EXPECT_THROW(console.endProgram(), ProgramEnd);
}

}  // namespace
}  // namespace pager
