// Opening the closed standard streams on /dev/null.
#include "platform/host/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

constexpr const char* kNullDevice = "/dev/null";

bool isClosed(int fd) {
    return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

}  // namespace

std::error_code openClosedStandardStreams() noexcept {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!isClosed(fd)) continue;
        // Every descriptor below fd is open by now, so the open takes fd itself: the lowest free
        // number. No O_CLOEXEC: a program the launcher runs inherits the stream as it is.
        const int flags = (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY;
        int opened;
        do {
            opened = ::open(kNullDevice, flags);
        } while (opened < 0 && errno == EINTR);
        if (opened < 0) return {errno, std::generic_category()};
    }
    return {};
}

}  // namespace platform
