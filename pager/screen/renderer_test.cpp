// The renderer's output bytes: only changed cells, SGR only on a change, nothing but its own
// sequences, the larger and smaller terminal, the end. A terminal emulator (libvterm) reads
// the bytes back to check that they show the model cell for cell.
#include "pager/screen/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <functional>
#include <regex>
#include <string>

#include "platform/terminal/cp437.h"

namespace pager {
namespace {

constexpr TerminalSize kPcSize{25, 80};
constexpr std::uint8_t kPagerAttributes[] = {0x07, 0x1F, 0x71, 0x74};

// A model with every byte that can stand in a cell (10 and 13 are always new lines), in the
// four attributes the pager uses, one row per attribute and byte range.
ScreenModel everyGlyph() {
    ScreenModel m;
    m.setWholeScreenWindow();
    m.clearWholeScreen();
    for (int row = 1; row <= 16; ++row) {
        const std::uint8_t attribute = kPagerAttributes[(row - 1) % 4];
        m.setColours(attribute & 0x0F, attribute >> 4);
        m.moveCursor(row, 1);
        m.print(std::string(80, ' '), false, {});
        std::string bytes;
        for (int i = 0; i < 64; ++i) {
            const int byte = ((row - 1) / 4) * 64 + i;
            bytes += static_cast<char>(byte == 10 || byte == 13 ? 'x' : byte);
        }
        m.moveCursor(row, 1);
        m.writeTeletype(bytes);  // writes control bytes as characters, keeping the colours
    }
    return m;
}

// The terminal emulator that the bytes are fed into.
class Emulator {
  public:
    explicit Emulator(TerminalSize size = kPcSize) : vt_(vterm_new(size.rows, size.columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
        return c;
    }

  private:
    VTerm* vt_;
    VTermScreen* screen_;
};

// The character a cell shows: an erased cell holds none and shows a blank.
char32_t shownCharacter(const VTermScreenCell& cell) {
    return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

// The ANSI colour index of each PC colour: blue and red, cyan and brown trade places.
constexpr int kAnsiIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

void expectColour(const VTermColor& colour, int pc, platform::ColourMode mode) {
    if (mode == platform::ColourMode::kAnsi16) {
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&colour));
        EXPECT_EQ(colour.indexed.idx, kAnsiIndex[pc]);
    } else {
        ASSERT_TRUE(VTERM_COLOR_IS_RGB(&colour));
        const std::uint32_t rgb = platform::pcColourRgb(static_cast<std::uint8_t>(pc));
        EXPECT_EQ(colour.rgb.red, (rgb >> 16) & 0xFF);
        EXPECT_EQ(colour.rgb.green, (rgb >> 8) & 0xFF);
        EXPECT_EQ(colour.rgb.blue, rgb & 0xFF);
    }
}

// Whether the terminal shows every cell of the model's rows as its glyph in its colours.
void expectShowsModel(const Emulator& terminal, const ScreenModel& model,
                      platform::ColourMode mode) {
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            const Cell expected = model.cell(row, column);
            const VTermScreenCell shown = terminal.cell(row, column);
            EXPECT_EQ(shownCharacter(shown), platform::kCp437ToUnicode[expected.character]);
            expectColour(shown.fg, expected.attribute & 0x0F, mode);
            expectColour(shown.bg, (expected.attribute >> 4) & 0x07, mode);
            EXPECT_EQ(shown.attrs.blink != 0, (expected.attribute & kBlinkBit) != 0);
            if (testing::Test::HasFailure()) return;
        }
    }
}

