// Expectations that the end-to-end tests share.
#pragma once

#include <gtest/gtest.h>

#include "tests/pty/pty_driver.h"

namespace ptytest {

// The program has ended with `status` and left the terminal's modes as they were before it
// started, with the cursor shown.
inline void expectEnded(Session& s, ExitStatus status) {
    ASSERT_TRUE(s.waitForExit()) << s.screen().dump();
    EXPECT_EQ(s.exitStatus(), status) << s.screen().dump();
    EXPECT_TRUE(sameModes(s.modes(), s.initialModes())) << describeModes(s.modes());
    EXPECT_TRUE(s.cursor().visible) << "the cursor was left hidden";
}

}  // namespace ptytest
