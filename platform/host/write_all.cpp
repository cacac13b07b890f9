// The write loop of both programs.
#include "platform/host/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// The write loop itself; errno is whatever the calls left.
int writeEvery(int fd, std::string_view bytes, WhenFull whenFull) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0) {
            return EIO;
        } else if (errno == EINTR) {
            continue;
        } else if ((errno == EAGAIN || errno == EWOULDBLOCK) && whenFull == WhenFull::kWait) {
            // Until the descriptor takes more; an error or a hang-up there is for the next
            // write to report.
            pollfd p{fd, POLLOUT, 0};
            while (::poll(&p, 1, -1) < 0) {
                if (errno != EINTR) return errno;
            }
        } else {
            return errno;
        }
    }
    return 0;
}

}  // namespace

int writeAll(int fd, std::string_view bytes, WhenFull whenFull) noexcept {
    const int savedErrno = errno;
    const int error = writeEvery(fd, bytes, whenFull);
    errno = savedErrno;
    return error;
}

}  // namespace platform
