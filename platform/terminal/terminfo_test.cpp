// The capabilities read from the system's terminfo entries and from compiled ones.
#include "platform/terminal/terminfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace platform {
namespace {

TEST(TerminfoColours, TheSystemsEntries) {
    const TerminfoColours xterm = readTerminfo("xterm").colours;
    EXPECT_EQ(xterm.colours, 8);
    EXPECT_FALSE(xterm.rgb || xterm.tc);
    EXPECT_EQ(readTerminfo("xterm-256color").colours.colours, 256);
    const TerminfoColours unknown = readTerminfo("no-such-terminal-entry").colours;
    EXPECT_EQ(unknown.colours, 0);
    EXPECT_FALSE(unknown.rgb || unknown.tc);
    EXPECT_EQ(readTerminfo(nullptr).colours.colours, 0);
    EXPECT_EQ(readTerminfo("").colours.colours, 0);
}

// bce, cup, am and xenl of the entries the programs meet: xterm and the Linux console erase in
// colour, GNU screen and vt100 do not; dumb cannot place the cursor; ansi wraps at once after
// the last column (no xenl), the others at the next glyph.
TEST(TerminfoEntry, TheSystemsEntries) {
    struct Case {
        const char* term;
        bool found;
        bool backColourErase;
        bool placesCursor;
        bool autoRightMargin;
        bool eatsNewline;
    };
    const Case cases[] = {
        // TERM                     found  bce    cup    am     xenl
        {"xterm", true, true, true, true, true},
        {"linux", true, true, true, true, true},
        {"screen", true, false, true, true, true},
        {"screen-256color", true, false, true, true, true},
        {"vt100", true, false, true, true, true},
        {"ansi", true, false, true, true, false},
        {"dumb", true, false, false, true, false},
        {"no-such-terminal-entry", false, false, false, false, false},
        {nullptr, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const TerminfoEntry entry = readTerminfo(c.term);
        const char* name = c.term != nullptr ? c.term : "(unset)";
        EXPECT_EQ(entry.found, c.found) << name;
        EXPECT_EQ(entry.backColourErase, c.backColourErase) << name;
        EXPECT_EQ(entry.placesCursor, c.placesCursor) << name;
        EXPECT_EQ(entry.autoRightMargin, c.autoRightMargin) << name;
        EXPECT_EQ(entry.eatsNewline, c.eatsNewline) << name;
    }
}

// Entries compiled by tic into a directory of the test's own, found through TERMINFO.
class CompiledEntries : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::setenv("TERMINFO", dir_.path().c_str(), 1), 0); }
    void TearDown() override { ::unsetenv("TERMINFO"); }
    // Compiles one entry's source; false when tic is not there.
    bool compile(const std::string& source) {
        const std::filesystem::path file = dir_.write("entry.src", source);
        const std::string command =
            "tic -x -o '" + dir_.path().string() + "' '" + file.string() + "' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }
    testsupport::ScratchDir dir_{"terminfo"};
};

TEST_F(CompiledEntries, RgbAndTcFlagsAndAnRgbNumber) {
    struct Case {
        const char* name;
        const char* capabilities;
        TerminfoColours expected;
    };
    const Case cases[] = {
        {"quillex-rgb", "colors#256, RGB,", {.rgb = true, .colours = 256}},
        {"quillex-tc", "colors#8, Tc,", {.tc = true, .colours = 8}},
        {"quillex-rgbbits", "colors#256, RGB#24,", {.rgb = true, .colours = 256}},
        {"quillex-cube", "colors#256,", {.colours = 256}},
        {"quillex-plain", "am,", {}},
    };
    for (const Case& c : cases) {
        if (!compile(std::string(c.name) + "|a test entry,\n\t" + c.capabilities + "\n"))
            GTEST_SKIP() << "tic is not there";
        const TerminfoColours read = readTerminfo(c.name).colours;
        EXPECT_EQ(read.rgb, c.expected.rgb) << c.name;
        EXPECT_EQ(read.tc, c.expected.tc) << c.name;
        EXPECT_EQ(read.colours, c.expected.colours) << c.name;
    }
}

TEST_F(CompiledEntries, BceAndACancelledCup) {
    if (!compile("quillex-hardcopy|a test entry,\n\tam, bce, cup@,\n"))
        GTEST_SKIP() << "tic is not there";
    const TerminfoEntry entry = readTerminfo("quillex-hardcopy");
    EXPECT_TRUE(entry.found);
    EXPECT_TRUE(entry.backColourErase);
    EXPECT_FALSE(entry.placesCursor);
}

}  // namespace
}  // namespace platform
