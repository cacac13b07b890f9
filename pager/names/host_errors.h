// The host-error table: what a host failure (an errno value) stands for on DOS, and the error
// number the file layer raises for it at each step.
#pragma once

#include <cstdint>

#include "pager/base/errors.h"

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

}  // namespace pager
