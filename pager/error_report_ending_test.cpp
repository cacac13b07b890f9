// The error report's ending on a console of the model alone: the report from the cursor over
// the screen, or to standard output when that is not the screen, and no key prompt.
#include <gtest/gtest.h>

#include <string>

#include "pager/error_report.h"
#include "pager/testing/scripted_console.h"

namespace pager {
namespace {

using testkit::ScriptedConsole;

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
