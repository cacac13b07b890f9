// The error report's exact bytes, and the address it gives of a raise.
#include "pager/error_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

// The segment names the source file: FNV-1a of its base name, folded to 16 bits, whatever the
// directory.
static_assert(sourceFileId("error_report_test.cpp") == 0x281B);
static_assert(sourceFileId("/build/tree/pager/file_layer.cpp") == 0x7F07);
static_assert(sourceFileId("line_store.cpp") == 0xEEA9);

// A raise here, at a line this test knows, is reported with this file and that line.
TEST(ErrorReport, FromARaisedErrorCarriesTheLocationOfItsRaise) {
    const int raiseLine = __LINE__ + 2;
    try {
        raiseError(ErrorNumber::kPathNotFound);
    } catch (const PagerError& error) {
        char offset[5];
        std::snprintf(offset, sizeof offset, "%04X", raiseLine);
        EXPECT_EQ(errorReportText(error),
                  std::string("\r\nPath not found in line 0 of module PAGER    at address 281B:") +
                      offset + "\r\n");
        return;
    }
    FAIL() << "no error raised";
}

static_assert(kReportKeyPrompt == "\r\nHit any key to return to system");
static_assert(kReportAfterKey == "\r\n");
static_assert(kReportModuleName.size() == 8);

}  // namespace
}  // namespace pager
