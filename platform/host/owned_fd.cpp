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

// A failed close here is not reported: this runs where there is no one left to tell (an error
// already on its way, or the end of the program). An owner whose close can lose data (a file
// written to) closes by release() first and reports that close's failure itself.
OwnedFd::~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
}

int OwnedFd::release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

}  // namespace platform
