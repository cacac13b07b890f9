// The colour mode's rules, and the colour capabilities read from compiled terminfo entries.
#include "platform/terminal/colour_mode.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace platform {
namespace {

TEST(ColourMode, TheFirstRuleThatHoldsChoosesTheMode) {
    const TerminfoColours none{};
    const TerminfoColours eight{.colours = 8};
    const TerminfoColours cube{.colours = 256};
    const TerminfoColours rgb{.rgb = true, .colours = 8};
    const TerminfoColours tc{.tc = true};
    struct Case {
        const char* noColor;
        const char* colorterm;
        TerminfoColours terminfo;
        ColourMode mode;
    };
    const Case cases[] = {
        // NO_COLOR  COLORTERM        terminfo  mode
        {nullptr, nullptr, none, ColourMode::kAnsi16},
        {nullptr, "", eight, ColourMode::kAnsi16},
        {nullptr, "truecolor", none, ColourMode::kTrueColour},
        {nullptr, "24bit", eight, ColourMode::kTrueColour},
        {nullptr, "TRUECOLOR-ish", none, ColourMode::kAnsi16},
        {nullptr, "256", cube, ColourMode::kCube256},
        {nullptr, nullptr, rgb, ColourMode::kTrueColour},
        {nullptr, nullptr, tc, ColourMode::kTrueColour},
        {nullptr, nullptr, TerminfoColours{.colours = 0x1000000}, ColourMode::kCube256},
        {nullptr, nullptr, TerminfoColours{.colours = 255}, ColourMode::kAnsi16},
        // NO_COLOR set and not empty wins over everything; set but empty counts as not set.
        {"1", "truecolor", rgb, ColourMode::kMonochrome},
        {"yes", nullptr, none, ColourMode::kMonochrome},
        {"", "truecolor", none, ColourMode::kTrueColour},
        {"", nullptr, cube, ColourMode::kCube256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseColourMode(c.noColor, c.colorterm, c.terminfo), c.mode)
            << (c.noColor ? c.noColor : "(unset)") << " / "
            << (c.colorterm ? c.colorterm : "(unset)") << " / colors " << c.terminfo.colours;
    }
}

TEST(TerminfoColours, TheSystemsEntries) {
    const TerminfoColours xterm = readTerminfoColours("xterm");
    EXPECT_EQ(xterm.colours, 8);
    EXPECT_FALSE(xterm.rgb || xterm.tc);
    EXPECT_EQ(readTerminfoColours("xterm-256color").colours, 256);
    const TerminfoColours unknown = readTerminfoColours("no-such-terminal-entry");
    EXPECT_EQ(unknown.colours, 0);
    EXPECT_FALSE(unknown.rgb || unknown.tc);
    EXPECT_EQ(readTerminfoColours(nullptr).colours, 0);
    EXPECT_EQ(readTerminfoColours("").colours, 0);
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
        const TerminfoColours read = readTerminfoColours(c.name);
        EXPECT_EQ(read.rgb, c.expected.rgb) << c.name;
        EXPECT_EQ(read.tc, c.expected.tc) << c.name;
        EXPECT_EQ(read.colours, c.expected.colours) << c.name;
    }
}

}  // namespace
}  // namespace platform
