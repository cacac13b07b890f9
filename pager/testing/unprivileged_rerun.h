// A pager test run again as an unprivileged user, for what root may do and a user may not.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pager::testkit {

// For a test of what a user may not read, which root reads all the same: runs the current test
// again in a child of this executable as the unprivileged user nobody (through setpriv, from the
// root directory), and passes when the child passed. Called by root in place of the test.
inline void rerunAsUnprivilegedUser() {
    const char* const setpriv = "/usr/bin/setpriv";
    if (::access(setpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv to leave root";
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir("/") == 0) {
            ::execl(setpriv, setpriv, "--reuid=65534", "--regid=65534", "--clear-groups",
                    self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
        }
        std::_Exit(127);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the test as the user nobody failed (" << self << " " << filter << ")";
}

}  // namespace pager::testkit
