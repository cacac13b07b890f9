// Screen truth over scripted sequences of console operations: after every render (each beep
// inside a text, each key wait) the terminal shows the model cell for cell, in both colour
// modes. Each row of the table is a sequence that once left the terminal behind the model, one
// that mixes renders with an operation that changes many cells at once, or one on a terminal
// of 24 rows, where a row is left out.
#include "tests/render_check/render_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rendercheck {
namespace {

using Kind = Step::Kind;

Step print(std::string text) {
    return {Kind::kPrint, std::move(text)};
}
Step printLine(std::string text) {
    return {Kind::kPrintLine, std::move(text)};
}
Step op(Kind kind, int a = 0, int b = 0) {
    return {kind, {}, a, b};
}

// The page window as the pager prepares it: rows 4 to 25, bright white on blue, cleared.
std::vector<Step> pageWindow() {
    return {op(Kind::kSetWindow, 4, 25), op(Kind::kSetColours, 15, 1), op(Kind::kClearWindow)};
}

// Lines first..last of a file whose lines read "L<n>", line `bellLine` as "Y<n>" BEL "Z".
std::vector<Step> linesWithBell(int first, int last, int bellLine) {
    std::vector<Step> steps = pageWindow();
    for (int n = first; n <= last; ++n) {
        const std::string number = std::to_string(n);
        steps.push_back(printLine(n == bellLine ? "Y" + number + "\aZ" : "L" + number));
    }
    steps.push_back(op(Kind::kRender));
    return steps;
}

// A page of rows that fill all 80 columns, in letters from `first` on, each row placed, then
// one render.
std::vector<Step> fullRows(char first) {
    std::vector<Step> steps = pageWindow();
    for (int n = 0; n < 22; ++n) {
        steps.push_back(op(Kind::kMoveCursor, 4 + n, 1));
        steps.push_back(print(std::string(80, static_cast<char>(first + n))));
    }
    steps.push_back(op(Kind::kRender));
    return steps;
}

std::vector<Step> join(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        // A bell in the middle of a line: the rest of the line comes after the beep's render.
        {"BellMidLine",
         join(pageWindow(), {printLine("first"), printLine("A\aBCD"), op(Kind::kRender)})},
        // A bell in the last line of a page, whose new line then scrolls the window.
        {"BellOnTheLastRowBeforeAScroll", linesWithBell(21, 42, 42)},
        {"BellInTheMiddleOfAPage", linesWithBell(1, 21, 11)},
        // Bells before a form feed, a tab and a wrap, within one text.
        {"BellThenFormFeed", join(pageWindow(), {print("ab\acd\a\fef"), op(Kind::kRender)})},
        {"BellThenTabAndWrap",
         join(pageWindow(), {print("x\a\t" + std::string(100, 'w')), op(Kind::kRender)})},
        {"BellsOnly", join(pageWindow(), {print("\a\a\a"), op(Kind::kRender)})},
        // Colours and windows change between renders.
        {"ColoursChangeAfterABell",
         join(pageWindow(), {print("one\a"), op(Kind::kSetColours, 4, 7), print("two\a"),
                             op(Kind::kSetColours, 31, 0), printLine("blink"), op(Kind::kRender)})},
        {"HeaderThenPage",
         {op(Kind::kSetWindow, 1, 3), op(Kind::kSetColours, 1, 7), op(Kind::kClearWindow),
          op(Kind::kRender), op(Kind::kSetColours, 4, 7), printLine(std::string(79, '=')),
          op(Kind::kSetColours, 1, 7), print(" Viewing file:  "), print("GUIDE.TXT\a"),
          op(Kind::kMoveCursor, 2, 61), printLine("Press [Esc] to Quit"),
          op(Kind::kSetWindow, 4, 25), op(Kind::kSetColours, 15, 1), op(Kind::kClearWindow),
          op(Kind::kRender), printLine("page"), op(Kind::kRender)}},
        // The error report's output scrolls the whole screen after renders.
        {"TeletypeAfterABell",
         join(linesWithBell(1, 22, 5),
              {{Kind::kTeletype, "\r\nOut of string space\r\n" + std::string(200, 'e')},
               op(Kind::kRender)})},
        // A clear of the whole screen after a bell, then a page.
        {"ClearAfterABell", join(pageWindow(), {print("a\ab"), op(Kind::kSetWindow, 1, 25),
                                                op(Kind::kSetColours, 7, 0), op(Kind::kClearScreen),
                                                printLine("gone"), op(Kind::kRender)})},
        // A terminal too small at a beep, then large again.
        {"ResizedAroundABell",
         join(pageWindow(), {print("before"), op(Kind::kResize, 20, 60), print("\amore"),
                             op(Kind::kResize, 25, 80), print("\aend"), op(Kind::kRender)})},
        // 24 rows: the header and a page, row 25 left out; then text in row 25 (row 3 goes),
        // gone again (row 25 goes), and the terminal growing to 25 rows and back.
        {"TwentyFourRowsHeaderAndPage",
         join({op(Kind::kResize, 24, 80), op(Kind::kSetWindow, 1, 3), op(Kind::kSetColours, 1, 7),
               op(Kind::kClearWindow), op(Kind::kSetColours, 4, 7), printLine(std::string(79, '=')),
               op(Kind::kSetColours, 1, 7), print(" Viewing file:  GUIDE.TXT"), op(Kind::kRender)},
              join(linesWithBell(1, 22, 7),
                   {op(Kind::kMoveCursor, 25, 5), print("low\a"), op(Kind::kMoveCursor, 25, 5),
                    print("   \a"), op(Kind::kResize, 25, 80), op(Kind::kResize, 24, 80),
                    op(Kind::kRender)}))},
        // A larger terminal: the first clear of the whole screen erases beyond the model in the
        // terminal's own colours, never in the page's.
        {"LargerTerminalClearThenPage",
         join({op(Kind::kResize, 30, 100), op(Kind::kSetWindow, 1, 25), op(Kind::kSetColours, 7, 0),
               op(Kind::kClearScreen), op(Kind::kRender)},
              fullRows('a'))},
        // Pages of full rows, which run on from row to row where the terminal wraps at the next
        // glyph: a page change, colours changing at a row's start, and 24 rows.
        {"FullRows", join(join(fullRows('a'), fullRows('A')),
                          {op(Kind::kSetColours, 14, 1), op(Kind::kMoveCursor, 10, 1), print("Y"),
                           op(Kind::kMoveCursor, 9, 80), print("Z"), op(Kind::kRender),
                           op(Kind::kResize, 24, 80), op(Kind::kRender)})},
        {"FullRowsOnTwentyFourRows",
         join({op(Kind::kResize, 24, 80), op(Kind::kSetWindow, 1, 3), op(Kind::kSetColours, 1, 7),
               op(Kind::kClearWindow), print(std::string(80, '=')), op(Kind::kRender)},
              join(fullRows('a'), fullRows('n')))},
        // 24 rows with a name in row 3 and the error report scrolling the whole screen up.
        {"TwentyFourRowsLongNameAndReport",
         join({op(Kind::kResize, 24, 100), op(Kind::kSetWindow, 1, 3), op(Kind::kSetColours, 1, 7),
               op(Kind::kClearWindow), print(" Viewing file:  " + std::string(70, 'N')),
               op(Kind::kRender)},
              join(linesWithBell(1, 21, 21),
                   {{Kind::kTeletype, "\r\nOut of string space\r\n\r\nHit any key\a"},
                    op(Kind::kRender),
                    {Kind::kTeletype, "\r\n"},
                    op(Kind::kRender)}))},
    };
    return table;
}

