// The SVG drawing of a screen, on screens that a terminal emulator made of written bytes.
#include "tools/screen_pictures/screen_svg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pictures::screenSvg;
using pictures::xmlEscaped;

// The picture of an 80x25 screen after the bytes were written to it.
std::string pictureOf(const std::string& bytes) {
    ptytest::Screen screen;
    screen.write(bytes);
    return screenSvg(screen, "a screen");
}

bool has(const std::string& svg, const std::string& part) {
    return svg.find(part) != std::string::npos;
}

// SGR for a PC foreground and background in 24-bit colour, as the pager writes them.
const std::string kYellowOnBlue = "\x1b[38;2;255;255;85;48;2;0;0;170m";

TEST(XmlEscaped, WritesTheFiveMarkupCharactersAsReferencesAndKeepsTheRest) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"plain", "plain"},
        {"&", "&amp;"},
        {"<b>", "&lt;b&gt;"},
        {"\"it's\"", "&quot;it&apos;s&quot;"},
        {"&amp;", "&amp;amp;"},  // a reference in the text is text, escaped again
        {"═░▒▓", "═░▒▓"},        // code page 437 glyphs stay UTF-8
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xmlEscaped(c.text), c.escaped) << c.text;
}

TEST(ScreenSvg, IsTheCellGridOfTheWholeScreenWithItsTitle) {
    ptytest::Screen screen;
    const std::string svg = screenSvg(screen, "the pager & <its> \"page\"");
    EXPECT_TRUE(
        svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" "
                        "height=\"400\" viewBox=\"0 0 720 400\""))
        << svg;
    EXPECT_TRUE(has(svg, "<title>the pager &amp; &lt;its&gt; &quot;page&quot;</title>"));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    // A blank screen: one background rectangle a row, light grey on black, and no text.
    EXPECT_TRUE(has(svg, "<rect x=\"0\" y=\"384\" width=\"720\" height=\"16\" fill=\"#000000\"/>"))
        << svg;
    EXPECT_FALSE(has(svg, "<text"));
}

TEST(ScreenSvg, ACellStandsInItsPlaceInItsExactColours) {
    // Row 2, column 3: "A" in yellow on blue, between cells in the default colours.
    const std::string svg = pictureOf("\x1b[2;3H" + kYellowOnBlue + "A\x1b[0m");
    EXPECT_TRUE(has(svg,
                    "<rect x=\"0\" y=\"16\" width=\"18\" height=\"16\" fill=\"#000000\"/>\n"
                    "<rect x=\"18\" y=\"16\" width=\"9\" height=\"16\" fill=\"#0000AA\"/>\n"
                    "<rect x=\"27\" y=\"16\" width=\"693\" height=\"16\" fill=\"#000000\"/>"))
        << svg;
    EXPECT_TRUE(has(svg,
                    "<text x=\"18\" y=\"28\" textLength=\"9\" "
                    "lengthAdjust=\"spacingAndGlyphs\" fill=\"#FFFF55\">A</text>"))
        << svg;
}

TEST(ScreenSvg, ARunOfOneColourIsOneTextFromItsFirstToItsLastCharacter) {
    // Blanks inside the run are kept (they place what follows); those around it are left out.
    // A change of colour or of weight starts another run.
    const std::string svg = pictureOf("\x1b[1;5H" + kYellowOnBlue + "  a  b  " +
                                      "\x1b[38;2;170;0;0mc\x1b[1md\x1b[0m  e<&");
    EXPECT_TRUE(has(svg,
                    "<text x=\"54\" y=\"12\" textLength=\"36\" "
                    "lengthAdjust=\"spacingAndGlyphs\" fill=\"#FFFF55\">a  b</text>"))
        << svg;
    EXPECT_TRUE(has(svg, "fill=\"#AA0000\">c</text>")) << svg;
    EXPECT_TRUE(has(svg, "fill=\"#AA0000\" font-weight=\"bold\">d</text>")) << svg;
    // The terminal's default foreground is drawn light grey; text is escaped.
    EXPECT_TRUE(has(svg,
                    "<text x=\"144\" y=\"12\" textLength=\"27\" "
                    "lengthAdjust=\"spacingAndGlyphs\" fill=\"#AAAAAA\">e&lt;&amp;</text>"))
        << svg;
}

TEST(ScreenSvg, AReversedCellSwapsItsColours) {
    const std::string svg = pictureOf(kYellowOnBlue + "\x1b[7mR\x1b[0m");
    EXPECT_TRUE(has(svg, "<rect x=\"0\" y=\"0\" width=\"9\" height=\"16\" fill=\"#FFFF55\"/>"))
        << svg;
    EXPECT_TRUE(has(svg, "fill=\"#0000AA\">R</text>")) << svg;
}

TEST(ScreenSvg, AVisibleCursorIsAnUnderlineInItsCellsForegroundAndAHiddenOneIsNotDrawn) {
    // The cursor at row 3, column 2, over a cell drawn in yellow: a bar on the cell's bottom.
    const std::string shown = pictureOf(kYellowOnBlue + "\x1b[3;2HX\x1b[3;2H");
    EXPECT_TRUE(shown.ends_with(
        "<rect x=\"9\" y=\"46\" width=\"9\" height=\"2\" fill=\"#FFFF55\"/>\n</svg>\n"))
        << shown;
    const std::string hidden = pictureOf(kYellowOnBlue + "\x1b[3;2HX\x1b[3;2H\x1b[?25l");
    EXPECT_TRUE(hidden.ends_with("</g>\n</svg>\n")) << hidden;
}

}  // namespace
