// The page view on the screen model: the header layout, and the page rules and key loop driven
// by scripted keys over files of chosen lengths; and the page counts of every line count a table
// can have, in int and in float arithmetic alike.
#include "pager/page_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "pager/base/numbers.h"
#include "pager/line_store.h"
#include "pager/lines/file_layer.h"
#include "pager/testing/error_of.h"
#include "pager/testing/scripted_console.h"
#include "pager/testing/test_directory.h"
#include "tests/support/trimmed.h"

namespace pager {
namespace {

using testkit::errorOf;
using testkit::ScriptedConsole;
using testsupport::trimmed;

// The explicit length 2 is needed: a literal read as a C string would end at its leading NUL and
// give an empty text, which nextKey() takes as no key. The key loop looks only at the second
// character, here 'Q' = 81.
const Text kPgDn("\0Q", 2);   // 0, 81
const Text kPgUp("\0I", 2);   // 0, 73
const Text kHome("\0G", 2);   // 0, 71
const Text kEnd("\0O", 2);    // 0, 79
const Text kUp("\0H", 2);     // 0, 72
const Text kDown("\0P", 2);   // 0, 80
const Text kLeft("\0K", 2);   // 0, 75
const Text kRight("\0M", 2);  // 0, 77
const Text kF1("\0;", 2);     // 0, 59
// One character, so the key loop takes its single-character branch, where Esc alone leaves and
// others beep.
const Text kEsc("\x1b");

// A working directory of its own, for loading files through the file layer.
class PageViewTest : public testing::Test {
  protected:
    // Loads `lines` lines "Line 1" .. "Line n" (CR LF), draws the header, shows and browses
    // with the keys; the end of the keys ends the program.
    ScriptedConsole run(int lines, std::vector<Text> keys) {
        {
            // The inner block closes the stream, so the lines are written out before runFile()
            // opens the same file. Opening it truncates what an earlier run left, and 0 lines give
            // an empty file.
            std::ofstream out("T.TXT", std::ios::binary);
            for (int i = 1; i <= lines; ++i)
                out << "Line " << i << "\r\n";
        }
        return runFile(std::move(keys));
    }

    ScriptedConsole runFile(std::vector<Text> keys) {
        ScriptedConsole console({std::move(keys), true});
        console.setWholeScreenWindow();
        console.clearWholeScreen();
        drawHeader(console, "T.TXT");
        FileLayer files;
        files.openForReading(1, "T.TXT");
        loadLines(files, "T.TXT", store_);
        EXPECT_THROW(showAndBrowse(console, store_.lineTable, store_.lineCount), ProgramEnd);
        return console;
    }

