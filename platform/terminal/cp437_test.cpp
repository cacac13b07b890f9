// Code page 437 glyphs: known bytes, UTF-8 forms and the reverse lookup, and the whole table
// held against the C library's own CP437 converter (iconv) and the graphic forms of the bytes
// that converters give as controls.
#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <map>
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

// The glyphs of the bytes that text converters take as controls (00h-1Fh, 7Fh): the graphic
// forms that the PC's screen shows for them.
struct GraphicForm {
    std::uint8_t byte;
    char32_t glyph;
};
constexpr GraphicForm kGraphicForms[] = {
    // byte  glyph     what it is
    {0x00, U'\u0020'},  // NUL: a blank
    {0x01, U'\u263A'},  // WHITE SMILING FACE
    {0x02, U'\u263B'},  // BLACK SMILING FACE
    {0x03, U'\u2665'},  // BLACK HEART SUIT
    {0x04, U'\u2666'},  // BLACK DIAMOND SUIT
    {0x05, U'\u2663'},  // BLACK CLUB SUIT
    {0x06, U'\u2660'},  // BLACK SPADE SUIT
    {0x07, U'\u2022'},  // BULLET
    {0x08, U'\u25D8'},  // INVERSE BULLET
    {0x09, U'\u25CB'},  // WHITE CIRCLE
    {0x0A, U'\u25D9'},  // INVERSE WHITE CIRCLE
    {0x0B, U'\u2642'},  // MALE SIGN
    {0x0C, U'\u2640'},  // FEMALE SIGN
    {0x0D, U'\u266A'},  // EIGHTH NOTE
    {0x0E, U'\u266B'},  // BEAMED EIGHTH NOTES
    {0x0F, U'\u263C'},  // WHITE SUN WITH RAYS
    {0x10, U'\u25BA'},  // BLACK RIGHT-POINTING POINTER
    {0x11, U'\u25C4'},  // BLACK LEFT-POINTING POINTER
    {0x12, U'\u2195'},  // UP DOWN ARROW
    {0x13, U'\u203C'},  // DOUBLE EXCLAMATION MARK
    {0x14, U'\u00B6'},  // PILCROW SIGN
    {0x15, U'\u00A7'},  // SECTION SIGN
    {0x16, U'\u25AC'},  // BLACK RECTANGLE
    {0x17, U'\u21A8'},  // UP DOWN ARROW WITH BASE
    {0x18, U'\u2191'},  // UPWARDS ARROW
    {0x19, U'\u2193'},  // DOWNWARDS ARROW
    {0x1A, U'\u2192'},  // RIGHTWARDS ARROW
    {0x1B, U'\u2190'},  // LEFTWARDS ARROW
    {0x1C, U'\u221F'},  // RIGHT ANGLE
    {0x1D, U'\u2194'},  // LEFT RIGHT ARROW
    {0x1E, U'\u25B2'},  // BLACK UP-POINTING TRIANGLE
    {0x1F, U'\u25BC'},  // BLACK DOWN-POINTING TRIANGLE
    {0x7F, U'\u2302'},  // HOUSE
};

// What the C library's CP437 converter gives for one byte, in the encoding the converter was
// opened for; none when it gives nothing.
std::optional<std::string> converted(iconv_t converter, std::uint8_t byte) {
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inAt = in;
    char* outAt = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    if (::iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    return std::string(out, static_cast<std::size_t>(outAt - out));
}

// The glyph of one byte: its code point and its UTF-8 form.
struct Glyph {
    char32_t codePoint = 0;
    std::string utf8;
};

// The glyph of every byte, held against an independent reference in both directions: for
// 20h-7Eh and 80h-FFh the C library's CP437 converter, for the others the graphic forms above
// (a converter gives 00h-1Fh and 7Fh as the controls themselves).
TEST(Cp437, EveryByteMatchesTheCLibrarysConverterAndTheGraphicForms) {
    const iconv_t toUtf8 = ::iconv_open("UTF-8", "CP437");
    const iconv_t toUcs4 = ::iconv_open("UCS-4BE", "CP437");
    // iconv_open gives (iconv_t)-1 when it has no such converter.
    const auto failed = [](iconv_t converter) {
        return reinterpret_cast<std::intptr_t>(converter) == -1;
    };
    if (failed(toUtf8) || failed(toUcs4)) {
        GTEST_SKIP() << "the C library has no CP437 converter here (its gconv modules)";
    }
    std::map<std::uint8_t, Glyph> reference;
    for (int b = 0x20; b <= 0xFF; ++b) {
        if (b == 0x7F) continue;
        const auto byte = static_cast<std::uint8_t>(b);
        const auto utf8 = converted(toUtf8, byte);
        const auto ucs4 = converted(toUcs4, byte);
        ASSERT_TRUE(utf8.has_value() && ucs4.has_value() && ucs4->size() == 4)
            << "iconv gives no character for byte " << b;
        char32_t codePoint = 0;
        for (const char c : *ucs4)
            codePoint = (codePoint << 8) | static_cast<unsigned char>(c);
        reference[byte] = {codePoint, *utf8};
    }
    ::iconv_close(toUtf8);
    ::iconv_close(toUcs4);
    for (const GraphicForm& form : kGraphicForms) {
        Glyph glyph{form.glyph, {}};
        appendUtf8(glyph.utf8, form.glyph);
        ASSERT_TRUE(reference.emplace(form.byte, glyph).second) << int(form.byte);
    }
    ASSERT_EQ(reference.size(), 256u);

    // Byte -> glyph: the code point and the UTF-8 form the terminal gets.
    std::map<char32_t, std::uint8_t> byGlyph;
    for (const auto& [byte, glyph] : reference) {
        EXPECT_EQ(std::uint32_t{kCp437ToUnicode[byte]}, std::uint32_t{glyph.codePoint})
            << "byte " << std::hex << int(byte);
        EXPECT_EQ(glyphUtf8(byte), glyph.utf8) << "byte " << std::hex << int(byte);
        if (byte != 0x00) byGlyph[glyph.codePoint] = byte;  // a blank gives 20h, never 00h
    }
    ASSERT_EQ(byGlyph.size(), 255u) << "the reference repeats a glyph";

    // Glyph -> byte, over every Unicode scalar value: each glyph of the reference gives its
    // byte, and every other character gives none.
    int mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // surrogates are no characters
        // -1: no byte.
        const auto found = byGlyph.find(c);
        const int expected = found == byGlyph.end() ? -1 : found->second;
        const std::optional<std::uint8_t> ours = cp437FromUnicode(c);
        if ((ours ? int{*ours} : -1) != expected) {
            ++mismatches;
            ADD_FAILURE() << "U+" << std::hex << std::uint32_t{c} << " gives the wrong byte";
        }
    }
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