int count(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

// The output holds only the renderer's own sequences: CUP (ESC [ H and ESC [ row H too), CUF, CR
// LF, SGR, ED, EL, ECH and DECTCEM, and no other byte below 20h.
std::string withoutOwnSequences(const std::string& out) {
    static const std::regex own(
        "\r\n|\x1b\\[((\\d+(;\\d+)?)?H|\\d*C|[\\d;]*m|2J|K|\\d*X|\\?25[lh])");
    return std::regex_replace(out, own, "");
}

bool hasControlBytes(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

TEST(RendererTest, ShowsTheModelCellForCellInBothColourModes) {
    const ScreenModel model = everyGlyph();
    for (const auto mode : {platform::ColourMode::kAnsi16, platform::ColourMode::kTrueColour}) {
        SCOPED_TRACE(mode == platform::ColourMode::kAnsi16 ? "16 colours" : "24-bit colour");
        Renderer renderer(-1, mode);
        Emulator terminal;
        terminal.feed(renderer.update(model, kPcSize));
        expectShowsModel(terminal, model, mode);
    }
}

TEST(RendererTest, BlinkIsSgrFive) {
    ScreenModel model;
    model.setColours(20, 1);
    model.print("B", false, {});
    Renderer renderer(-1, platform::ColourMode::kAnsi16);
    Emulator terminal;
    terminal.feed(renderer.update(model, kPcSize));
    EXPECT_TRUE(terminal.cell(1, 1).attrs.blink);
    expectColour(terminal.cell(1, 1).fg, 4, platform::ColourMode::kAnsi16);
}

TEST(RendererTest, SendsNothingButItsOwnSequencesAndGlyphs) {
    const ScreenModel model = everyGlyph();
    Renderer renderer(-1, platform::ColourMode::kTrueColour);
    const std::string out = renderer.update(model, kPcSize);
    EXPECT_FALSE(hasControlBytes(withoutOwnSequences(out)));
    EXPECT_NE(out.find("\u2190"), std::string::npos);  // byte 1Bh as its glyph
    EXPECT_EQ(out.find('\a'), std::string::npos);
}

TEST(RendererTest, SendsOnlyChangedCellsAndColoursOnlyWhenTheyChange) {
    ScreenModel model;
    model.setWholeScreenWindow();
    model.clearWholeScreen();
    Renderer renderer(-1, platform::ColourMode::kAnsi16);
    const std::string first = renderer.update(model, kPcSize);
    EXPECT_EQ(count(first, "\x1b[2J"), 1);           // the first clear erases the terminal
    EXPECT_EQ(count(first, "37;40m"), 1);            // one colour for 2000 blanks, erased in it
    EXPECT_EQ(renderer.update(model, kPcSize), "");  // nothing changed

    model.moveCursor(3, 10);
    model.print("ab", false, {});
    EXPECT_EQ(renderer.update(model, kPcSize), "\x1b[3;10Hab");

    model.setColours(15, 1);
    model.moveCursor(3, 11);
    model.print("bc", false, {});  // 'b' in a new colour, 'c' new
    EXPECT_EQ(renderer.update(model, kPcSize), "\x1b[3;11H\x1b[97;44mbc");

    model.setColours(7, 0);
    model.moveCursor(3, 10);
    model.print("a", false, {});  // the same cell as shown: nothing to send
    EXPECT_EQ(renderer.update(model, kPcSize), "");

    model.clearWholeScreen();  // a second clear erases nothing beyond the model
    const std::string again = renderer.update(model, kPcSize);
    EXPECT_EQ(count(again, "\x1b[2J"), 0);
    EXPECT_EQ(withoutOwnSequences(again), "   ");  // only the three written cells change
}

TEST(RendererTest, AShortGapOfUnchangedCellsInTheSameColoursIsWrittenOverNotJumped) {
    ScreenModel model;
    model.setWholeScreenWindow();
    model.clearWholeScreen();  // blanks in 07h
    model.moveCursor(5, 1);
    model.print("abcdefghij", false, {});
    model.setColours(15, 1);
    model.moveCursor(7, 1);
    model.print("q", false, {});
    model.moveCursor(7, 3);
    model.print("r", false, {});  // (7, 2) stays a blank in 07h between two cells in 1Fh
    Renderer renderer(-1, platform::ColourMode::kAnsi16);
    Emulator terminal;
    terminal.feed(renderer.update(model, kPcSize));

    // Two changed cells with two unchanged ones between: "cd" (2 bytes) instead of ESC[5;5H.
    model.setColours(7, 0);
    model.moveCursor(5, 2);
    model.print("B", false, {});
    model.moveCursor(5, 5);
    model.print("E", false, {});
    std::string out = renderer.update(model, kPcSize);
    EXPECT_EQ(out, "\x1b[5;2H\x1b[37;40mBcdE");
    terminal.feed(out);

    // A gap as long as a cursor forward (CUF) is jumped with it.
    model.moveCursor(5, 1);
    model.print("A", false, {});
    model.moveCursor(5, 8);
    model.print("H", false, {});
    out = renderer.update(model, kPcSize);
    EXPECT_EQ(out, "\x1b[5HA\x1b[6CH");
    terminal.feed(out);

    // So is a gap in other colours than those set.
    model.setColours(15, 1);
    model.moveCursor(7, 1);
    model.print("Q", false, {});
    model.moveCursor(7, 3);
    model.print("R", false, {});
    out = renderer.update(model, kPcSize);
    EXPECT_EQ(out, "\x1b[7H\x1b[97;44mQ\x1b[CR");
    terminal.feed(out);

    // The terminal shows the model, cell for cell.
    for (int row : {5, 7}) {
        for (int column = 1; column <= 12; ++column) {
            const VTermScreenCell cell = terminal.cell(row, column);
            EXPECT_EQ(shownCharacter(cell),
                      static_cast<char32_t>(model.cell(row, column).character))
                << row << "," << column;
            expectColour(cell.bg, model.cell(row, column).attribute >> 4,
                         platform::ColourMode::kAnsi16);
        }
    }
}

TEST(RendererTest, BlanksAreErasedInTheirColoursWhereThatIsShorter) {
    struct Case {
        const char* name;
        platform::ColourMode mode;
        TerminalSize size;
        std::function<void(ScreenModel&)> change;  // after the first render
        std::string expected;                      // the second render's bytes
    };
    const auto times = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += text;
        return out;
    };
    const auto blanks = [](int row, int column, int count, int foreground = 15) {
        return [=](ScreenModel& m) {
            m.setColours(foreground, 1);
            m.moveCursor(row, column);
            m.print(std::string(static_cast<std::size_t>(count), ' '), false, {});
        };
    };
    const Case cases[] = {
        {"to the end of the line: EL", platform::ColourMode::kAnsi16, kPcSize, blanks(5, 11, 70),
         "\x1b[5;11H\x1b[K"},
        {"inside the line: ECH", platform::ColourMode::kAnsi16, kPcSize, blanks(5, 11, 30),
         "\x1b[5;11H\x1b[30X"},
        {"ECH, then CUF to the next change", platform::ColourMode::kAnsi16, kPcSize,
         [&](ScreenModel& m) {
             blanks(5, 11, 30)(m);
             m.moveCursor(5, 50);
             m.print("y", false, {});
         },
         "\x1b[5;11H\x1b[30X\x1b[39Cy"},
        {"a short run is written", platform::ColourMode::kAnsi16, kPcSize, blanks(5, 11, 3),
         "\x1b[5;11H   "},
        {"from the cursor over blanks that did not change", platform::ColourMode::kAnsi16, kPcSize,
         [](ScreenModel& m) {
             m.moveCursor(7, 1);
             m.print("ABC" + std::string(77, ' '), false, {});
         },
         "\x1b[7HABC\x1b[K"},
        // EL would erase the columns beyond the model too.
        {"a wider terminal: ECH to column 80",
         platform::ColourMode::kAnsi16,
         {25, 100},
         blanks(5, 11, 70),
         "\x1b[5;11H\x1b[70X"},
        // An erased cell does not blink; FFh shows as a blank but is no space.
        {"blinking blanks are written", platform::ColourMode::kAnsi16, kPcSize,
         blanks(5, 11, 70, 31), "\x1b[5;11H\x1b[5m" + std::string(70, ' ')},
        {"FFh is written", platform::ColourMode::kAnsi16, kPcSize,
         [](ScreenModel& m) {
             m.moveCursor(5, 11);
             m.print(std::string(70, '\xFF'), false, {});
         },
         "\x1b[5;11H" + times("\u00a0", 70)},
        // In monochrome a background is reverse video and intensity bold, which an erase
        // leaves out: only blanks in black with a dark foreground are erased.
        {"monochrome: blanks on blue are written", platform::ColourMode::kMonochrome, kPcSize,
         blanks(5, 11, 70), "\x1b[5;11H" + std::string(70, ' ')},
        {"monochrome: blanks in light grey on black are erased", platform::ColourMode::kMonochrome,
         kPcSize,
         [](ScreenModel& m) {
             m.setColours(7, 0);
             m.moveCursor(5, 11);
             m.print(std::string(70, ' '), false, {});
         },
         "\x1b[5;11H\x1b[22;27m\x1b[K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel model;
        model.setWholeScreenWindow();
        model.setColours(15, 1);
        model.clearWholeScreen();
        model.moveCursor(5, 1);
        model.print(std::string(80, 'x'), false, {});
        model.moveCursor(7, 1);
        model.print("abc", false, {});
        model.moveCursor(7, 9);
        model.print(std::string(72, 'x'), false, {});
        Renderer renderer(-1, c.mode);
        Emulator terminal(c.size);
        terminal.feed(renderer.update(model, c.size));
        c.change(model);
        const std::string out = renderer.update(model, c.size);
        EXPECT_EQ(out, c.expected);
        terminal.feed(out);
        if (c.mode != platform::ColourMode::kMonochrome) expectShowsModel(terminal, model, c.mode);
    }
}

TEST(RendererTest, LeavesCellsAloneThatTheProgramNeverWrote) {
    ScreenModel model;
    model.moveCursor(2, 5);
    model.print("hi", false, {});
    Renderer renderer(-1, platform::ColourMode::kAnsi16);
    const std::string out = renderer.update(model, kPcSize);
    EXPECT_EQ(out, "\x1b[?25l\x1b[2;5H\x1b[0;37;40mhi");
}

TEST(RendererTest, ColumnEightyIsFollowedByAnExplicitPosition) {
    ScreenModel model;
    model.setWholeScreenWindow();
    model.moveCursor(1, 79);
    model.print("ab", false, {});
    model.print("cd", false, {});  // from column 81: row 2
    Renderer renderer(-1, platform::ColourMode::kAnsi16);
    Emulator terminal;
    const std::string out = renderer.update(model, kPcSize);
    EXPECT_NE(out.find("ab\x1b[2Hcd"), std::string::npos);
    terminal.feed(out);
    EXPECT_EQ(terminal.cell(2, 1).chars[0], U'c');
}

// Where the terminal wraps at the next glyph (am with xenl), a full row runs on into the next
// row's column 1 with nothing between; not on a wider terminal (column 80 is not its last),
// not across a change of colours (the wrap waits for a glyph straight after), and not where the
// terminal does not wrap so. Unchanged cells before the first change of the next row are
// written again from column 1 where that is shorter than CUP.
TEST(RendererTest, AFullRowRunsOnIntoTheNextWhereTheTerminalWrapsAtTheNextGlyph) {
    const auto wrapping = [](bool wraps) {
        return platform::TerminalCapabilities{.colours = platform::ColourMode::kAnsi16,
                                              .erasesInColour = true,
                                              .placesCursor = true,
                                              .wrapsAtNextGlyph = wraps};
    };
    const std::string rowA(80, 'a');
    const std::string rowB(80, 'b');
    ScreenModel model;
    model.setWholeScreenWindow();
    model.setColours(15, 1);
    model.clearWholeScreen();
    model.moveCursor(5, 1);
    model.print(rowA + rowB, false, {});  // rows 5 and 6
    model.setColours(14, 1);
    model.moveCursor(7, 1);
    model.print("c", false, {});  // after row 6, in another colour
    model.setColours(15, 1);
    model.moveCursor(25, 1);
    model.print(std::string(80, 'z'), false, {});  // the last row: the cursor stays there
    struct Case {
        const char* name;
        bool wraps;
        TerminalSize size;
        bool runsOn;
    };
    const Case cases[] = {
        {"wraps at the next glyph", true, kPcSize, true},
        {"does not", false, kPcSize, false},
        {"a wider terminal", true, {25, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renderer renderer(-1, wrapping(c.wraps));
        Emulator terminal(c.size);
        const std::string out = renderer.update(model, c.size);
        EXPECT_EQ(out.find(rowA + rowB) != std::string::npos, c.runsOn) << out;
        EXPECT_NE(out.find(rowB + "\x1b[7H\x1b[93mc"), std::string::npos) << out;
        terminal.feed(out);
        expectShowsModel(terminal, model, platform::ColourMode::kAnsi16);
    }

    // Row 9 full, then row 10 changed from column 4 on: "abc" written again runs on to it. Row
    // 11 full, then row 12 blanked: its first blank runs on, and an erase from there does the
    // rest.
    Renderer renderer(-1, wrapping(true));
    Emulator terminal;
    model.moveCursor(10, 1);
    model.print("abcdef", false, {});
    model.moveCursor(12, 1);
    model.print(std::string(80, 'p'), false, {});
    terminal.feed(renderer.update(model, kPcSize));
    model.moveCursor(9, 1);
    model.print(std::string(80, 'n'), false, {});
    model.moveCursor(10, 4);
    model.print("DEF", false, {});
    model.moveCursor(11, 1);
    model.print(std::string(80, 'q') + std::string(80, ' '), false, {});
    const std::string out = renderer.update(model, kPcSize);
    EXPECT_EQ(out,
              "\x1b[9H" + std::string(80, 'n') + "abcDEF\r\n" + std::string(80, 'q') + " \x1b[K");
    terminal.feed(out);
    expectShowsModel(terminal, model, platform::ColourMode::kAnsi16);
}

TEST(RendererTest, ASmallerTerminalShowsANoticeUntilItIsLargeEnough) {
    ScreenModel model;
    model.setWholeScreenWindow();
    model.clearWholeScreen();
    model.print("text", false, {});
    Renderer renderer(-1, platform::ColourMode::kAnsi16);
    renderer.update(model, kPcSize);

    const std::string small = renderer.update(model, {23, 80});
    EXPECT_EQ(withoutOwnSequences(small),
              "This screen is 80x23; make the window at least 80x24, or press Esc to leave.");
    model.print("more", false, {});
    EXPECT_EQ(renderer.update(model, {23, 80}), "");  // the notice stays; no clipped screen
    EXPECT_EQ(withoutOwnSequences(renderer.update(model, {24, 79})),
              "This screen is 79x24; make the window at least 80x24, or press Esc to leave.");

    Emulator terminal({30, 100});
    terminal.feed(small);
    terminal.feed(renderer.update(model, {30, 100}));
    EXPECT_EQ(terminal.cell(1, 1).chars[0], U't');
    EXPECT_EQ(terminal.cell(1, 8).chars[0], U'e');         // "textmore"
    EXPECT_EQ(shownCharacter(terminal.cell(1, 9)), U' ');  // the notice is gone
    expectColour(terminal.cell(25, 80).bg, 0, platform::ColourMode::kAnsi16);
}

TEST(RendererTest, TheNoticeIsBrokenIntoLinesThatFitTheWidth) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(
        noticeLines({20, 60}),
        (Lines{"This screen is 60x20; make the window at least 80x24, or", "press Esc to leave."}));
    EXPECT_EQ(noticeLines({10, 24}), (Lines{"This screen is 24x10;", "make the window at least",
                                            "80x24, or press Esc to", "leave."}));
    EXPECT_EQ(noticeLines({2, 12}), (Lines{"This screen", "is 12x2;"}));  // as many as fit
    EXPECT_EQ(noticeLines({5, 4}).front(), "This");
    EXPECT_EQ(noticeLines({1, 3}), (Lines{"Thi"}));  // a word wider than the terminal is cut
}

// The header and page views: a header in rows 1-3, a page in rows 4-24, row 25 blank.
ScreenModel pageView(const std::string& name) {
    ScreenModel m;
    m.setWholeScreenWindow();
    m.clearWholeScreen();
    m.setTextWindow(1, 3);
    m.setColours(1, 7);
    m.clearTextWindow();
    m.print(std::string(79, '='), true, {});
    m.print(" Viewing file:  ", false, {});
    m.print(name, false, {});
    m.setTextWindow(4, 25);
    m.setColours(15, 1);
    m.clearTextWindow();
    for (int line = 1; line <= 21; ++line)
        m.print("line " + std::to_string(line), true, {});
    return m;
}

// The first clear of the whole screen erases the terminal in the colours of the most blanks
// (the page window's) where the terminal erases in colour and has no cell beyond the model:
// those blanks need no drawing. A larger terminal, or one that erases in its own colours, is
// erased in its own colours. Rows further down are entered with a CR LF for each row where
// that is shorter than CUP.
TEST(RendererTest, TheFirstClearErasesInTheColoursOfTheMostBlanks) {
    struct Case {
        const char* name;
        bool erasesInColour;
        TerminalSize size;
        const char* starts;
    };
    const Case cases[] = {
        {"80x25", true, kPcSize, "\x1b[?25l\x1b[0;97;44m\x1b[2J\x1b[H\x1b[34;47m"},
        {"80x24", true, {24, 80}, "\x1b[?25l\x1b[0;97;44m\x1b[2J\x1b[H\x1b[34;47m"},
        {"a larger terminal", true, {30, 100}, "\x1b[?25l\x1b[0m\x1b[2J\x1b[H\x1b[34;47m"},
        {"erasing in its own colours", false, kPcSize, "\x1b[?25l\x1b[0m\x1b[2J\x1b[H\x1b[34;47m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel model = pageView("A.TXT");
        model.clearTextWindow();
        for (int line = 1; line <= 10; ++line)  // rows 4 to 13
            model.print("line " + std::to_string(line), true, {});
        model.moveCursor(15, 1);
        model.print("far", false, {});  // two rows below line 10
        Renderer renderer(-1,
                          platform::TerminalCapabilities{.colours = platform::ColourMode::kAnsi16,
                                                         .erasesInColour = c.erasesInColour,
                                                         .placesCursor = true});
        Emulator terminal(c.size);
        const std::string out = renderer.update(model, c.size);
        EXPECT_TRUE(out.starts_with(c.starts)) << out;
        terminal.feed(out);
        if (c.erasesInColour && c.size.rows == kPcSize.rows && c.size.columns == kPcSize.columns) {
            expectShowsModel(terminal, model, platform::ColourMode::kAnsi16);
            EXPECT_NE(out.find("line 10\r\n\r\nfar"), std::string::npos) << out;
        }
    }
}

TEST(RendererTest, TwentyFourRowsLeaveOutABlankRowByTheRule) {
    const std::string longName(70, 'N');  // stands in row 3
    struct Case {
        const char* name;
        ScreenModel model;
        bool cursorShown;
        int leftOut;
    };
    std::vector<Case> cases;
    cases.push_back({"page view", pageView("A.TXT"), false, 25});
    cases.push_back({"long name in row 3", pageView(longName), false, 25});
    // The cursor waits in row 25: shown at the end, its row stays and row 3 goes.
    cases.push_back({"cursor shown in row 25", pageView("A.TXT"), true, 3});
    {
        ScreenModel m = pageView("A.TXT");
        m.moveCursor(25, 70);
        m.print("Z", false, {});
        cases.push_back({"text in row 25", m, false, 3});
        ScreenModel both = pageView(longName);
        both.moveCursor(25, 1);
        both.print("Z", false, {});
        both.moveCursor(10, 1);
        both.print(std::string(80, ' '), false, {});  // a blank page row
        both.moveCursor(20, 1);
        both.print(std::string(80, ' '), false, {});
        cases.push_back({"rows 3 and 25 hold text: the lowest blank row", both, false, 20});
    }
    {
        ScreenModel full;
        full.setWholeScreenWindow();
        full.clearWholeScreen();
        for (int row = 1; row <= 25; ++row) {
            full.moveCursor(row, 1);
            full.print("r", false, {});
        }
        cases.push_back({"every row holds text: the top row", full, false, 1});
        full.moveCursor(1, 5);
        cases.push_back({"every row holds text, the cursor in row 1", full, true, 2});
    }
    {
        // Blanks in other colours and blank glyphs (00h, FFh) are no text.
        ScreenModel m = pageView("A.TXT");
        m.setColours(4, 7);
        m.moveCursor(25, 1);
        m.print(std::string(40, ' ') + "\xFF", false, {});
        m.writeTeletype(std::string(1, '\0'));
        cases.push_back({"blank glyphs in row 25", m, false, 25});
    }
    for (const Case& c : cases)
        EXPECT_EQ(leftOutRow(c.model, c.cursorShown), c.leftOut) << c.name;
}

TEST(RendererTest, TwentyFourRowsShowTheModelWithoutTheLeftOutRow) {
    ScreenModel model = pageView("A.TXT");
    model.moveCursor(25, 1);
    model.print("bottom", false, {});  // row 25 holds text: row 3 goes
    Renderer renderer(-1, platform::ColourMode::kAnsi16);
    Emulator terminal({24, 80});
    terminal.feed(renderer.update(model, {24, 80}));
    auto expectRows = [&](int leftOut) {
        for (int row = 1; row <= 24; ++row) {
            const int modelRow = row < leftOut ? row : row + 1;
            for (int column = 1; column <= kScreenColumns; ++column) {
                const Cell expected = model.cell(modelRow, column);
                const VTermScreenCell shown = terminal.cell(row, column);
                ASSERT_EQ(
                    shownCharacter(shown),
                    platform::kCp437ToUnicode[expected.character == 0 ? 0x20 : expected.character])
                    << "row " << row << " column " << column;
                expectColour(shown.bg, (expected.attribute >> 4) & 0x07,
                             platform::ColourMode::kAnsi16);
            }
        }
    };
    expectRows(3);

    // Row 25 becomes blank again: the rows move back, and only the changed cells are sent.
    model.moveCursor(25, 1);
    model.print("      ", false, {});
    const std::string back = renderer.update(model, {24, 80});
    terminal.feed(back);
    expectRows(25);
    EXPECT_LT(withoutOwnSequences(back).size(), 24u * 80u);
}

TEST(RendererTest, PlainTextHoldsTheRowsWithTextAsGlyphLines) {
    ScreenModel model;
    model.setWholeScreenWindow();
    model.clearWholeScreen();
    model.print(" NOT FOUND!", true, {});
    model.print("Make sure you have file name correct.", true, {});
    model.moveCursor(6, 3);
    model.writeTeletype("\x1b]0;title\x07\x9b" + std::string(10, ' '));  // bytes as glyphs
    EXPECT_EQ(plainText(model),
              " NOT FOUND!\r\n"
              "Make sure you have file name correct.\r\n"
              "  \u2190]0;title\u2022\u00a2\r\n");
    std::string withoutLineEnds = plainText(model);
    std::erase(withoutLineEnds, '\r');
    std::erase(withoutLineEnds, '\n');
    EXPECT_FALSE(hasControlBytes(withoutLineEnds));
    EXPECT_EQ(plainText(ScreenModel()), "");
}

// A page of 79-character lines in bright white on blue, rows 4 to 9, shown.
struct LongLines {
    explicit LongLines(const platform::TerminalCapabilities& capabilities)
        : renderer(-1, capabilities) {
        model.setWholeScreenWindow();
        model.clearWholeScreen();
        model.setTextWindow(4, 25);
        model.setColours(15, 1);
        model.clearTextWindow();
        for (int line = 0; line < 6; ++line)
            model.print(std::string(79, 'x'), true, {});
        terminal.feed(renderer.update(model, kPcSize));
    }
    // The same rows cut to three characters: the next page's bytes, fed to the terminal.
    std::string shortened() {
        model.clearTextWindow();
        for (int line = 0; line < 6; ++line)
            model.print("xxx", true, {});
        std::string out = renderer.update(model, kPcSize);
        terminal.feed(out);
        return out;
    }
    ScreenModel model;
    Renderer renderer;
    Emulator terminal;
};

// CR LF enters the next row where it, with the cells before the first change written again,
// is shorter than CUP; the first row is entered by CUP, the cursor being elsewhere.
TEST(RendererTest, CrLfEntersTheNextRowWhereItIsShorter) {
    LongLines page(platform::TerminalCapabilities{});
    std::string expected = "\x1b[4;4H\x1b[K";
    for (int row = 5; row <= 9; ++row)
        expected += "\r\nxxx\x1b[K";
    EXPECT_EQ(page.shortened(), expected);
    expectShowsModel(page.terminal, page.model, platform::ColourMode::kAnsi16);
}

// A terminal that erases in its own colours gets blanks, never EL or ECH.
TEST(RendererTest, ATerminalThatErasesInItsOwnColoursGetsBlanks) {
    LongLines page(platform::TerminalCapabilities{
        .colours = platform::ColourMode::kAnsi16, .erasesInColour = false, .placesCursor = true});
    const std::string out = page.shortened();
    EXPECT_EQ(out.find("\x1b[K"), std::string::npos) << out;
    EXPECT_FALSE(std::regex_search(out, std::regex("\x1b\\[\\d*X"))) << out;
    EXPECT_EQ(count(out, std::string(76, ' ')), 6) << out;
    expectShowsModel(page.terminal, page.model, platform::ColourMode::kAnsi16);
}

// The end's screen where it holds 07h: the colours reset, the whole terminal erased (beyond the
// model too), its 07h text in the terminal's own colours, other cells in theirs.
TEST(RendererTest, TheEndIsDrawnInTheTerminalsOwnColours) {
    for (const bool erasesInColour : {true, false}) {
        SCOPED_TRACE(erasesInColour ? "erases in colour" : "erases in its own colours");
        ScreenModel model = pageView("A.TXT");
        Renderer renderer(-1,
                          platform::TerminalCapabilities{.colours = platform::ColourMode::kAnsi16,
                                                         .erasesInColour = erasesInColour,
                                                         .placesCursor = true});
        const TerminalSize larger{30, 100};
        Emulator terminal(larger);
        terminal.feed("\x1b[28;1Hshell output");
        terminal.feed(renderer.update(model, larger));
        // The not-found message: the screen reset to 07h and two lines, one cell left blue.
        model.setWholeScreenWindow();
        model.setColours(7, 0);
        model.clearWholeScreen();
        model.print("X.TXT NOT FOUND!", true, {});
        model.print("Make sure you have file name correct.", true, {});
        model.setColours(15, 1);
        model.moveCursor(20, 5);
        model.print("b", false, {});
        const std::string out = renderer.ending(model, larger);
        EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J\x1b[HX.TXT NOT FOUND!\r\nMake sure")) << out;
        terminal.feed(out);
        for (const auto& [row, column] : {std::pair{1, 1}, {2, 1}, {2, 80}, {25, 80}, {28, 1}}) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            const VTermScreenCell cell = terminal.cell(row, column);
            EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
            EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
        }
        EXPECT_EQ(shownCharacter(terminal.cell(1, 1)), U'X');
        EXPECT_EQ(shownCharacter(terminal.cell(28, 1)), U' ');
        expectColour(terminal.cell(20, 5).bg, platform::kBlue, platform::ColourMode::kAnsi16);
    }
}

TEST(RendererTest, EndingAtANoticeErasesIt) {
    ScreenModel model;
    model.setWholeScreenWindow();
    model.clearWholeScreen();
    model.print("text", true, {});
    Renderer renderer(-1, platform::ColourMode::kAnsi16);
    renderer.update(model, {20, 60});
    const std::string out = renderer.ending(model, {20, 60});
    EXPECT_TRUE(out.ends_with("\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[0m")) << out;
}

TEST(RendererTest, InvalidateDrawsEveryWrittenCellAgain) {
    ScreenModel model;
    model.setWholeScreenWindow();
    model.clearWholeScreen();
    Renderer renderer(-1, platform::ColourMode::kAnsi16);
    renderer.update(model, kPcSize);
    renderer.invalidate();
    const std::string again = renderer.update(model, kPcSize);
    // Whatever the terminal showed meanwhile, every written cell is drawn again.
    Emulator terminal;
    for (int row = 1; row <= kScreenRows; ++row)
        terminal.feed("\x1b[" + std::to_string(row) + ";1H\x1b[31;42m" + std::string(80, '#'));
    terminal.feed(again);
    expectShowsModel(terminal, model, platform::ColourMode::kAnsi16);
    // The terminal's colours and cursor may have been reset meanwhile (by the program's
    // restoring before a stop, or a shell): both are set again before the first cell.
    EXPECT_TRUE(again.starts_with("\x1b[?25l\x1b[H\x1b[0;37;40m")) << again;
}

TEST(RendererTest, EndingPutsTheCursorAtTheModelsCursorAndShowsIt) {
    ScreenModel model;
    model.setWholeScreenWindow();
    model.moveCursor(7, 1);
    model.print(std::string(80, 'x'), false, {});  // column 81: the cursor stays in row 7
    Renderer renderer(-1, platform::ColourMode::kAnsi16);
    const std::string out = renderer.ending(model, kPcSize);
    EXPECT_TRUE(out.ends_with("\x1b[7;80H\x1b[?25h\x1b[0m")) << out;

    Renderer small(-1, platform::ColourMode::kAnsi16);
    EXPECT_TRUE(small.ending(model, {10, 40}).ends_with("\x1b[H\x1b[?25h\x1b[0m"));

    // On 24 rows the cursor's row is kept, and rows below the row left out move up one.
    Renderer short24(-1, platform::ColourMode::kAnsi16);
    EXPECT_TRUE(short24.ending(model, {24, 80}).ends_with("\x1b[7;80H\x1b[?25h\x1b[0m"));
    ScreenModel page = pageView("A.TXT");  // the cursor waits in row 25
    EXPECT_TRUE(short24.ending(page, {24, 80}).ends_with("\x1b[24H\x1b[?25h\x1b[0m"));
}

}  // namespace
}  // namespace pager
