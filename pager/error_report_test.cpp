// The error report's exact bytes, and the address it gives of each step.
#include "pager/error_report.h"

#include <gtest/gtest.h>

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

// A raise names the step under way, and none once that step has ended.
TEST(ErrorReport, ARaisedErrorCarriesTheStepUnderWay) {
    const auto raisedStep = [] {
        try {
            raiseError(ErrorNumber::kPathNotFound);
        } catch (const PagerError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::kPathNotFound);
            return error.step();
        }
        return Step::kUnnamed;
    };
    {
        const StepUnderWay open(Step::kSecondOpen);
        EXPECT_EQ(raisedStep(), Step::kSecondOpen);
        {
            const StepUnderWay read(Step::kSecondPassRead);
            EXPECT_EQ(raisedStep(), Step::kSecondPassRead);
        }
        EXPECT_EQ(raisedStep(), Step::kSecondOpen);
    }
    EXPECT_EQ(raisedStep(), Step::kUnnamed);
}

static_assert(kReportKeyPrompt == "\r\nHit any key to return to system");
static_assert(kReportAfterKey == "\r\n");
static_assert(kReportModuleName.size() == 8);

}  // namespace
}  // namespace pager
