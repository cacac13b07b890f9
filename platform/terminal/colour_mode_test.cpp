// The colour mode's rules.
#include "platform/terminal/colour_mode.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A table of inputs is run through chooseColourMode with the variables passed as arguments, so the
// result does not depend on the environment the test runs in. Rows where several rules hold show
// their order, and others sit at the edge of a rule, such as 255 colours against 256.
TEST(ColourMode, TheFirstRuleThatHoldsChoosesTheMode) {
    const TerminfoColours none{};
    const TerminfoColours eight{.colours = 8};
    const TerminfoColours cube{.colours = 256};
    // The flag is tried before the count, so 8 colours do not hold this entry back from true
    // colour.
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
        // A null pointer must not be streamed as a string, so an unset variable is printed as a
        // word.
        EXPECT_EQ(chooseColourMode(c.noColor, c.colorterm, c.terminfo), c.mode)
            << (c.noColor ? c.noColor : "(unset)") << " / "
            << (c.colorterm ? c.colorterm : "(unset)") << " / colors " << c.terminfo.colours;
    }
}

}  // namespace
}  // namespace platform