    testkit::TestDirectory dir_;
    // Shared by the runs of one test; a test that loads more than one file must reset it in
    // between.
    LineStore store_;
};

// Rows 4 to 25 as trimmed texts.
std::vector<std::string> pageRows(const Console& console) {
    std::vector<std::string> rows;
    for (int row = 4; row <= 25; ++row)
        rows.push_back(trimmed(console.screen().rowText(row)));
    return rows;
}

// The rows a page of lines first..last shows from row 4, the rest of the window blank.
std::vector<std::string> expectedRows(int first, int last) {
    std::vector<std::string> rows;
    for (int i = first; i <= last && first > 0; ++i)
        rows.push_back("Line " + std::to_string(i));
    rows.resize(22);
    return rows;
}

// One key script and the page it must end on. The shown range is what stays visible, not what was
// printed: page 2 of 43 lines prints entries 21 to 42, 22 rows, and the last new line scrolls
// entry 21 out, leaving 22 to 42.
struct PageCase {
    const char* name;
    int lines;
    std::vector<Text> keys;
    int firstShown;  // 0: nothing shown
    int lastShown;
    int beeps;
};

TEST_F(PageViewTest, PageRulesAndBeeps) {
    // The lengths lie around multiples of 21. With 22 lines the remainder is 1, so the last page
    // starts at 22 - 2 = 20; with 42 it is 0, so the page starts at 42 - 21 = 21 and that line
    // scrolls out.
    const PageCase cases[] = {
        {"one line, every page key beeps", 1, {kPgDn, kPgUp, kHome, kEnd}, 1, 1, 4},
        {"21 lines, every page key beeps", 21, {kPgDn, kPgUp, kHome, kEnd}, 1, 21, 4},
        {"22 lines, PgDn shows the last two of page 1", 22, {kPgDn}, 20, 22, 0},
        {"22 lines, a second PgDn beeps", 22, {kPgDn, kPgDn}, 20, 22, 1},
        {"22 lines, PgUp back to page 1", 22, {kPgDn, kPgUp}, 1, 21, 0},
        {"22 lines, End on page 1", 22, {kEnd}, 20, 22, 0},
        {"22 lines, Home", 22, {kEnd, kHome}, 1, 21, 0},
        {"22 lines, Home on page 1 redraws", 22, {kHome}, 1, 21, 0},
        {"22 lines, End on the last page redraws", 22, {kEnd, kEnd}, 20, 22, 0},
        {"22 lines, PgUp on page 1 beeps", 22, {kPgUp}, 1, 21, 1},
        {"41 lines, the last page", 41, {kEnd}, 21, 41, 0},
        {"42 lines, PgDn", 42, {kPgDn}, 22, 42, 0},
        {"42 lines, End", 42, {kEnd}, 22, 42, 0},
        {"43 lines, page 2", 43, {kPgDn}, 22, 42, 0},
        {"43 lines, page 3", 43, {kPgDn, kPgDn}, 41, 43, 0},
        {"43 lines, PgUp from page 3", 43, {kPgDn, kPgDn, kPgUp}, 22, 42, 0},
        {"43 lines, End then Home", 43, {kEnd, kHome}, 1, 21, 0},
        {"64 lines, remainder 1 after three pages", 64, {kEnd, kPgUp}, 43, 63, 0},
        {"an empty file: every page key beeps", 0, {kPgDn, kPgUp, kHome, kEnd}, 0, 0, 4},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        store_ = LineStore{};
        ScriptedConsole console = run(c.lines, c.keys);
        EXPECT_EQ(pageRows(console), expectedRows(c.firstShown, c.lastShown));
        EXPECT_EQ(console.beepCount(), c.beeps);
        for (int row = 4; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                // 0x1F is background 1 (blue) in the high four bits and foreground 15 (bright
                // white) in the low four. Blank cells are checked too, so scrolling and clearing
                // must keep the page colours.
                ASSERT_EQ(console.screen().cell(row, column).attribute, 0x1F)
                    << row << "," << column;
            }
        }
    }
}

TEST_F(PageViewTest, KeysWithoutAMeaningBeep) {
    // "Q", "I", "G" and "O" are the second characters of the four page keys. Alone they have
    // length 1 and must beep, not turn the page. The last text has the two-character form but a
    // scan code that no case takes.
    const std::vector<Text> keys = {"a", "\r", kUp, kDown, kLeft, kRight,           kF1,
                                    "Q", "I",  "G", "O",   "\t",  Text("\0\x85", 2)};
    ScriptedConsole console = run(43, keys);
    EXPECT_EQ(console.beepCount(), static_cast<int>(keys.size()));
    EXPECT_EQ(pageRows(console), expectedRows(1, 21));
}

TEST_F(PageViewTest, PollsThatFindNoKeyAreNotKeys) {
    // An empty text makes nextKey() wait and poll again, without a beep. The two real keys lead
    // from page 1 to page 3, the last of 43 lines.
    ScriptedConsole console = run(43, {"", "", kPgDn, "", kPgDn});
    EXPECT_EQ(console.beepCount(), 0);
    EXPECT_EQ(pageRows(console), expectedRows(41, 43));
}

TEST_F(PageViewTest, EscClearsTheScreenLightGreyOnBlack) {
    ScriptedConsole console = run(43, {kPgDn, kEsc, "a"});
    const ScreenModel& screen = console.screen();
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(trimmed(screen.rowText(row)), "") << row;
        for (int column = 1; column <= 80; ++column) {
            // 0x07 is light grey (7) on black (0), in the header rows as well, because
            // resetScreen() widens the window before it clears.
            ASSERT_EQ(screen.cell(row, column).attribute, 0x07) << row << "," << column;
        }
    }
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.windowTop(), 1);
    EXPECT_EQ(screen.windowBottom(), 25);
    EXPECT_EQ(console.beepCount(), 0);  // the key after Esc is never read
}

