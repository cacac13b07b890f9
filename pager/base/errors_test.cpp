// The numbered errors: a raise carries the step under way.
#include "pager/base/errors.h"

#include <gtest/gtest.h>

namespace pager {
namespace {

// A raise names the step under way, and none once that step has ended.
TEST(Errors, ARaisedErrorCarriesTheStepUnderWay) {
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

}  // namespace
}  // namespace pager
