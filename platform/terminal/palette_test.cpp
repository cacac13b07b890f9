// Attribute bytes and their SGR sequences in both colour modes.
#include "platform/terminal/palette.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The low four bits are the foreground (0-15), bits 4-6 the background (0-7) and bit 7 is blink.
// So F4h, whose high digit is 15 = 8 + 7, gives foreground 4 on background 7, blinking.
TEST(Palette, SplitAttribute) {
    EXPECT_EQ(splitAttribute(0x1F).foreground, 15);
    EXPECT_EQ(splitAttribute(0x1F).background, 1);
    EXPECT_FALSE(splitAttribute(0x1F).blink);
    EXPECT_EQ(splitAttribute(0xF4).foreground, 4);
    EXPECT_EQ(splitAttribute(0xF4).background, 7);
    EXPECT_TRUE(splitAttribute(0xF4).blink);
}

// appendSgr states the whole look whatever came before, so each expected sequence names blink
// explicitly: 5 for on, 25 for off.
TEST(Palette, SgrForThePagersAttributes) {
    struct Case {
        std::uint8_t attribute;
        const char* ansi;
        const char* rgb;
        const char* cube;
        const char* mono;
    };
    // PC colours have blue in bit 0 and red in bit 2, ANSI the reverse: in 1Fh background 1 (blue)
    // becomes 44, and in 74h foreground 4 (red) becomes 31. Foregrounds 8-15 use 90-97. Monochrome
    // turns a foreground of 8 or more into bold and a background other than 0 into reverse.
    const Case cases[] = {
        {0x07, "\x1b[25;37;40m", "\x1b[25;38;2;170;170;170;48;2;0;0;0m",
         "\x1b[25;38;5;248;48;5;16m", "\x1b[22;27;25m"},
        {0x1F, "\x1b[25;97;44m", "\x1b[25;38;2;255;255;255;48;2;0;0;170m",
         "\x1b[25;38;5;231;48;5;19m", "\x1b[1;7;25m"},
        {0x71, "\x1b[25;34;47m", "\x1b[25;38;2;0;0;170;48;2;170;170;170m",
         "\x1b[25;38;5;19;48;5;248m", "\x1b[22;7;25m"},
        {0x74, "\x1b[25;31;47m", "\x1b[25;38;2;170;0;0;48;2;170;170;170m",
         "\x1b[25;38;5;124;48;5;248m", "\x1b[22;7;25m"},
        {0xB6, "\x1b[5;33;46m", "\x1b[5;38;2;170;85;0;48;2;0;170;170m", "\x1b[5;38;5;130;48;5;37m",
         "\x1b[22;7;5m"},
        {0x88, "\x1b[5;90;40m", "\x1b[5;38;2;85;85;85;48;2;0;0;0m", "\x1b[5;38;5;240;48;5;16m",
         "\x1b[1;27;5m"},
    };
    for (const Case& c : cases) {
        std::string ansi, rgb, cube, mono;
        appendSgr(ansi, c.attribute, ColourMode::kAnsi16);
        appendSgr(rgb, c.attribute, ColourMode::kTrueColour);
        appendSgr(cube, c.attribute, ColourMode::kCube256);
        appendSgr(mono, c.attribute, ColourMode::kMonochrome);
        // The cast prints the attribute as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(ansi, c.ansi) << int(c.attribute);
        EXPECT_EQ(rgb, c.rgb) << int(c.attribute);
        EXPECT_EQ(cube, c.cube) << int(c.attribute);
        EXPECT_EQ(mono, c.mono) << int(c.attribute);
    }
}