TEST_F(PageViewTest, ALongLineTakesTwoRows) {
    {
        std::ofstream out("T.TXT", std::ios::binary);
        // 100 characters fill one row of 80 and 20 columns of the next, so the 21 entries of the
        // page take 22 rows.
        out << std::string(100, 'x') << "\r\n";
        for (int i = 2; i <= 21; ++i)
            out << "Line " << i << "\r\n";
    }
    ScriptedConsole console = runFile({});
    const ScreenModel& screen = console.screen();
    // 22 rows were printed in a window of 22 rows: the last new line scrolled the first out.
    EXPECT_EQ(trimmed(screen.rowText(4)), std::string(20, 'x'));
    EXPECT_EQ(trimmed(screen.rowText(5)), "Line 2");
    EXPECT_EQ(trimmed(screen.rowText(24)), "Line 21");
    EXPECT_EQ(trimmed(screen.rowText(25)), "");
}

TEST_F(PageViewTest, ControlBytesActAsTheConsolePrintsThem) {
    {
        std::ofstream out("T.TXT", std::ios::binary);
        // The text is split after \x0c because a hex escape takes in every hex digit that follows,
        // and the "a" and "f" of "after" are such digits.
        out << "A\tB\r\n"
            << "bell\x07here\r\n"
            << "before\x0c"
            << "after\r\n"
            << "last\r\n";
    }
    ScriptedConsole console = runFile({});
    const ScreenModel& screen = console.screen();
    // The form feed cleared the page window mid-page; printing went on at its top left.
    EXPECT_EQ(trimmed(screen.rowText(4)), "after");
    EXPECT_EQ(trimmed(screen.rowText(5)), "last");
    // No key was given, so the one beep comes from the 07h byte in the second line.
    EXPECT_EQ(console.beepCount(), 1);
}

// Header rows for names of the lengths that move the name and the hint.
TEST(PageViewHeader, NameLengths) {
    struct Case {
        int length;
        std::string row1, row2, row3;
    };
    const std::string bar =
        " [PgUp] = Previous Page \xB3 [PgDn] = Next Page \xB3 [Home] = Beginning \xB3 [End] = End ";
    const std::string hint = "Press [Esc] to Quit";
    // Each name is a prefix of the longer ones, so a substr() picks out the character expected in
    // a column: index 63 is 63 % 26 = 11, an "L".
    auto name = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('A' + i % 26);
        return s;
    };
    auto pad = [](std::string s) {
        s.resize(80, ' ');
        return s;
    };
    const std::string viewing = " Viewing file:  ";
    // The name starts in column 17 and the hint covers columns 61 to 79, so 44 characters stay
    // clear of it. The 45th is overwritten, while the 64th lands in column 80 and survives. A name
    // of 65 no longer fits the row and goes whole to row 3. One of 81 runs past row 3 and scrolls
    // the header up: the key bar is lost and the hint lands on the name.
    const Case cases[] = {
        {44, bar, pad(viewing + name(44) + hint), pad("")},
        {45, bar, pad(viewing + name(44) + hint), pad("")},
        {64, bar, viewing + name(44) + hint + name(64).substr(63), pad("")},
        {65, bar, pad(viewing + std::string(44, ' ') + hint), pad(name(65))},
        {81, pad(viewing), name(80).substr(0, 60) + hint + name(80).substr(79),
         pad(name(81).substr(80))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ScriptedConsole console({{}, true});
        console.setWholeScreenWindow();
        console.clearWholeScreen();
        drawHeader(console, name(c.length));
        const ScreenModel& screen = console.screen();
        EXPECT_EQ(screen.rowText(1), c.row1);
        EXPECT_EQ(screen.rowText(2), c.row2);
        EXPECT_EQ(screen.rowText(3), c.row3);
        EXPECT_EQ(screen.windowTop(), 4);
        EXPECT_EQ(screen.windowBottom(), 25);
        EXPECT_EQ(screen.cursorRow(), 4);
        EXPECT_EQ(screen.cursorColumn(), 1);
    }
}

