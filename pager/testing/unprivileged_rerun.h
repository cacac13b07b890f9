// A pager test run again as an unprivileged user, for what root may do and a user may not.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace pager::testkit {

constexpr unsigned long kNobody = 65534;  // the user and group nobody

// Whether id is one of this user namespace's: a line "inside outside count" of the map
// (/proc/self/uid_map or gid_map) covers it. In a namespace that maps root alone (unshare -r,
// the sandboxes of some package builders) no other user can be taken.
inline bool mappedHere(const char* map, unsigned long id) {
    std::ifstream in(map);
    unsigned long inside = 0, outside = 0, count = 0;
    while (in >> inside >> outside >> count) {
        if (id >= inside && id - inside < count) return true;
    }
    return false;
}

// For a test of what a user may not read, which root reads all the same: runs the current test
// again in a child of this executable as the unprivileged user nobody (through setpriv, from the
// root directory), and passes when the child passed. Called by root in place of the test.
inline void rerunAsUnprivilegedUser() {
    const char* const setpriv = "/usr/bin/setpriv";
    if (::access(setpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv to leave root";
    if (!mappedHere("/proc/self/uid_map", kNobody) || !mappedHere("/proc/self/gid_map", kNobody)) {
        GTEST_SKIP() << "only root is mapped in this user namespace: no user to leave root for";
    }
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string reuid = "--reuid=" + std::to_string(kNobody);
    const std::string regid = "--regid=" + std::to_string(kNobody);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir("/") == 0) {
            ::execl(setpriv, setpriv, reuid.c_str(), regid.c_str(), "--clear-groups", self.c_str(),
                    filter.c_str(), static_cast<char*>(nullptr));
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