// A change of look sends only the parts that differ; after SGR 0 the colours always (they are
// never the terminal's own), blink only when on, and in monochrome only the renditions on.
TEST(Palette, SgrChangeSendsOnlyThePartsThatDiffer) {
    struct Case {
        std::optional<std::uint8_t> from;  // none: after SGR 0
        std::uint8_t to;
        const char* ansi;
        const char* rgb;
        const char* cube;
        const char* mono;
    };
    // From 74h to 71h both backgrounds are 7, so only the foreground is sent. Monochrome sends
    // nothing there, since both looks are reversed and not bold.
    const Case cases[] = {
        {std::nullopt, 0x74, "\x1b[31;47m", "\x1b[38;2;170;0;0;48;2;170;170;170m",
         "\x1b[38;5;124;48;5;248m", "\x1b[7m"},
        {std::nullopt, 0x07, "\x1b[37;40m", "\x1b[38;2;170;170;170;48;2;0;0;0m",
         "\x1b[38;5;248;48;5;16m", ""},
        {std::nullopt, 0x8F, "\x1b[5;97;40m", "\x1b[5;38;2;255;255;255;48;2;0;0;0m",
         "\x1b[5;38;5;231;48;5;16m", "\x1b[1;5m"},
        {0x74, 0x71, "\x1b[34m", "\x1b[38;2;0;0;170m", "\x1b[38;5;19m", ""},
        {0x71, 0x1F, "\x1b[97;44m", "\x1b[38;2;255;255;255;48;2;0;0;170m", "\x1b[38;5;231;48;5;19m",
         "\x1b[1m"},
        {0x1F, 0x9F, "\x1b[5m", "\x1b[5m", "\x1b[5m", "\x1b[5m"},
        {0x9F, 0x17, "\x1b[25;37m", "\x1b[25;38;2;170;170;170m", "\x1b[25;38;5;248m",
         "\x1b[22;25m"},
        {0x17, 0x07, "\x1b[40m", "\x1b[48;2;0;0;0m", "\x1b[48;5;16m", "\x1b[27m"},
        {0x17, 0x17, "", "", "", ""},
    };
    for (const Case& c : cases) {
        std::string ansi, rgb, cube, mono;
        appendSgrChange(ansi, c.from, c.to, ColourMode::kAnsi16);
        appendSgrChange(rgb, c.from, c.to, ColourMode::kTrueColour);
        appendSgrChange(cube, c.from, c.to, ColourMode::kCube256);
        appendSgrChange(mono, c.from, c.to, ColourMode::kMonochrome);
        // -1 lies outside the byte range, so a failure after SGR 0 can't be mistaken for one from
        // attribute 0.
        const int from = c.from ? *c.from : -1;
        EXPECT_EQ(ansi, c.ansi) << from << " to " << int(c.to);
        EXPECT_EQ(rgb, c.rgb) << from << " to " << int(c.to);
        EXPECT_EQ(cube, c.cube) << from << " to " << int(c.to);
        EXPECT_EQ(mono, c.mono) << from << " to " << int(c.to);
    }
}

// After a reset in the same sequence: SGR 0, then what the change from its look sends.
TEST(Palette, SgrAfterResetStartsWithZero) {
    std::string ansi, mono, monoNormal;
    appendSgrAfterReset(ansi, 0x9F, ColourMode::kAnsi16);
    appendSgrAfterReset(mono, 0x71, ColourMode::kMonochrome);
    appendSgrAfterReset(monoNormal, 0x07, ColourMode::kMonochrome);
    EXPECT_EQ(ansi, "\x1b[0;5;97;44m");
    EXPECT_EQ(mono, "\x1b[0;7m");
    // 07h has no rendition on in monochrome, so the 0 stands alone, with no semicolon after it.
    EXPECT_EQ(monoNormal, "\x1b[0m");
}

// The RGB of a fixed colour 16-255 of the xterm 256-colour palette: the 6x6x6 cube, then the
// grey ramp.
std::uint32_t xterm256Rgb(int index) {
    static constexpr int kLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    if (index >= 232) {
        const int grey = 8 + 10 * (index - 232);
        // The ramp runs from 8 (index 232) to 238 (index 255); the multiplication copies the grey
        // into all three channels without a carry.
        return static_cast<std::uint32_t>(grey * 0x010101);
    }
    // The index must be at least 16, or the level lookups go negative. Index 130 gives i = 114,
    // levels 3, 1 and 0, so AF5F00h.
    const int i = index - 16;
    return static_cast<std::uint32_t>(kLevels[i / 36] << 16 | kLevels[i / 6 % 6] << 8 |
                                      kLevels[i % 6]);
}

// Squared distance over the three channels; at most 3 * 255 * 255 = 195075, which fits an int.
int distance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

TEST(Palette, EachCubeColourIsTheNearestFixedColour) {
    for (std::uint8_t colour = 0; colour < 16; ++colour) {
        const std::uint32_t rgb = pcColourRgb(colour);
        // Colours 0-15 are left out because terminals let users redefine them.
        int best = 16;
        for (int index = 17; index < 256; ++index) {
            // The strict comparison keeps the lowest index on a tie. Greys compete too: AAAAAAh is
            // 12 from ramp entry 248 (A8h per channel) but 75 from the cube's AFAFAFh.
            if (distance(xterm256Rgb(index), rgb) < distance(xterm256Rgb(best), rgb)) best = index;
        }
        EXPECT_EQ(pcColourCube(colour), best) << "PC colour " << int(colour);
    }
}

}  // namespace
}  // namespace platform