TEST(PageViewHeader, Colours) {
    ScriptedConsole console({{}, true});
    drawHeader(console, "README.TXT");
    const ScreenModel& screen = console.screen();
    for (int column = 1; column <= 79; ++column)
        EXPECT_EQ(screen.cell(1, column).attribute, 0x74);
    // The key bar is 79 characters long, so column 80 keeps the blue on light grey (0x71) of the
    // clearing, not the bar's red (0x74).
    EXPECT_EQ(screen.cell(1, 80).attribute, 0x71);
    for (int row = 2; row <= 3; ++row) {
        for (int column = 1; column <= 80; ++column) {
            EXPECT_EQ(screen.cell(row, column).attribute, 0x71) << row << "," << column;
        }
    }
    for (int column = 1; column <= 80; ++column)
        EXPECT_EQ(screen.cell(4, column).attribute, 0x1F);
    // The colours left set matter as much as the cells, since the page lines are printed with
    // them.
    EXPECT_EQ(screen.foreground(), 15);
    EXPECT_EQ(screen.background(), 1);
}

// The page counts computed in float arithmetic: the float quotient rounded down, the remainder
// of the count converted to a 32-bit integer, and one more page when that is above 0. A float
// holds these counts exactly, and a count below 32768 divided by 21 is never within a float's
// rounding of the next whole number above it, so rounded down it is the integer quotient.
PageCounts pageCountsInFloat(float lineCount) {
    const float quotient = lineCount / static_cast<float>(kLinesPerPage);
    float pageCount = std::floor(quotient);
    const auto remainder = static_cast<float>(static_cast<std::int32_t>(lineCount) % kLinesPerPage);
    if (remainder > 0) pageCount += 1;
    return {static_cast<int>(pageCount), static_cast<int>(remainder)};
}

// Every count a table can have (0..32767) and the edge beyond: a float counted up in steps of 1
// holds the same whole number as the int, the table bound converts to it (or raises
// ErrorNumber::kOverflow from 32768 on), and the page counts of both agree.
TEST(PageCounts, IntCountersGiveWhatFloatCountersGive) {
    float counter = 0;
    for (int n = 0; n <= 32768; ++n) {
        ASSERT_EQ(counter, static_cast<float>(n));
        ASSERT_EQ(static_cast<int>(counter), n);
        const PageCounts asInt = pageCountsFor(n);
        const PageCounts asFloat = pageCountsInFloat(counter);
        ASSERT_EQ(asInt.pageCount, asFloat.pageCount) << n;
        ASSERT_EQ(asInt.pageRemainder, asFloat.pageRemainder) << n;
        if (n <= 32767) {
            ASSERT_EQ(toInteger16(counter), n);
        } else {
            EXPECT_EQ(errorOf([&] { toInteger16(counter); }), ErrorNumber::kOverflow);
        }
        counter += 1;
    }
    struct Case {
        int lines, pageCount, pageRemainder;
    };
    const Case edges[] = {{0, 0, 0},  {1, 1, 1},   {20, 1, 20}, {21, 1, 0},
                          {22, 2, 1}, {41, 2, 20}, {42, 2, 0},  {32767, 1561, 7}};
    for (const Case& c : edges) {
        const PageCounts counts = pageCountsFor(c.lines);
        EXPECT_EQ(counts.pageCount, c.pageCount) << c.lines;
        EXPECT_EQ(counts.pageRemainder, c.pageRemainder) << c.lines;
    }
}

}  // namespace
}  // namespace pager
