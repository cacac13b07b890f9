// An owned host file descriptor (move-only), closed when its owner ends.
#pragma once

namespace platform {

// An owned host file descriptor, closed when destroyed or replaced; -1 when it holds none.
class OwnedFd {
  public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd();

    int get() const { return fd_; }
    int release() noexcept;

  private:
    int fd_ = -1;
};

}  // namespace platform