class ScreenTruth
    : public testing::TestWithParam<std::tuple<Case, platform::ColourMode, Erases, Wraps>> {};

TEST_P(ScreenTruth, TheTerminalShowsTheModelAfterEveryRender) {
    const auto& [c, mode, erases, wraps] = GetParam();
    RenderedScreen screen(mode, erases, wraps);
    for (const Step& step : c.steps)
        screen.run(step);
    EXPECT_FALSE(screen.failure()) << screen.failure().value_or("");
    EXPECT_GT(screen.renders(), 1);
}

std::string caseName(const testing::TestParamInfo<ScreenTruth::ParamType>& param) {
    static const char* const kModeNames[] = {"Monochrome", "Ansi16", "Cube256", "TrueColour"};
    return std::string(std::get<0>(param.param).name) +
           kModeNames[static_cast<int>(std::get<1>(param.param))] +
           (std::get<2>(param.param) == Erases::kInColour ? "" : "ErasingInItsOwnColours") +
           (std::get<3>(param.param) == Wraps::kAtNextGlyph ? "" : "NotWrapping");
}

INSTANTIATE_TEST_SUITE_P(Sequences, ScreenTruth,
                         testing::Combine(testing::ValuesIn(cases()),
                                          testing::Values(platform::ColourMode::kAnsi16,
                                                          platform::ColourMode::kTrueColour,
                                                          platform::ColourMode::kCube256,
                                                          platform::ColourMode::kMonochrome),
                                          testing::Values(Erases::kInColour,
                                                          Erases::kInTerminalsColours),
                                          testing::Values(Wraps::kAtNextGlyph, Wraps::kNever)),
                         caseName);

