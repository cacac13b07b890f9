// The text operations, with the edge cases of their bounds and the arguments they refuse.
#include "pager/base/text.h"

#include <gtest/gtest.h>

#include "pager/base/errors.h"

namespace pager {
namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture. An exception other than
// PagerError is not caught here and fails the test.
void expectIllegalFunctionCall(void (*call)()) {
    try {
        call();
        ADD_FAILURE() << "accepted";
    } catch (const PagerError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::kIllegalFunctionCall);
    }
}

TEST(TextTest, Right) {
    EXPECT_EQ(textRight("ABCDE", 2), "DE");
    EXPECT_EQ(textRight("ABCDE", 5), "ABCDE");
    EXPECT_EQ(textRight("ABCDE", 9), "ABCDE");
    EXPECT_EQ(textRight("ABCDE", 0), "");
    // The explicit length keeps the leading NUL; a bare literal would end there and give an empty
    // text.
    EXPECT_EQ(textRight(std::string("\0Q", 2), 1), "Q");
    expectIllegalFunctionCall([] { textRight("ABC", -1); });
}

TEST(TextTest, LengthAndCodes) {
    EXPECT_EQ(textLength(""), 0);
    EXPECT_EQ(textLength(std::string("\0\0", 2)), 2);
    // FFh must come back as 255, not as -1 where char is signed.
    EXPECT_EQ(textFirstCode("\xFFx"), 255);
    EXPECT_EQ(textFirstCode(std::string("\0", 1)), 0);
    expectIllegalFunctionCall([] { textFirstCode(""); });
}

}  // namespace
}  // namespace pager
