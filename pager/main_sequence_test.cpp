// The main sequence on the screen model: the cut of the file name from the command tail, the
// empty tail, and the not-found screen.
#include "pager/main_sequence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "pager/command_tail.h"
#include "pager/testing/scripted_console.h"
#include "pager/testing/test_directory.h"
#include "tests/support/trimmed.h"

namespace pager {
namespace {

using testing::ScriptedConsole;
using testsupport::trimmed;

TEST(CutFileName, Cases) {
    struct Case {
        const char* tail;  // prepared (prepareCommandTail)
        const char* fileName;
    };
    const Case cases[] = {
        {"/X: README.TXT", "README.TXT"},
        {"/X: README.TXT OLD", "README.TXT"},
        {"1234LETTER", "LETTER"},
        {"1234A.B", "A.B"},
        {"1234A.B C", "A.B C"},
        {"1234C:\\NOTES.V2\\READ.ME", "C:\\NOTES.V2\\"},
        {"1234..\\READ.ME", "..\\R"},
        {"AB", ""},
        {"1234", ""},
        {"1234.", "."},
        {"1234NAME.", "NAME."},
        {"1234NAME.T", "NAME.T"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutFileName(c.tail), c.fileName) << c.tail;
}

ScriptedConsole runWith(const std::vector<std::string>& arguments) {
    ScriptedConsole console;
    EXPECT_THROW(runPager(console, commandTailFromArguments(arguments)), ProgramEnd);
    return console;
}

void expectClearedGrey(const ScreenModel& screen, int fromRow) {
    for (int row = fromRow; row <= 25; ++row) {
        EXPECT_EQ(trimmed(screen.rowText(row)), "") << row;
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(screen.cell(row, column).attribute, 0x07) << row << "," << column;
        }
    }
}

TEST(MainSequence, EmptyTailClearsTheScreen) {
    for (const auto& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"   "}, {"", ""}}) {
        ScriptedConsole console = runWith(arguments);
        expectClearedGrey(console.screen(), 1);
        EXPECT_EQ(console.screen().cursorRow(), 1);
        EXPECT_EQ(console.screen().cursorColumn(), 1);
    }
}

TEST(MainSequence, NotFoundScreen) {
    testing::TestDirectory dir;
    struct Case {
        std::vector<std::string> arguments;
        const char* firstLine;
    };
    const Case cases[] = {
        {{"/X:", "x.txt"}, "X.TXT NOT FOUND!"},
        {{"AB"}, " NOT FOUND!"},
        {{"1234C:\\NOTES.V2\\READ.ME"}, "C:\\NOTES.V2\\ NOT FOUND!"},
        {{"1234*.TXT"}, "*.TXT NOT FOUND!"},
    };
    for (const Case& c : cases) {
        ScriptedConsole console = runWith(c.arguments);
        const ScreenModel& screen = console.screen();
        EXPECT_EQ(trimmed(screen.rowText(1)), c.firstLine);
        EXPECT_EQ(trimmed(screen.rowText(2)), "Make sure you have file name correct.");
        expectClearedGrey(screen, 3);
        EXPECT_EQ(screen.cell(1, 1).attribute, 0x07);
        EXPECT_EQ(screen.cursorRow(), 3);
        EXPECT_EQ(screen.cursorColumn(), 1);
    }
}

using Clock = std::chrono::steady_clock;

// A clock that stands still: every load ends within the delay.
Clock::time_point stillClock() {
    return Clock::time_point{};
}

// A clock that moves on by more than the delay at each look: every load lasts.
Clock::time_point slowClock() {
    static Clock::time_point now{};
    now += 2 * kPreLoadFrameDelay;
    return now;
}

// The frames the pager renders while it shows T.TXT and the first key poll finds no key (the
// key loop then shows the screen), before Esc.
std::vector<ScreenModel> framesOfALoad(LoadClock clock) {
    testing::TestDirectory dir;
    std::string lines;
    for (int i = 1; i <= 30; ++i)
        lines += "Line " + std::to_string(i) + "\r\n";
    dir.write("T.TXT", lines);
    ScriptedConsole console({.keys = {"", "\x1b"}});
    EXPECT_THROW(runPager(console, commandTailFromArguments({"/X:", "t.txt"}), clock), ProgramEnd);
    return console.frames();
}

// A load that ends at once is shown in one frame, the header with the first page: the frame of
// the header and the empty page window before it would be seen by nobody. A load that lasts
// shows that frame first, then the page.
TEST(MainSequence, AQuickLoadIsShownInOneFrame) {
    const std::vector<ScreenModel> quick = framesOfALoad(&stillClock);
    ASSERT_EQ(quick.size(), 1U);
    EXPECT_NE(quick[0].rowText(1).find("[PgUp] = Previous Page"), std::string::npos);
    EXPECT_NE(quick[0].rowText(2).find("Viewing file:  T.TXT"), std::string::npos);
    EXPECT_EQ(trimmed(quick[0].rowText(4)), "Line 1");
    EXPECT_EQ(trimmed(quick[0].rowText(24)), "Line 21");

    const std::vector<ScreenModel> slow = framesOfALoad(&slowClock);
    ASSERT_EQ(slow.size(), 2U);
    EXPECT_NE(slow[0].rowText(2).find("Viewing file:  T.TXT"), std::string::npos);
    for (int row = 4; row <= 25; ++row) {
        EXPECT_EQ(trimmed(slow[0].rowText(row)), "") << row;
        EXPECT_EQ(slow[0].cell(row, 1).attribute, 0x1F) << row;
    }
    EXPECT_EQ(trimmed(slow[1].rowText(4)), "Line 1");
}

}  // namespace
}  // namespace pager
