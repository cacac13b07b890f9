// Error messages as one table, and the raise.
#include "pager/base/errors.h"

#include <array>
#include <utility>

namespace pager {
namespace {

constexpr std::array<std::pair<ErrorNumber, std::string_view>, 19> kMessages = {{
    {ErrorNumber::kIllegalFunctionCall, "Illegal function call"},
    {ErrorNumber::kOverflow, "Overflow"},
    {ErrorNumber::kOutOfMemory, "Out of memory"},
    {ErrorNumber::kSubscriptOutOfRange, "Subscript out of range"},
    {ErrorNumber::kOutOfStringSpace, "Out of string space"},
    {ErrorNumber::kDeviceTimeout, "Device timeout"},
    {ErrorNumber::kDeviceFault, "Device fault"},
    {ErrorNumber::kOutOfPaper, "Out of paper"},
    {ErrorNumber::kBadFileNameOrNumber, "Bad file name or number"},
    {ErrorNumber::kFileNotFound, "File not found"},
    {ErrorNumber::kDeviceIoError, "Device I/O error"},
    {ErrorNumber::kInputPastEndOfFile, "Input past end of file"},
    {ErrorNumber::kBadFileName, "Bad file name"},
    {ErrorNumber::kDeviceUnavailable, "Device unavailable"},
    {ErrorNumber::kPermissionDenied, "Permission denied"},
    {ErrorNumber::kDiskNotReady, "Disk not ready"},
    {ErrorNumber::kDiskMediaError, "Disk-media error"},
    {ErrorNumber::kPathFileAccessError, "Path/File access error"},
    {ErrorNumber::kPathNotFound, "Path not found"},
}};

constexpr std::string_view kUnprintable = "Unprintable error";

}  // namespace

std::string_view errorMessage(int number) {
    for (const auto& [n, text] : kMessages) {
        if (static_cast<int>(n) == number) return text;
    }
    return kUnprintable;
}

CodeLocation codeLocationOf(const std::source_location& where) {
    return {sourceFileId(where.file_name()), static_cast<std::uint16_t>(where.line())};
}

const char* PagerError::what() const noexcept {
    return errorMessage(static_cast<int>(number_)).data();
}

void raiseError(ErrorNumber number, std::source_location where) {
    throw PagerError(number, codeLocationOf(where));
}

}  // namespace pager
