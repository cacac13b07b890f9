// Code page 437 glyphs: known bytes, UTF-8 forms and the reverse lookup.
#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

// Chosen bytes are checked against literal glyphs, then the whole table against general rules, and
// the reverse lookup against the table itself. The lookup therefore relies on the glyphs being
// distinct, which the second test establishes.
TEST(Cp437, KnownGlyphs) {
    struct Case {
        std::uint8_t byte;
        char32_t glyph;
        const char* utf8;
    };
    const Case cases[] = {
        {0x00, U' ', " "},           {0x01, U'\u263A', "\u263A"}, {0x1B, U'\u2190', "\u2190"},
        {0x41, U'A', "A"},           {0x7F, U'\u2302', "\u2302"}, {0x80, U'\u00C7', "\u00C7"},
        {0xB3, U'\u2502', "\u2502"}, {0xCD, U'\u2550', "\u2550"}, {0xDB, U'\u2588', "\u2588"},
        {0xE1, U'\u00DF', "\u00DF"}, {0xFE, U'\u25A0', "\u25A0"}, {0xFF, U'\u00A0', "\u00A0"},
    };
    for (const Case& c : cases) {
        // As an int the byte is printed as a number; a std::uint8_t would come out as a character.
        EXPECT_EQ(kCp437ToUnicode[c.byte], c.glyph) << int(c.byte);
        EXPECT_EQ(glyphUtf8(c.byte), c.utf8) << int(c.byte);
    }
}

TEST(Cp437, EveryGlyphIsPrintableAndDistinct) {
    std::set<char32_t> seen;
    // Byte 00h is left out because it shares its blank with 20h.
    for (int b = 1; b < 256; ++b) {
        char32_t g = kCp437ToUnicode[b];
        // Control characters, 7Fh and 80h-9Fh are excluded: a terminal may act on them and draw
        // nothing.
        EXPECT_TRUE(g >= 0x20 && g != 0x7F && !(g >= 0x80 && g < 0xA0)) << b;
        EXPECT_TRUE(seen.insert(g).second) << "byte " << b << " repeats a glyph";
    }
}

TEST(Cp437, ReverseLookupRoundTrips) {
    for (int b = 1; b < 256; ++b) {
        EXPECT_EQ(cp437FromUnicode(kCp437ToUnicode[b]), std::optional<std::uint8_t>(b)) << b;
    }
    EXPECT_EQ(cp437FromUnicode(U' '), std::optional<std::uint8_t>(0x20));
    EXPECT_EQ(cp437FromUnicode(U'\u20AC'), std::nullopt);  // the euro sign is not in the set
    EXPECT_EQ(cp437FromUnicode(U'\U0001F600'), std::nullopt);
}

TEST(Cp437, AppendUtf8AllLengths) {
    std::string s;
    // One character for each encoded length, from one byte to four.
    for (char32_t c : {U'A', U'\u00E9', U'\u2550', U'\U0001F600'})
        appendUtf8(s, c);
    EXPECT_EQ(s, "A\u00E9\u2550\U0001F600");
}

}  // namespace
}  // namespace platform
