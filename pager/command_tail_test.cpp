// The command tail: joining the arguments and preparing the tail.
#include "pager/command_tail.h"

#include <gtest/gtest.h>

namespace pager {
namespace {

TEST(CommandTailTest, ArgumentsJoinedBySingleBlanksUpTo126Bytes) {
    EXPECT_EQ(commandTailFromArguments({}), "");
    EXPECT_EQ(commandTailFromArguments({"/X:", "readme.txt"}), "/X: readme.txt");
    EXPECT_EQ(commandTailFromArguments({"", "a"}), " a");
    EXPECT_EQ(commandTailFromArguments({"a  b"}), "a  b");
    const std::string long1(100, 'a');
    const std::string long2(100, 'b');
    EXPECT_EQ(commandTailFromArguments({long1, long2}), long1 + " " + std::string(25, 'b'));
    EXPECT_EQ(commandTailFromArguments({std::string(126, 'c'), "d"}), std::string(126, 'c'));
}

TEST(CommandTailTest, Preparation) {
    struct Case {
        std::string raw;
        std::string prepared;
    };
    const Case cases[] = {
        {"", ""},
        {"    ", ""},
        {" /X: readme.txt", "/X: README.TXT"},
        {"/x: a.b c  ", "/X: A.B C  "},    // blanks inside and at the end stay
        {"\t/x:", "\t/X:"},                // only 20h counts as a blank
        {"1234abc\rdef", "1234ABC"},       // ends at a carriage return
        {std::string("ab\0cd", 5), "AB"},  // ... or a NUL
        {"  \r", ""},
        {"az{}`@\x81\xE9", "AZ{}`@\x81\xE9"},  // only a-z change
    };
    for (const Case& c : cases)
        EXPECT_EQ(prepareCommandTail(c.raw), c.prepared) << c.raw;
}

// The tail as the program reads it from its arguments: joined, then prepared.
TEST(CommandTailTest, ArgumentsAsTheProgramReadsThem) {
    EXPECT_EQ(prepareCommandTail(commandTailFromArguments({"/x:", "readme.txt"})),
              "/X: README.TXT");
    EXPECT_EQ(prepareCommandTail(commandTailFromArguments({})), "");
}

}  // namespace
}  // namespace pager
