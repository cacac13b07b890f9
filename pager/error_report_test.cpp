// The error report's exact bytes.
#include "pager/error_report.h"

#include <gtest/gtest.h>

namespace pager {
namespace {

TEST(ErrorReport, OutOfStringSpaceReadsAsOneLineBetweenLineEnds) {
    const std::string text = errorReportText(14, CodeLocation{0x0A1F, 0x00C3});
    EXPECT_EQ(text,
              "\r\nOut of string space in line 0 of module PAGER    at address 0A1F:00C3\r\n");
}

TEST(ErrorReport, NumberWithoutMessageIsUnprintable) {
    EXPECT_EQ(errorReportText(99, CodeLocation{0xFFFF, 0}),
              "\r\nUnprintable error in line 0 of module PAGER    at address FFFF:0000\r\n");
}

TEST(ErrorReport, FromARaisedErrorCarriesItsLocation) {
    try {
        raiseError(ErrorNumber::PathNotFound);
    } catch (const PagerError& error) {
        const std::string text = errorReportText(error);
        char location[10];
        std::snprintf(location, sizeof location, "%04X:%04X", error.where().segment,
                      error.where().offset);
        EXPECT_EQ(text, std::string("\r\nPath not found in line 0 of module PAGER    at address ") +
                            location + "\r\n");
        return;
    }
    FAIL() << "no error raised";
}

TEST(ErrorReport, EndingTexts) {
    EXPECT_EQ(kReportKeyPrompt, "\r\nHit any key to return to system");
    EXPECT_EQ(kReportAfterKey, "\r\n");
    EXPECT_EQ(kReportModuleName.size(), 8u);
}

}  // namespace
}  // namespace pager
