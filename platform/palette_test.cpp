// Attribute bytes and their SGR sequences in both colour modes.
#include "platform/palette.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

// Calls the palette functions directly and compares exact results, with no terminal involved. 0xF4
// has a high nibble of 15 but a background of 7, because bit 7 is split off as blink.
TEST(Palette, SplitAttribute) {
    EXPECT_EQ(splitAttribute(0x1F).foreground, 15);
    EXPECT_EQ(splitAttribute(0x1F).background, 1);
    EXPECT_FALSE(splitAttribute(0x1F).blink);
    EXPECT_EQ(splitAttribute(0xF4).foreground, 4);
    EXPECT_EQ(splitAttribute(0xF4).background, 7);
    EXPECT_TRUE(splitAttribute(0xF4).blink);
}

// Null is ruled out before strcmp sees it; the match is on the whole string and its case, so a
// near miss falls back to 16 colours.
TEST(Palette, ColourModeFromEnv) {
    EXPECT_EQ(colourModeFromEnv(nullptr), ColourMode::Ansi16);
    EXPECT_EQ(colourModeFromEnv(""), ColourMode::Ansi16);
    EXPECT_EQ(colourModeFromEnv("truecolor"), ColourMode::TrueColour);
    EXPECT_EQ(colourModeFromEnv("24bit"), ColourMode::TrueColour);
    EXPECT_EQ(colourModeFromEnv("TRUECOLOR-ish"), ColourMode::Ansi16);
}

TEST(Palette, SgrForThePagersAttributes) {
    struct Case {
        std::uint8_t attribute;
        const char* ansi;
        const char* rgb;
    };
    // 0xB6 sets bit 7 (blink, 5), background 3 (cyan, 46) and foreground 6 (brown, 33, or 170;85;0
    // from 0xAA5500).
    const Case cases[] = {
        {0x07, "\x1b[25;37;40m", "\x1b[25;38;2;170;170;170;48;2;0;0;0m"},
        {0x1F, "\x1b[25;97;44m", "\x1b[25;38;2;255;255;255;48;2;0;0;170m"},
        {0x71, "\x1b[25;34;47m", "\x1b[25;38;2;0;0;170;48;2;170;170;170m"},
        {0x74, "\x1b[25;31;47m", "\x1b[25;38;2;170;0;0;48;2;170;170;170m"},
        {0xB6, "\x1b[5;33;46m", "\x1b[5;38;2;170;85;0;48;2;0;170;170m"},
    };
    for (const Case& c : cases) {
        // appendSgr adds to its string, so each case starts with empty ones.
        std::string ansi, rgb;
        appendSgr(ansi, c.attribute, ColourMode::Ansi16);
        appendSgr(rgb, c.attribute, ColourMode::TrueColour);
        EXPECT_EQ(ansi, c.ansi) << int(c.attribute);
        EXPECT_EQ(rgb, c.rgb) << int(c.attribute);
    }
}

}  // namespace
}  // namespace pc
