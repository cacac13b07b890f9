// The host-error table and its lookups.
#include "pager/names/host_errors.h"

#include <cerrno>
#include <iterator>

namespace pager {
namespace {

struct HostErrorRow {
    int hostErrno;
    DosAnswer answer;
    ErrorNumber atOpen;
    ErrorNumber atDiskReadOrClose;
    ErrorNumber atDeviceReadOrClose;
};

using E = ErrorNumber;
using A = DosAnswer;

// errno -> the DOS answer it stands for -> the error number at each step. Matched by errno;
// an errno no row names is the last row's "any other refusal". A DOS "access denied" that is
// not a sharing or lock violation is kPathFileAccessError; critical errors come out as the
// critical-error handler's numbers (not ready: kDiskNotReady on a disk, kDeviceTimeout on a
// character device; every other code kDeviceIoError).
//
//  errno        DOS answer                open                 read/close: disk     device
constexpr HostErrorRow kHostErrors[] = {
    {ENOENT, A::kFileNotFound, E::kFileNotFound, E::kPathFileAccessError, E::kDeviceIoError},
    // a directory named as the file
    {EISDIR, A::kFileNotFound, E::kFileNotFound, E::kPathFileAccessError, E::kDeviceIoError},
    // also every failure on the way to a directory of the path
    {ENOTDIR, A::kPathNotFound, E::kPathNotFound, E::kPathFileAccessError, E::kDeviceIoError},
    {EACCES, A::kAccessDenied, E::kPathFileAccessError, E::kPathFileAccessError, E::kDeviceIoError},
    {EPERM, A::kAccessDenied, E::kPathFileAccessError, E::kPathFileAccessError, E::kDeviceIoError},
    // no free descriptor
    {EMFILE, A::kTooManyOpenFiles, E::kFileNotFound, E::kPathFileAccessError, E::kDeviceIoError},
    {ENFILE, A::kTooManyOpenFiles, E::kFileNotFound, E::kPathFileAccessError, E::kDeviceIoError},
    {EIO, A::kCriticalGeneralFailure, E::kDeviceIoError, E::kDeviceIoError, E::kDeviceIoError},
    // a size, position or inode number too large for the host's types: the file is there, but
    // cannot be read, an I/O failure rather than a missing file
    {EOVERFLOW, A::kCriticalGeneralFailure, E::kDeviceIoError, E::kDeviceIoError,
     E::kDeviceIoError},
    {ENOMEDIUM, A::kCriticalNotReady, E::kDiskNotReady, E::kDiskNotReady, E::kDeviceTimeout},
    {EMEDIUMTYPE, A::kCriticalUnknownMedia, E::kDiskMediaError, E::kDiskMediaError,
     E::kDeviceIoError},
    {ENXIO, A::kCriticalUnknownUnit, E::kDeviceUnavailable, E::kDeviceUnavailable,
     E::kDeviceUnavailable},
    {ENODEV, A::kCriticalUnknownUnit, E::kDeviceUnavailable, E::kDeviceUnavailable,
     E::kDeviceUnavailable},
    // any other refusal
    {0, A::kRefused, E::kFileNotFound, E::kPathFileAccessError, E::kDeviceIoError},
};

const HostErrorRow& rowFor(int hostErrno) {
    for (const HostErrorRow& row : kHostErrors) {
        if (row.hostErrno == hostErrno) return row;
    }
    return kHostErrors[std::size(kHostErrors) - 1];
}

}  // namespace

DosAnswer dosAnswerFor(int hostErrno) {
    return rowFor(hostErrno).answer;
}

ErrorNumber hostError(int hostErrno, HostStep step, bool isDevice) {
    const HostErrorRow& row = rowFor(hostErrno);
    if (step == HostStep::kOpen) return row.atOpen;
    return isDevice ? row.atDeviceReadOrClose : row.atDiskReadOrClose;
}

}  // namespace pager
