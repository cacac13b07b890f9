// Test support for the file layer's tests: a scratch directory that is the working directory
// while the test runs, a test run again as an unprivileged user, lines repeated, and the error a
// step raises.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "pager/base/errors.h"
#include "tests/support/scratch_dir.h"

namespace pager::testing {

// A scratch directory that is the working directory while the test runs; the working directory
// before it comes back at the end, and the directory goes with everything in it.
class TestDirectory : public testsupport::ScratchDir {
  public:
    // "/tmp/pgfilesXXXXXX": a name of fixed length, so that canonical paths have a known length.
    TestDirectory() : ScratchDir("pgfiles"), previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path());
    }
    ~TestDirectory() { std::filesystem::current_path(previous_); }

    // The working directory as the canonical path shows it: "C:\tmp\pgfilesXXXXXX\".
    std::string canonicalPrefix() const { return "C:\\tmp\\" + path().filename().string() + "\\"; }

  private:
    std::filesystem::path previous_;
};

// `count` copies of `line`.
inline std::string repeated(std::string_view line, int count) {
    std::string result;
    result.reserve(line.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result += line;
    return result;
}

// For a test of what a user may not read, which root reads all the same: runs the current test
// again in a child of this executable as the unprivileged user nobody (through setpriv, from the
// root directory), and passes when the child passed. Called by root in place of the test.
inline void rerunAsUnprivilegedUser() {
    const char* const setpriv = "/usr/bin/setpriv";
    if (::access(setpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv to leave root";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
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

// The number of the error that `step` raises; a failure of the test when it raises none.
template <typename Step>
ErrorNumber errorOf(Step&& step) {
    try {
        step();
    } catch (const PagerError& error) {
        return error.number();
    }
    ADD_FAILURE() << "no error raised";
    return ErrorNumber{};
}

}  // namespace pager::testing
