// An owned host file descriptor.
#pragma once

namespace pager {

// An owned host file descriptor, closed when destroyed.
class HostFd {
  public:
    HostFd() = default;
    explicit HostFd(int fd) : fd_(fd) {}
    HostFd(HostFd&& other) noexcept : fd_(other.release()) {}
    HostFd& operator=(HostFd&& other) noexcept;
    HostFd(const HostFd&) = delete;
    HostFd& operator=(const HostFd&) = delete;
    ~HostFd();

    int get() const { return fd_; }
    int release() noexcept;

  private:
    int fd_ = -1;
};

}  // namespace pager
