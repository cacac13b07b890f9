// The stand-in desktop's settings from its environment variables.
#include "desktop/settings.h"

#include <gtest/gtest.h>

#include <map>

namespace desktop {
namespace {

// Runs readSettings on a map in place of the real environment. A name missing from the map gives
// null, as an unset variable does, and the c_str() pointers hold because the map outlives the
// call.
Settings read(const std::map<std::string, std::string>& env) {
    return readSettings([&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

TEST(Settings, DefaultsWhenNothingIsSet) {
    Settings s = read({});
    EXPECT_EQ(s.driveA, "/media/floppy");
    EXPECT_EQ(s.modules, (std::vector<std::string>{"DMCSR", "DMGUF", "PRGUF"}));
    EXPECT_EQ(s.version, 0x40);
    EXPECT_EQ(s.startUpAnswer, 0);
    EXPECT_TRUE(s.tracePath.empty());
    EXPECT_EQ(s.workingDirectory, std::filesystem::current_path());
}

TEST(Settings, EachVariableSetsItsValue) {
    // The module list mixes lower case, blanks around names and empty items after the last commas;
    // two clean names must remain. The start-up answer -1 wraps to 65535.
    Settings s = read({{"DESKTOP_DRIVE_A", "/tmp/floppy"},
                       {"DESKTOP_MODULES", " dmcsr , PRGUF,,"},
                       {"DESKTOP_VERSION", "0x20"},
                       {"DESKTOP_STARTUP", "-1"},
                       {"DESKTOP_TRACE", "/tmp/trace"}});
    EXPECT_EQ(s.driveA, "/tmp/floppy");
    EXPECT_EQ(s.modules, (std::vector<std::string>{"DMCSR", "PRGUF"}));
    EXPECT_EQ(s.version, 0x20);
    EXPECT_EQ(s.startUpAnswer, 0xFFFF);
    EXPECT_EQ(s.tracePath, "/tmp/trace");
}

TEST(Settings, EmptyValuesKeepTheDefaultsButAnEmptyModuleListHasNoModules) {
    // An empty number is skipped before it is parsed, so the version keeps 40h instead of
    // throwing.
    Settings s = read({{"DESKTOP_DRIVE_A", ""},
                       {"DESKTOP_MODULES", ""},
                       {"DESKTOP_VERSION", ""},
                       {"DESKTOP_TRACE", ""}});
    EXPECT_EQ(s.driveA, "/media/floppy");
    EXPECT_TRUE(s.modules.empty());
    EXPECT_EQ(s.version, 0x40);
    EXPECT_TRUE(s.tracePath.empty());
}

// The cases sit on both sides of each limit: -128 is taken and -129 refused, 65535 is taken and
// 65536 refused.
TEST(Settings, NumbersInDecimalHexOrNegative) {
    const struct {
        const char* variable;
        const char* value;
        int expected;  // -1: refused
    } cases[] = {
        {"DESKTOP_VERSION", "55", 55},     {"DESKTOP_VERSION", "0x37", 0x37},
        {"DESKTOP_VERSION", "0XFF", 0xFF}, {"DESKTOP_VERSION", "-128", 0x80},
        {"DESKTOP_VERSION", "-1", 0xFF},   {"DESKTOP_VERSION", "256", -1},
        {"DESKTOP_VERSION", "-129", -1},   {"DESKTOP_VERSION", "forty", -1},
        {"DESKTOP_VERSION", "0x", -1},     {"DESKTOP_VERSION", "12 ", -1},
        {"DESKTOP_VERSION", "--1", -1},    {"DESKTOP_STARTUP", "65535", 0xFFFF},
        {"DESKTOP_STARTUP", "-2", 0xFFFE}, {"DESKTOP_STARTUP", "0x0001", 1},
        {"DESKTOP_STARTUP", "65536", -1},  {"DESKTOP_STARTUP", "-32769", -1},
        {"DESKTOP_STARTUP", "+1", -1},
    };
    for (const auto& c : cases) {
        // All cases share the same assertions, so the trace tells which variable and value failed.
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        // A negative number can mark refusal because accepted values are never negative once
        // wrapped.
        if (c.expected < 0) {
            EXPECT_THROW(read({{c.variable, c.value}}), SettingsError);
            continue;
        }
        Settings s = read({{c.variable, c.value}});
        // Both fields are unsigned and widen to int, so FFh compares as 255 and not as -1.
        int got = std::string(c.variable) == "DESKTOP_VERSION" ? s.version : s.startUpAnswer;
        EXPECT_EQ(got, c.expected);
    }
}

TEST(Settings, TheMessageNamesTheVariableAndTheValue) {
    try {
        read({{"DESKTOP_VERSION", "big"}});
        // Reached when read returns normally; without it the test would pass though nothing was
        // thrown.
        FAIL() << "no error";
    } catch (const SettingsError& e) {
        // The whole text is compared, so a change to the wording or to the version's limits in
        // readSettings must be made here as well.
        EXPECT_STREQ(e.what(), "DESKTOP_VERSION: 'big' is not a number from -128 to 255");
    }
}

}  // namespace
}  // namespace desktop
