// The main sequence on the screen model: the cut of the file name from the command tail, the
// empty tail, and the not-found screen.
#include "pager/main_sequence.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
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
    // The dot searched for is the first one after the four skipped characters, even in a directory
    // name: in C:\NOTES.V2\READ.ME it is at index 8, so 8 + 1 + 3 = 12 characters stay. A blank
    // counts among the three, and a shorter extension ends the name early.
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
    // runPager never returns normally, so the screen can only be examined after catching
    // ProgramEnd; a PagerError escaping it fails the expectation.
    EXPECT_THROW(runPager(console, commandTailFromArguments(arguments)), ProgramEnd);
    return console;
}

void expectClearedGrey(const ScreenModel& screen, int fromRow) {
    for (int row = fromRow; row <= 25; ++row) {
        EXPECT_EQ(trimmed(screen.rowText(row)), "") << row;
        for (int column = 1; column <= 80; ++column) {
            // A failed ASSERT leaves only this helper, at the first wrong cell; the calling test
            // goes on.
            ASSERT_EQ(screen.cell(row, column).attribute, 0x07) << row << "," << column;
        }
    }
}

TEST(MainSequence, EmptyTailClearsTheScreen) {
    // Blanks alone and empty arguments must count as no tail, or the run would go on to open a
    // file.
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

// The frames the pager renders while it shows the file of `tail` and the first key poll finds
// no key (the key loop then shows the screen), before Esc.
std::vector<ScreenModel> framesOfALoad(std::string_view tail, LoadClock clock) {
    ScriptedConsole console({.keys = {"", "\x1b"}});
    EXPECT_THROW(runPager(console, tail, clock), ProgramEnd);
    return console.frames();
}

// The header over an empty page window, as the load begins.
void expectHeaderAlone(const ScreenModel& frame, std::string_view fileName) {
    EXPECT_NE(frame.rowText(2).find("Viewing file:  " + std::string(fileName)), std::string::npos);
    for (int row = 4; row <= 25; ++row) {
        EXPECT_EQ(trimmed(frame.rowText(row)), "") << row;
        EXPECT_EQ(frame.cell(row, 1).attribute, 0x1F) << row;
    }
}

// Whether a read of `path` can take only what the page cache holds (RWF_NOWAIT): not so on
// every file system.
bool readsFromTheCache(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char byte = 0;
    iovec into{&byte, 1};
    const bool can = fd >= 0 && ::preadv2(fd, &into, 1, 0, RWF_NOWAIT) >= 0;
    if (fd >= 0) ::close(fd);
    return can;
}

// A load that ends at once is shown in one frame, the header with the first page: the frame of
// the header and the empty page window before it would be seen by nobody. A load that lasts
// shows that frame first, then the page; so does one whose read may wait (a file of /proc, whose
// file system cannot say whether its reads wait), before that read.
TEST(MainSequence, AQuickLoadIsShownInOneFrame) {
    testkit::TestDirectory dir;
    std::string lines;
    for (int i = 1; i <= 30; ++i)
        lines += "Line " + std::to_string(i) + "\r\n";
    dir.write("T.TXT", lines);
    if (!readsFromTheCache(dir.path() / "T.TXT")) {
        GTEST_SKIP() << "this file system cannot say whether a read waits";
    }
    const std::vector<ScreenModel> quick = framesOfALoad("/X: T.TXT", &stillClock);
    ASSERT_EQ(quick.size(), 1U);
    EXPECT_NE(quick[0].rowText(1).find("[PgUp] = Previous Page"), std::string::npos);
    EXPECT_NE(quick[0].rowText(2).find("Viewing file:  T.TXT"), std::string::npos);
    EXPECT_EQ(trimmed(quick[0].rowText(4)), "Line 1");
    EXPECT_EQ(trimmed(quick[0].rowText(24)), "Line 21");

    const std::vector<ScreenModel> slow = framesOfALoad("/X: T.TXT", &slowClock);
    ASSERT_EQ(slow.size(), 2U);
    expectHeaderAlone(slow[0], "T.TXT");
    EXPECT_EQ(trimmed(slow[1].rowText(4)), "Line 1");

    const std::vector<ScreenModel> mayWait = framesOfALoad("/X: \\PROC\\SELF\\STAT", &stillClock);
    ASSERT_EQ(mayWait.size(), 2U);
    expectHeaderAlone(mayWait[0], "\\PROC\\SELF\\STAT");
    EXPECT_NE(trimmed(mayWait[1].rowText(4)), "");
}

}  // namespace
}  // namespace pager
