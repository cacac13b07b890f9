// The canonical path on the host: drive C: is the host's root directory and its current
// directory the working directory. A path is matched to host files part by part (host_names.h
// says how one part is), and host failures become the DOS answers and error numbers the file
// layer gives, by one table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pager/canonical_path.h"
#include "pager/errors.h"

namespace pager {

// The DOS answers a host failure stands for: DOS error codes, and the codes that DOS hands
// to the critical-error handler (hardware and media errors).
enum class DosAnswer : std::uint8_t {
    kFileNotFound,            // DOS error 02h
    kPathNotFound,            // DOS error 03h
    kTooManyOpenFiles,        // DOS error 04h
    kAccessDenied,            // DOS error 05h, not a sharing or lock violation
    kRefused,                 // any other DOS error
    kCriticalUnknownUnit,     // critical-error code 01h
    kCriticalNotReady,        // critical-error code 02h
    kCriticalUnknownMedia,    // critical-error code 07h
    kCriticalGeneralFailure,  // every other critical-error code (0Ch)
};

// Where a failure happened, which decides its error number.
enum class HostStep : std::uint8_t { kOpen, kReadOrClose };

// The DOS answer for a host errno value (failures that no row names: DosAnswer::kRefused).
DosAnswer dosAnswerFor(int hostErrno);

// The error number for a host errno value at a step; isDevice tells a character device from a
// disk file (it only matters for reads and closes).
ErrorNumber hostError(int hostErrno, HostStep step, bool isDevice = false);

// The current directory of C: from the host's working directory, its parts as they stand.
Drives hostDrives();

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

// The host path of the file the canonical path names, part by part from where the path
// starts (matchPart), or the device a DOS device name stands for. Relative to the working
// directory when the path starts there. Raises the open's error: ErrorNumber::kPathNotFound when
// a directory part is missing, kFileNotFound when the file is, and the table's number for a
// host failure.
std::string findHostFile(const CanonicalPath& path);

struct OpenedHostFile {
    HostFd fd;
    bool isDevice = false;  // not a regular file: a terminal, a FIFO, a character device
};

// Matches the canonical path and opens the host file for reading. Raises the open's error (a
// directory named as the file is ErrorNumber::kFileNotFound).
OpenedHostFile openHostFile(const CanonicalPath& path);

}  // namespace pager
