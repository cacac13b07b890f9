// The text operations, with the edge cases of their bounds and their error 5 cases.
#include "pager/text.h"

#include <gtest/gtest.h>

#include "pager/errors.h"

namespace pager {
namespace {

// The parameter is a plain function pointer, so only lambdas without captures fit. A call that
// returns normally reaches ADD_FAILURE, and an exception of another type leaves through the catch
// and fails the test.
void expectIllegalFunctionCall(void (*call)()) {
    try {
        call();
        ADD_FAILURE() << "accepted";
    } catch (const PagerError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::IllegalFunctionCall);
    }
}

TEST(TextTest, Part) {
    struct Case {
        int position, length;
        const char* expected;
    };
    // Position 5 is the last byte of "ABCDE" and 6 the first beyond it, where start 5 equals the
    // size. A length of 32767 shows that an oversized request is cut, not refused.
    const Case cases[] = {
        {1, 3, "ABC"}, {2, 2, "BC"}, {4, 5, "DE"},        {5, 1, "E"},     {6, 1, ""},
        {99, 1, ""},   {3, 0, ""},   {1, 32767, "ABCDE"}, {5, 32767, "E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textPart("ABCDE", c.position, c.length), c.expected)
            << c.position << "," << c.length;
    // Position 1 is valid even here: start 0 already equals the size 0, so the result is empty and
    // no error is raised.
    EXPECT_EQ(textPart("", 1, 32767), "");
    expectIllegalFunctionCall([] { textPart("ABC", 0, 1); });
    expectIllegalFunctionCall([] { textPart("ABC", 1, -1); });
}

TEST(TextTest, Right) {
    EXPECT_EQ(textRight("ABCDE", 2), "DE");
    EXPECT_EQ(textRight("ABCDE", 5), "ABCDE");
    EXPECT_EQ(textRight("ABCDE", 9), "ABCDE");
    EXPECT_EQ(textRight("ABCDE", 0), "");
    // The explicit length 2 keeps the zero byte, at which a bare literal would end.
    EXPECT_EQ(textRight(std::string("\0Q", 2), 1), "Q");
    expectIllegalFunctionCall([] { textRight("ABC", -1); });
}

TEST(TextTest, LengthAndCodes) {
    EXPECT_EQ(textLength(""), 0);
    EXPECT_EQ(textLength(std::string("\0\0", 2)), 2);
    EXPECT_EQ(textFirstCode("\xFFx"), 255);
    EXPECT_EQ(textFirstCode(std::string("\0", 1)), 0);
    expectIllegalFunctionCall([] { textFirstCode(""); });
    EXPECT_EQ(textOfByte(0), std::string("\0", 1));
    EXPECT_EQ(textOfByte(255), "\xFF");
    expectIllegalFunctionCall([] { textOfByte(256); });
    expectIllegalFunctionCall([] { textOfByte(-1); });
}

TEST(TextTest, JoinStopsAtTheLongestText) {
    // Half is 16384 bytes: with 16383 more the result is exactly the limit of 32767, and two
    // halves are one byte over.
    const std::string half(16384, 'a');
    EXPECT_EQ(textJoin("AB", "CD"), "ABCD");
    EXPECT_EQ(textJoin("", ""), "");
    EXPECT_EQ(textLength(textJoin(half, std::string(16383, 'b'))), 32767);
    // Written out because a lambda that captures `half` cannot become the function pointer
    // expectIllegalFunctionCall takes.
    try {
        textJoin(half, half);
        ADD_FAILURE() << "a text of 32768 bytes";
    } catch (const PagerError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::IllegalFunctionCall);
    }
}

TEST(TextTest, EqualityIsSameLengthAndBytes) {
    EXPECT_TRUE(textEqual("Q", textRight(std::string("\0Q", 2), 1)));
    EXPECT_FALSE(textEqual("Q", std::string("\0Q", 2)));
    EXPECT_FALSE(textEqual("q", "Q"));
    EXPECT_TRUE(textEqual("", ""));
}

}  // namespace
}  // namespace pager
