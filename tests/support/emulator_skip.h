// SKIP_WHERE_EMULATED(): the first statement of a test that tests/support/emulator_limits.cpp
// lists; it skips the test, with the reason, where it runs under an emulator that cannot run it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/emulator_limits.h"

namespace testsupport {

// The running test's full name, "Suite.Name", as GoogleTest lists it.
inline std::string currentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

}  // namespace testsupport

#define SKIP_WHERE_EMULATED()                                               \
    if (const auto emulatorLimitReason =                                    \
            ::testsupport::emulatorLimit(::testsupport::currentTestName())) \
    GTEST_SKIP() << "under an emulator: " << *emulatorLimitReason
