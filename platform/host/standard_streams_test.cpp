// Closed standard streams opened on /dev/null, in a child process that closes them first.
#include "platform/host/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace platform {
namespace {

std::string linkOf(int fd) {
    char target[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

// What the child finds wrong, one bit each; 0 when everything holds.
enum Fault {
    kFailed = 1,         // the function gave an error
    kNotNull = 2,        // a closed stream is not /dev/null
    kWrongMode = 4,      // opened for the wrong direction
    kOpenChanged = 8,    // a stream that was open is something else now
    kNextTakesOne = 16,  // the next file opened takes a standard stream's number
};

// In a child: closes `closed`, opens the closed streams again, and checks them.
int faultsAfterClosing(const std::vector<int>& closed) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        std::string before[3];
        for (int fd = 0; fd <= 2; ++fd)
            before[fd] = linkOf(fd);
        for (int fd : closed)
            ::close(fd);
        int faults = openClosedStandardStreams() ? kFailed : 0;
        for (int fd = 0; fd <= 2; ++fd) {
            const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
            if (!wasClosed) {
                if (linkOf(fd) != before[fd]) faults |= kOpenChanged;
                continue;
            }
            if (linkOf(fd) != "/dev/null") faults |= kNotNull;
            const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
            if (mode != (fd == 0 ? O_RDONLY : O_WRONLY)) faults |= kWrongMode;
        }
        int pipeFds[2];
        if (::pipe(pipeFds) != 0 || pipeFds[0] <= 2 || pipeFds[1] <= 2) faults |= kNextTakesOne;
        ::_exit(faults);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(StandardStreams, EveryClosedOneIsOpenedOnDevNullAndTheOthersStayAsTheyAre) {
    const std::vector<std::vector<int>> cases = {
        {}, {0}, {1}, {2}, {0, 1}, {1, 2}, {0, 2}, {0, 1, 2},
    };
    for (const std::vector<int>& closed : cases) {
        std::string name;
        for (int fd : closed)
            name += std::to_string(fd) + " ";
        SCOPED_TRACE("closed: " + name);
        EXPECT_EQ(faultsAfterClosing(closed), 0);
    }
}

}  // namespace
}  // namespace platform
