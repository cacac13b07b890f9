// The error report's exact bytes and the address it gives of each step; and its ending on a
// console of the model alone: the report from the cursor over the screen, or to standard output
// when that is not the screen, and no key prompt.
#include "pager/error_report.h"

#include <gtest/gtest.h>

#include <string>

#include "pager/testing/scripted_console.h"

namespace pager {
namespace {

using testkit::ScriptedConsole;

TEST(ErrorReport, OutOfStringSpaceReadsAsOneLineBetweenLineEnds) {
    const std::string text = errorReportText(14, CodeLocation{0x0A1F, 0x00C3});
    EXPECT_EQ(text,
              "\r\nOut of string space in line 0 of module PAGER    at address 0A1F:00C3\r\n");
}

TEST(ErrorReport, NumberWithoutMessageIsUnprintable) {
    EXPECT_EQ(errorReportText(99, CodeLocation{0xFFFF, 0}),
              "\r\nUnprintable error in line 0 of module PAGER    at address FFFF:0000\r\n");
}

// Every step's address, as the report shows it: one code segment, an offset of its own for
// each step.
TEST(ErrorReport, EveryStepHasItsOwnFixedAddress) {
    const struct {
        Step step;
        const char* address;
    } steps[] = {
        {Step::kUnnamed, "1F4A:0010"},           {Step::kFirstOpen, "1F4A:01C6"},
        {Step::kNameStore, "1F4A:0254"},         {Step::kFirstPassEndTest, "1F4A:027E"},
        {Step::kFirstPassRead, "1F4A:02A3"},     {Step::kFirstPassClose, "1F4A:02D1"},
        {Step::kTableCreate, "1F4A:02F0"},       {Step::kSecondOpen, "1F4A:0318"},
        {Step::kSecondPassEndTest, "1F4A:033D"}, {Step::kSecondPassRead, "1F4A:0369"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(errorReportText(PagerError(ErrorNumber::kOutOfStringSpace, s.step)),
                  std::string("\r\nOut of string space in line 0 of module PAGER    at address ") +
                      s.address + "\r\n");
    }
}

static_assert(kReportKeyPrompt == "\r\nHit any key to return to system");
static_assert(kReportAfterKey == "\r\n");
static_assert(kReportModuleName.size() == 8);

const std::string kLine = "Out of string space in line 0 of module PAGER    at address 1234:0042";
const std::string kReport = "\r\n" + kLine + "\r\n";

TEST(ErrorReportEnding, IsWrittenFromTheCursorOverTheScreen) {
    ScriptedConsole console;
    console.setTextWindow(4, 25);
    console.setColours(15, 1);
    console.clearTextWindow();
    console.printLine("line");
    endWithErrorReport(console, kReport);
    // On the screen the report goes through the model, not past it to standard output.
    EXPECT_EQ(console.standardOutput(), "");
    EXPECT_EQ(console.screen().rowText(4).substr(0, 5), "line ");
    EXPECT_EQ(console.screen().rowText(5), std::string(80, ' '));
    EXPECT_EQ(console.screen().rowText(6), kLine + std::string(80 - kLine.size(), ' '));
    EXPECT_EQ(console.screen().cell(6, 1).attribute, 0x1F);
    EXPECT_EQ(console.screen().cursorRow(), 7);
    EXPECT_EQ(console.screen().cursorColumn(), 1);
    console.finish();  // again: harmless
}

TEST(ErrorReportEnding, GoesToStandardOutputWhenThatIsNotTheScreen) {
    ScriptedConsole console({{}, false});
    console.setWholeScreenWindow();
    console.clearWholeScreen();
    console.printLine("line");
    endWithErrorReport(console, kReport);
    EXPECT_EQ(console.standardOutput(), "line\r\n" + kReport);
    EXPECT_EQ(console.screen().rowText(1), std::string(80, ' '));
    EXPECT_EQ(console.screen().cursorRow(), 1);
}

}  // namespace
}  // namespace pager
