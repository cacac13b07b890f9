// The main sequence on the screen model: the cut of the file name from the command tail, the
// empty tail, and the not-found screen.
#include "pager/main_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pager/command_tail.h"
#include "pager/testing/scripted_console.h"
#include "pager/testing/test_directory.h"
#include "tests/support/trimmed.h"

namespace pager {
namespace {

using testkit::ScriptedConsole;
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
    testkit::TestDirectory dir;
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

}  // namespace
}  // namespace pager
