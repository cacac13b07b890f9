// The console object on the model alone: scripted keys and their end, beeps, redirected
// standard output, teletype output.
#include "pager/screen/console.h"

#include <gtest/gtest.h>

#include "pager/base/errors.h"
#include "pager/testing/scripted_console.h"

namespace pager {
namespace {

using testkit::ConsoleEvent;
using testkit::ScriptedConsole;
using Kind = ConsoleEvent::Kind;

// The length is passed because the key text starts with byte 0, where a text built from the bare
// literal would end, leaving it empty.
const Text kPgDn("\0Q", 2);

TEST(ConsoleTest, ScriptedKeysComeOutInOrderAndTheirEndEndsTheProgram) {
    ScriptedConsole console({{"a", "", kPgDn, "\x1b"}, true});
    EXPECT_EQ(console.pollKeyboard(), "a");
    EXPECT_EQ(console.pollKeyboard(), "");  // no key waiting
    console.waitForKeyboard();
    EXPECT_EQ(console.pollKeyboard(), kPgDn);
    EXPECT_EQ(console.pollKeyboard(), "\x1b");
    // An empty entry only means that no key waits; running out of entries is the end of input, so
    // the fifth poll throws.
    EXPECT_THROW(console.pollKeyboard(), ProgramEnd);
    // Four polls returned, but the empty one leaves no event, and neither do the wait and the end.
    const std::vector<ConsoleEvent> expected = {
        {Kind::kKey, "a"}, {Kind::kKey, kPgDn}, {Kind::kKey, "\x1b"}};
    EXPECT_EQ(console.events(), expected);
}

TEST(ConsoleTest, BeepsAndPrintedBellsAreRecordedInOrder) {
    ScriptedConsole console({{"x"}, true});
    console.setWholeScreenWindow();
    console.beep();
    console.pollKeyboard();
    console.print("A\aB");
    // The byte 7 inside the printed text counts as a beep like beep() itself, and takes no cell: B
    // lands in column 2, right after A.
    EXPECT_EQ(console.beepCount(), 2);
    const std::vector<ConsoleEvent> expected = {
        {Kind::kBeep, {}}, {Kind::kKey, "x"}, {Kind::kBeep, {}}};
    EXPECT_EQ(console.events(), expected);
    EXPECT_EQ(console.standardOutput(), "\a\a");
    EXPECT_EQ(console.screen().rowText(1).substr(0, 3), "AB ");
}

TEST(ConsoleTest, OutputThatIsNotTheScreenGetsThePrintedTextWithCrLf) {
    ScriptedConsole console({{}, false});
    console.setTextWindow(4, 25);  // changes nothing
    EXPECT_EQ(console.screen().windowBottom(), 24);
    EXPECT_THROW(console.setTextWindow(0, 3), PagerError);  // still checked
    console.setColours(15, 1);
    console.clearWholeScreen();  // clearing and colours still act on the screen
    console.print("Viewing ");
    console.printLine(std::string(100, 'x'));
    console.printLine("");
    console.beep();
    // The 100 characters pass column 80 unbroken: CR LF comes only from the two printLine() calls,
    // the second with an empty text.
    EXPECT_EQ(console.standardOutput(), "Viewing " + std::string(100, 'x') + "\r\n\r\n\a");
    EXPECT_EQ(console.screen().rowText(1), std::string(80, ' '));
    // Background 1 in the high four bits and foreground 15 in the low four: 1 * 16 + 15 = 0x1F.
    EXPECT_EQ(console.screen().cell(1, 1).attribute, 0x1F);
    EXPECT_EQ(console.screen().cursorRow(), 1);
    EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST(ConsoleTest, SelectTextMode0ChangesNothing) {
    ScriptedConsole console;
    console.setTextWindow(4, 25);
    console.moveCursor(7, 9);
    // A copy, since screen() returns a reference to the live model. The window and cursor were
    // moved first so that a reset would show.
    const ScreenModel before = console.screen();
    console.selectTextMode0();
    EXPECT_EQ(console.screen(), before);
    EXPECT_EQ(console.screen().cursorRow(), 7);
    EXPECT_EQ(console.screen().cursorColumn(), 9);
}

TEST(ConsoleTest, EndProgramThrowsProgramEnd) {
    ScriptedConsole console;
    // No poll is needed: the call itself throws.
    EXPECT_THROW(console.endProgram(), ProgramEnd);
}

}  // namespace
}  // namespace pager
