// The one write loop on pipes: every byte through a short write and a full non-blocking pipe,
// giving up on a full one when asked, and the errors it gives back with errno left alone.
#include "platform/host/write_all.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

namespace platform {
namespace {

// A pipe whose ends close with the object; the write end non-blocking when asked.
struct Pipe {
    explicit Pipe(bool nonBlocking = false) {
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0)), 0);
        // The read end stays blocking: the reader waits for what comes.
        ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) & ~O_NONBLOCK);
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int end) {
        if (fds[end] >= 0) ::close(fds[end]);
        fds[end] = -1;
    }
    int fds[2] = {-1, -1};
};

// Everything that reaches the read end until the write end closes.
std::string readAll(int fd) {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    return got;
}

// More than a pipe holds (64 KiB), so that the writes are short or find the pipe full.
std::string manyBytes() {
    std::string bytes;
    for (int i = 0; i < 1 << 20; ++i)
        bytes += static_cast<char>('a' + i % 26);
    return bytes;
}

TEST(WriteAll, EveryByteArrivesInOrder) {
    const std::string bytes = manyBytes();
    for (const bool nonBlocking : {false, true}) {
        SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
        Pipe pipe(nonBlocking);
        std::string got;
        std::thread reader([&] { got = readAll(pipe.fds[0]); });
        EXPECT_EQ(writeAll(pipe.fds[1], bytes), 0);
        pipe.closeEnd(1);
        reader.join();
        EXPECT_EQ(got, bytes);
    }
}

TEST(WriteAll, AFullPipeIsLeftAsItIsWhenAskedNotToWait) {
    Pipe pipe(true);
    const std::string bytes = manyBytes();
    errno = 0;
    EXPECT_EQ(writeAll(pipe.fds[1], bytes, WhenFull::kGiveUp), EAGAIN);
    EXPECT_EQ(errno, 0);
    const int capacity = ::fcntl(pipe.fds[1], F_GETPIPE_SZ);
    pipe.closeEnd(1);
    // What fitted went in, from the start.
    EXPECT_EQ(readAll(pipe.fds[0]), bytes.substr(0, static_cast<std::size_t>(capacity)));
}

TEST(WriteAll, AFailedWriteGivesItsErrorAndLeavesErrno) {
    errno = 0;
    EXPECT_EQ(writeAll(-1, "x"), EBADF);
    EXPECT_EQ(errno, 0);

    // A pipe whose reader has gone; SIGPIPE is ignored meanwhile so that the error comes back.
    Pipe pipe;
    pipe.closeEnd(0);
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
    EXPECT_EQ(writeAll(pipe.fds[1], "x"), EPIPE);
    ::sigaction(SIGPIPE, &before, nullptr);

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(writeAll(full, "x"), ENOSPC);
    ::close(full);
    EXPECT_EQ(writeAll(-1, ""), 0);  // nothing to write: nothing fails
}

}  // namespace
}  // namespace platform