// The stand-in for a terminal that erases in its own colours catches a renderer that erases as
// if it erased in colour: a page of 79-character lines leaves column 80 in the terminal's
// background, and a page of short lines after it every erased cell.
TEST(ErasingInTheTerminalsColours, ShowsTheBlanksOfAnEraseInTheTerminalsBackground) {
    pager::ScreenModel model;
    model.setTextWindow(4, 25);
    model.setColours(15, 1);
    model.clearTextWindow();
    pager::Renderer assumesBce(-1, platform::ColourMode::kAnsi16);
    ptytest::Screen terminal(pager::kScreenRows, pager::kScreenColumns);
    SgrLook look;
    // The empty page window, shown while the file loads, then the first page.
    terminal.write(erasingInTerminalsColours(assumesBce.update(model, {25, 80}), look));
    for (int line = 0; line < 21; ++line)
        model.print(std::string(79, 'w'), true, {});
    terminal.write(erasingInTerminalsColours(assumesBce.update(model, {25, 80}), look));
    EXPECT_EQ(terminal.cell(4, 79).bg.pc(), platform::kBlue);
    EXPECT_TRUE(terminal.cell(4, 80).bg.isDefault);
    model.clearTextWindow();
    for (int line = 0; line < 21; ++line)
        model.print("w", true, {});
    terminal.write(erasingInTerminalsColours(assumesBce.update(model, {25, 80}), look));
    EXPECT_EQ(terminal.cell(5, 1).bg.pc(), platform::kBlue);
    EXPECT_TRUE(terminal.cell(5, 2).bg.isDefault);
    // Where the renderer knows, the same screens come out blue.
    EXPECT_FALSE(check(
        join(pageWindow(), {op(Kind::kRender), printLine(std::string(79, 'w')), op(Kind::kRender),
                            op(Kind::kClearWindow), printLine("w"), op(Kind::kRender)}),
        platform::ColourMode::kAnsi16, Erases::kInTerminalsColours));
}

// The terminal that does not wrap catches a renderer that lets full rows run on without being
// told that the terminal wraps at the next glyph: the glyphs of each next row overwrite column
// 80 of the row above, and the row is not drawn.
TEST(NotWrapping, CatchesARendererThatRunsOnWithoutTheWrap) {
    pager::ScreenModel model;
    model.setTextWindow(4, 25);
    model.setColours(15, 1);
    model.clearTextWindow();
    model.moveCursor(4, 1);
    model.print(std::string(80, 'a') + std::string(80, 'b'), false, {});
    pager::Renderer assumesTheWrap(
        -1, platform::TerminalCapabilities{.colours = platform::ColourMode::kAnsi16,
                                           .erasesInColour = true,
                                           .placesCursor = true,
                                           .wrapsAtNextGlyph = true});
    ptytest::Screen terminal(pager::kScreenRows, pager::kScreenColumns);
    terminal.write("\x1b[?7l");
    terminal.write(assumesTheWrap.update(model, {25, 80}));
    EXPECT_NE(terminal.cell(4, 80).text, "a");
    EXPECT_NE(terminal.cell(5, 1).text, "b");
    // Told the truth, the renderer places the row.
    EXPECT_FALSE(check(join(pageWindow(), {op(Kind::kMoveCursor, 4, 1),
                                           print(std::string(160, 'a')), op(Kind::kRender)}),
                       platform::ColourMode::kAnsi16, Erases::kInColour, Wraps::kNever));
}

}  // namespace
}  // namespace rendercheck
