// An owned host file descriptor: closed when destroyed or replaced.
#include "platform/host/owned_fd.h"

#include <unistd.h>

namespace platform {

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

// Closing a descriptor that was only read from loses nothing if it fails, and this runs where
// there is no one left to tell (an error already on its way, or the end of the program); the
// file layer's close reports its own failures.
OwnedFd::~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
}

int OwnedFd::release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

}  // namespace platform
