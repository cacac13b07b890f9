// The owned descriptor: closed when its owner ends or takes another, handed on by a move, and
// given up by release().
#include "platform/host/owned_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>

namespace platform {
namespace {

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// A pipe's two ends, each owned.
struct Pipe {
    OwnedFd read, write;
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        read = OwnedFd(fds[0]);
        write = OwnedFd(fds[1]);
    }
};

TEST(OwnedFd, ClosesWhenItsOwnerEnds) {
    int fd = -1;
    {
        Pipe pipe;
        fd = pipe.read.get();
        EXPECT_TRUE(isOpen(fd));
    }
    EXPECT_FALSE(isOpen(fd));
    EXPECT_EQ(OwnedFd().get(), -1);
}

TEST(OwnedFd, AMoveHandsItOnAndAnAssignmentClosesWhatWasHeld) {
    Pipe pipe;
    const int readFd = pipe.read.get();
    const int writeFd = pipe.write.get();
    OwnedFd moved(std::move(pipe.read));
    EXPECT_EQ(pipe.read.get(), -1);
    EXPECT_EQ(moved.get(), readFd);
    moved = std::move(pipe.write);
    EXPECT_FALSE(isOpen(readFd));
    EXPECT_EQ(moved.get(), writeFd);
    EXPECT_TRUE(isOpen(writeFd));
}

TEST(OwnedFd, ReleaseGivesItUpOpen) {
    Pipe pipe;
    const int fd = pipe.read.release();
    EXPECT_EQ(pipe.read.get(), -1);
    EXPECT_TRUE(isOpen(fd));
    ::close(fd);
}

}  // namespace
}  // namespace platform
