// The host-error table: what each host failure stands for at each step, on files and devices.
#include "pager/names/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace pager {
namespace {

// Runs errno values through hostError and dosAnswerFor and compares the results with numbers
// written out here, so a changed table row shows up as a mismatch. The first half covers the error
// number by step and device flag, the second the DOS answer, which depends on the errno alone.
TEST(HostErrors, ErrorTable) {
    struct Case {
        int hostErrno;
        HostStep step;
        // Read only at kReadOrClose: ENOMEDIUM there gives kDiskNotReady with false and
        // kDeviceTimeout with true.
        bool isDevice;
        ErrorNumber expected;
    };
    using E = ErrorNumber;
    // No table row names ELOOP or EBADF, so these cases reach the last row through rowFor's
    // fallback.
    const Case cases[] = {
        {ENOENT, HostStep::kOpen, false, E::kFileNotFound},
        {ENOTDIR, HostStep::kOpen, false, E::kPathNotFound},
        {EACCES, HostStep::kOpen, false, E::kPathFileAccessError},
        {EISDIR, HostStep::kOpen, false, E::kFileNotFound},
        {EMFILE, HostStep::kOpen, false, E::kFileNotFound},
        {ENFILE, HostStep::kOpen, false, E::kFileNotFound},
        {EIO, HostStep::kOpen, false, E::kDeviceIoError},
        {ELOOP, HostStep::kOpen, false, E::kFileNotFound},
        {EIO, HostStep::kReadOrClose, false, E::kDeviceIoError},
        // a file the host's types cannot describe is there: never "file not found"
        {EOVERFLOW, HostStep::kOpen, false, E::kDeviceIoError},
        {EOVERFLOW, HostStep::kReadOrClose, false, E::kDeviceIoError},
        {EOVERFLOW, HostStep::kReadOrClose, true, E::kDeviceIoError},
        {EBADF, HostStep::kReadOrClose, false, E::kPathFileAccessError},
        {EBADF, HostStep::kReadOrClose, true, E::kDeviceIoError},
        {ENOMEDIUM, HostStep::kReadOrClose, false, E::kDiskNotReady},
        {ENOMEDIUM, HostStep::kReadOrClose, true, E::kDeviceTimeout},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch; the errno printed does not tell apart
        // cases that share it.
        EXPECT_EQ(hostError(c.hostErrno, c.step, c.isDevice), c.expected) << c.hostErrno;
    }
    EXPECT_EQ(dosAnswerFor(ENOENT), DosAnswer::kFileNotFound);
    EXPECT_EQ(dosAnswerFor(ENOTDIR), DosAnswer::kPathNotFound);
    EXPECT_EQ(dosAnswerFor(EACCES), DosAnswer::kAccessDenied);
    EXPECT_EQ(dosAnswerFor(EIO), DosAnswer::kCriticalGeneralFailure);
    EXPECT_EQ(dosAnswerFor(EOVERFLOW), DosAnswer::kCriticalGeneralFailure);
    // EINVAL has no row either, so the last row answers.
    EXPECT_EQ(dosAnswerFor(EINVAL), DosAnswer::kRefused);
}

}  // namespace
}  // namespace pager
